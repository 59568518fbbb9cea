// The kitchen display page starts here: this module only wires the others,
// in the order the data flows (the station configuration, the link, the
// display state, the board, the operator's actions, the serve notices, the
// figures). Each module says in its first lines what it owns.

import { readFile, reportStation, keepServes, keptServes, keepDoneLines, keptDoneLines } from './host.js';
import { CONFIG_PATH, applyStationConfig } from './station-config.js';
import { isRecord } from './records.js';
import { adoptKeptServes, keepServesWith, sendWaitingServes } from './serve-notices.js';
import { connect, onNetworkChanged } from './link.js';
import { handleMessage } from './messages.js';
import { listenToOperator } from './input.js';
import { startClock } from './clock.js';
import { startSounds } from './sounds.js';
import { fitBoard } from './board.js';
import { adoptDoneLines, keepDoneLinesWith } from './done-lines.js';

// Reads the station configuration once and opens the link it names. A file
// that cannot be read or parsed leaves the display without a link. Serve
// notices that a page before this one could not send, kept by the host when
// the web process had to be started again, go out on the first link.
async function connectStation() {
    let config;
    try {
        // Both host calls at once: the link waits for neither longer than it must.
        const [text] = await Promise.all([readFile(CONFIG_PATH), takeKeptServes(), takeDoneLines()]);
        config = JSON.parse(text);
    } catch (error) {
        console.error('Failed to read file:', error);
        reportStation('station configuration ' + CONFIG_PATH + ': Failed to read file: ' + error);
        return;
    }
    console.log(config);
    if (!isRecord(config)) {
        reportStation('station configuration ' + CONFIG_PATH + ': not a JSON object');
        return;
    }
    const url = applyStationConfig(config);
    // A station may pin the all-day counts beside its board.
    fitBoard();
    await connect(url, { onOpen: sendWaitingServes, onMessage: handleMessage });
}

async function takeKeptServes() {
    try {
        adoptKeptServes(await keptServes());
    } catch (error) {
        console.error('Kept serve notices not available:', error);
    }
}

// The lines marked done before a crash, kept by the host; the server's first
// snapshot then drops those of orders that have gone.
async function takeDoneLines() {
    try {
        adoptDoneLines(await keptDoneLines());
    } catch (error) {
        console.error('Kept done lines not available:', error);
    }
}

startSounds();
fitBoard();
// A screen whose size or mode changes re-fits the board in place.
window.addEventListener('resize', fitBoard);
listenToOperator();
keepServesWith(keepServes);
keepDoneLinesWith(keepDoneLines);
window.addEventListener('kettlebay-network-changed', onNetworkChanged);
connectStation();
startClock();
