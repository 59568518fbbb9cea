// The link to the production server: the WebSocket open now, its timings,
// and how it is tried again. This module alone opens, replaces and reports
// the link; what arrives on it goes to the handlers that connect() is given.

import { reportStation, linkTo, linkEndReason } from './host.js';
import { CONFIG_PATH, linkTarget } from './station-config.js';

const RECONNECT_FIRST_MS = 1000;
const RECONNECT_MAX_MS = 30000;
const HANDSHAKE_TIMEOUT_MS = 10000;
// A link that stays open this long counts as a working server again.
const STEADY_LINK_MS = 10000;
// A change of the machine's network comes as a burst of events (a link, its
// addresses, its routes); the link is tried again once it has been quiet
// this long.
const NETWORK_QUIET_MS = 300;

let socket = null;              // the link open now, or the last one tried
let linkUrl = null;             // the link's URL, from the station configuration
let handlers = null;            // { onOpen(link), onMessage(event, link) }
let reconnectDelay = RECONNECT_FIRST_MS;
let retryTimer = null;          // the next try of the link, while the station is offline
let networkQuietTimer = null;   // runs a try once a change of the network has settled
let lastMessageAt = null;       // when the last frame came from the server (performance.now()), if one has

// The link open now, or the last one tried; a link that was replaced is
// never the current one.
export function currentLink() {
    return socket;
}

// When the server's last frame came, on the page's monotonic clock, or null
// before the first.
export function lastServerMessageAt() {
    return lastMessageAt;
}

// The link, if it is open now; null otherwise.
export function openLinkNow() {
    return socket !== null && socket.readyState === WebSocket.OPEN ? socket : null;
}

// Opens the link to `url` and keeps it open. A URL that makes no WebSocket
// URL leaves the display without a link, and the rest runs on.
export async function connect(url, linkHandlers) {
    linkUrl = url;
    handlers = linkHandlers;
    const target = linkTarget(linkUrl);
    if (target !== null) {
        await linkTo(target);
    }
    try {
        openLink();
    } catch (error) {
        reportStation('station configuration ' + CONFIG_PATH + ': no server link to ' + linkUrl + ': ' + error,
            'config-rejected');
        linkUrl = null;
    }
}

// The station now names `url`: a link there at once, the link before it
// closed without a retry of its own. The same URL leaves the link alone. A
// serve that went out on the link before is decided on by the new link's
// first snapshot, as after any link that ends.
export async function relink(url, linkHandlers) {
    if (url === linkUrl) {
        return;
    }
    clearTimeout(retryTimer);
    retryTimer = null;
    const stale = socket;
    socket = null;
    reconnectDelay = RECONNECT_FIRST_MS;
    if (stale !== null) {
        stale.close();
    }
    await connect(url, linkHandlers);
}

// Opens the link to `linkUrl`. A link that fails to open, does not open
// within 10 s, or closes is opened again after a delay that doubles up to
// 30 s, spread a little so that the displays of a kitchen do not all come
// back at once. The delay starts over only once a link has stayed open a
// while: a server that drops every link at once is not hammered.
// `replacing` is set for a try that replaced one still connecting when the
// network came back: such a try may still fail on what the machine began
// before the network's return (a lookup of the server's hardware address,
// given up a moment later, fails every connection that waited on it), so
// one that cannot connect goes again at once, once.
function openLink(replacing = false) {
    const link = new WebSocket(linkUrl);
    socket = link;
    let steadyTimer = null;
    let timedOut = false;
    const handshakeTimer = setTimeout(() => {
        if (link.readyState === WebSocket.CONNECTING) {
            timedOut = true;
            link.close();
        }
    }, HANDSHAKE_TIMEOUT_MS);
    let opened = false;
    link.onopen = () => {
        opened = true;
        clearTimeout(handshakeTimer);
        steadyTimer = setTimeout(() => { reconnectDelay = RECONNECT_FIRST_MS; }, STEADY_LINK_MS);
        handlers.onOpen(link);
    };
    link.onmessage = event => {
        // Linked is said once a frame has come through, not at the opening:
        // a server whose every frame the engine refuses is never linked, and
        // why stays one line however often it is tried.
        reportStation('linked to ' + linkUrl, 'link-up');
        lastMessageAt = performance.now();
        handlers.onMessage(event, link);
    };
    link.onclose = event => {
        clearTimeout(handshakeTimer);
        clearTimeout(steadyTimer);
        // Only the current link is tried again: one chain of retries at a
        // time, whatever a link that was replaced does late.
        if (socket !== link) {
            return;
        }
        reportLinkEnd(opened, timedOut, event);
        if (replacing && !opened && !timedOut) {
            openLink();
            return;
        }
        // Always tried again: a server restarted in the middle of service
        // finds its displays back without a cook touching them.
        const spread = 0.8 + Math.random() * 0.4;
        retryTimer = setTimeout(() => {
            retryTimer = null;
            openLink();
        }, reconnectDelay * spread);
        reconnectDelay = Math.min(reconnectDelay * 2, RECONNECT_MAX_MS);
    };
}

// A network that comes back is used at once: the waiting try goes now, and
// a try still connecting is given up for a fresh one, since its connection
// may wait seconds on the kernel's next attempt to reach a server that was
// out of reach when it started. An open link is left alone. The delay stays
// as it was, so a server that keeps failing is not hammered by a network
// that keeps changing.
export function onNetworkChanged() {
    clearTimeout(networkQuietTimer);
    networkQuietTimer = setTimeout(() => {
        networkQuietTimer = null;
        if (retryTimer !== null) {
            clearTimeout(retryTimer);
            retryTimer = null;
            openLink();
        } else if (socket !== null && socket.readyState === WebSocket.CONNECTING) {
            // Replaced first: its close then starts no retries of its own.
            const stale = socket;
            openLink(true);
            stale.close();
        }
    }, NETWORK_QUIET_MS);
}

// A link that the relay closed because the server stopped answering says
// so; the engine itself only knows that the connection ended.
function reportLinkEnd(opened, timedOut, event) {
    if (!opened || event.wasClean) {
        reportStation(linkUrl + ': ' + linkEndText(opened, timedOut, event), 'link-down');
        return;
    }
    linkEndReason().then(reason => {
        reportStation(linkUrl + ': ' + (reason !== null ? 'link lost: ' + reason : linkEndText(opened, timedOut, event)),
            'link-down');
    });
}

// Exported for the tests; the page itself uses it only here.
export function linkEndText(opened, timedOut, event) {
    if (timedOut) {
        return 'no answer to the opening handshake within ' + HANDSHAKE_TIMEOUT_MS / 1000 + ' s';
    }
    if (!opened) {
        return 'cannot connect';
    }
    // The code says it, not wasClean: a server's close frame can carry 1000
    // on a link whose end was not clean. Only 1006 means no close frame came.
    const reason = event.reason ? ', ' + event.reason : '';
    return (event.code === 1006 ? 'link lost' : 'link closed by the server') + ' (code ' + event.code + reason + ')';
}
