// The kitchen display page starts here: this module only wires the others,
// in the order the data flows (the station configuration, the link, the
// display state, the board, the operator's actions, the serve notices, the
// figures). Each module says in its first lines what it owns.

import {
    hostDoneLines, hostFlagsSeen, hostHadItems, hostReleased, hostServes, readFile, reportStation, tellAlive,
} from './host.js';
import { CONFIG_PATH, applyStationConfig } from './station-config.js';
import { isRecord } from './records.js';
import { adoptKeptServes, keepServesWith, sendWaitingServes } from './serve-notices.js';
import { connect, onNetworkChanged, relink } from './link.js';
import { handleMessage } from './messages.js';
import { listenToOperator } from './input.js';
import { startClock } from './clock.js';
import { startSounds } from './sounds.js';
import { fitBoard } from './actions.js';
import { adoptDoneLines, keepDoneLinesWith } from './done-lines.js';
import { adoptChangeMarks, keepChangeMarksWith } from './changed-lines.js';
import { adoptFlagsSeen, keepFlagsSeenWith } from './flags-seen.js';
import { tellHostAlive, tellHostReloaded, tellHostWith } from './health.js';
import { adoptReleased, keepReleasedWith, releaseNoEarlierThan, sayLateReleasesWith } from './releases.js';
import { upcoming } from './display-state.js';
import { releaseHeldOrders } from './messages.js';
import { shownText } from './items.js';
import { minutesSecondsText } from './time-text.js';

// What the link does with its opening and its messages, whichever server
// the station names.
const LINK_HANDLERS = { onOpen: sendWaitingServes, onMessage: handleMessage };

// Reads the station configuration once, lays the board out for it, and
// opens the link it names. A file that cannot be read or parsed leaves the
// display without a link, on the board as it is laid out without one. Serve
// notices that a page before this one could not send, kept by the host when
// the web process had to be started again, go out on the first link.
async function connectStation() {
    const url = await readStationConfig();
    // A station may pin the all-day counts beside its board.
    fitBoard();
    // The board is drawn: the host hears the page at once (its first word
    // tells a service manager the station is up), and a page that stops in
    // its first second is noticed as soon as one that stops later.
    tellHostAlive();
    if (url !== null) {
        await connect(url, LINK_HANDLERS);
    }
}

// The link's URL from the station configuration, or null when the file
// cannot be used.
async function readStationConfig() {
    let config;
    try {
        // The host calls at once: the link waits for none longer than it must.
        const [text] = await Promise.all([
            readFile(CONFIG_PATH),
            takeHostCopy(hostServes, adoptKeptServes, 'Kept serve notices'),
            // The server's first snapshot then drops what is kept of orders that have gone.
            takeHostCopy(hostDoneLines, adoptDoneLines, 'Kept done lines'),
            takeHostCopy(hostHadItems, adoptChangeMarks, 'Kept items as had'),
            takeHostCopy(hostFlagsSeen, adoptFlagsSeen, 'Kept flags seen'),
            takeHostCopy(hostReleased, adoptReleased, 'Kept released orders'),
        ]);
        config = JSON.parse(text);
    } catch (error) {
        console.error('Failed to read file:', error);
        reportStation('station configuration ' + CONFIG_PATH + ': Failed to read file: ' + error, 'config-rejected');
        return null;
    }
    // For whoever reads the console (the developer tools at a station being
    // set up): the configuration as the page took it. Nothing reads it back.
    console.log(config);
    if (!isRecord(config)) {
        reportStation('station configuration ' + CONFIG_PATH + ': not a JSON object', 'config-rejected');
        return null;
    }
    return applyStationConfig(config, sayConfigProblem);
}

// A setting that cannot be used is said where an installer looks: the
// journal, through the host, as the host says its own.
function sayConfigProblem(problem) {
    const line = 'station configuration ' + CONFIG_PATH + ': ' + problem;
    console.error(line);
    reportStation(line, 'config-rejected');
}

// The host asks (on SIGHUP, as `systemctl reload` sends it) for the station
// configuration to be read again and applied in place: the board, the
// selection, the marks and the kept serves stay; the new settings show at
// once, and a changed server or station opens a new link. A file that
// cannot be read or parsed keeps the running settings whole. The host hears
// when it is done.
async function reloadStationConfig() {
    let config = null;
    try {
        config = JSON.parse(await readFile(CONFIG_PATH));
    } catch (error) {
        sayConfigProblem('cannot be read again: ' + error + '; the running settings stay');
    }
    if (config !== null && !isRecord(config)) {
        sayConfigProblem('not a JSON object; the running settings stay');
        config = null;
    }
    if (config !== null) {
        releaseNoEarlierThan(upcoming, Date.now());
        const url = applyStationConfig(config, sayConfigProblem, true);
        // A longer lead brings the orders for later it reaches at once.
        releaseHeldOrders();
        fitBoard();
        relink(url, LINK_HANDLERS);
    }
    tellHostReloaded();
}

// Takes what the host kept of a list for a page before this one (before a
// crash) and hands it to `adopt`; a host that has none to give is said on
// the console as `what`.
async function takeHostCopy(copy, adopt, what) {
    try {
        adopt(await copy.kept());
    } catch (error) {
        console.error(what + ' not available:', error);
    }
}

startSounds();
// A screen whose size or mode changes re-fits the board in place.
window.addEventListener('resize', fitBoard);
listenToOperator();
keepServesWith(hostServes.keep);
keepDoneLinesWith(hostDoneLines.keep);
keepChangeMarksWith(hostHadItems.keep);
keepFlagsSeenWith(hostFlagsSeen.keep);
keepReleasedWith(hostReleased.keep);
// A late release is the kitchen's to hear of too: the cook had less time
// than the server meant.
sayLateReleasesWith(order => reportStation('order ' + shownText(order.orderNum) + ' came onto the board ' +
    minutesSecondsText(order.lateRelease) + ' after its release', 'late-release',
    typeof order.orderId === 'string' ? order.orderId : undefined));
tellHostWith(tellAlive);
window.addEventListener('kettlebay-network-changed', onNetworkChanged);
window.addEventListener('kettlebay-reload', reloadStationConfig);
connectStation();
startClock();
