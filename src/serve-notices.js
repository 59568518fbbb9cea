// Serve notices and their bookkeeping: every serve that the production
// server has not yet been seen to take, which link each went out on, and
// when one counts as settled. This module alone changes the list; the link
// it sends on is handed in, and the host's copy is kept through the keeper
// that the start hands in. No DOM.
//
// The protocol has no answer to a serve notice. `pendingServes` holds every
// serve that the server has not yet been seen to take, oldest first, as
// { text, orderId, sentOn, sentAt, since }: sentOn is the link its notice
// last went out on, EARLIER_LINK for one that went out before this page
// started (on the link of a page that crashed), or null while it waits for a
// link; sentAt is when, and since when this page has held it, on the page's
// monotonic clock. Its order stays off the
// board all that time.
//
// A serve is settled, and leaves the list, in one of two ways:
// - A snapshot made after its notice went out no longer lists the order.
//   The first snapshot of a link may have been made before the server read
//   the notices of an earlier link that died, or those this link sent as it
//   opened: it settles the serves whose orders it no longer lists, and those
//   it still lists go out again on this link if they went out on another. A
//   later snapshot on the same link is the server's word on everything sent
//   on it.
// - Its link has stayed open SETTLED_AFTER_MS since the notice went out. The
//   server sends a snapshot only when a link opens, so without this a link
//   that never drops would keep every serve of the day. The link goes
//   through the host's relay, which ends it when the server's machine has
//   left what was sent unacknowledged, or been silent, for 12 s (a dead
//   link ends about 13 s after the last frame sent, measured), and a server
//   program that ends closes its links: a link still open 30 s after a
//   notice went out is to a server that has taken it in and lived on. A
//   serve lost with a dying server is still on the list when its link
//   ends, and the next link's first snapshot decides on it as above.
// No notice goes out twice on one link.
//
// The host keeps a copy of the list, in memory and on disk, so that neither
// a crash of the web process nor one of the display's main process loses a
// serve: a new page takes the copy over at its start.

import { keptCopy } from './coalesced.js';
import { isRecord } from './records.js';

// Exported for the tests; the page itself uses it only here.
export let pendingServes = [];

const MAX_PENDING_SERVES = 10000;
const SETTLED_AFTER_MS = 30000;
const EARLIER_LINK = Object.freeze({});
// The links whose first snapshot has come.
const linksWithSnapshot = new WeakSet();

// The host is handed the list as it keeps it, once for many changes in one go.
const hostCopy = keptCopy(() =>
    pendingServes.map(serve => ({ text: serve.text, orderId: serve.orderId, sent: serve.sentOn !== null })));
const keepPendingServes = hostCopy.changed;

// `keep` is given the list as the host keeps it, after every change.
export const keepServesWith = hostCopy.keepWith;

// Serve's step that must never be lost: the notice goes out now on `link`, the link if it is
// open (null if not), and is kept until settled in any case (the order has
// left the board, and a serve made offline must not be lost).
export function addServe(order, link) {
    // Both identity members always go out, also for an order without one.
    const orderId = order.orderId === undefined ? null : order.orderId;
    const text = JSON.stringify({ type: 'serve', orderId, orderHash: orderId, elapsed: order.elapsed });
    const serve = { text, orderId, sentOn: null, sentAt: 0, since: performance.now() };
    if (link) {
        settleHeardServes(link);
        sendServe(serve, link);
    }
    pendingServes.push(serve);
    if (pendingServes.length > MAX_PENDING_SERVES) {
        const lost = pendingServes.shift();
        console.error(lost.sentOn === null ? 'Serve notice dropped, too many unsent:'
            : 'Serve no longer followed, too many unsettled:', lost.text);
    }
    keepPendingServes();
}

// A link that opens sends the notices that waited for one first.
export function sendWaitingServes(link) {
    if (sendPendingServes(link, serve => serve.sentOn === null) > 0) {
        keepPendingServes();
    }
}

// Takes the word of a snapshot that came on `link` on the pending serves
// (above) and returns its active orders less those of the serves still
// pending. `current` says whether `link` is the link open now: the snapshot
// of a link that was replaced says nothing of the current one.
// `onResent(count)` hears how many serves of earlier links went out again.
export function settleServes(active, link, current, onResent = () => {}) {
    const firstOfLink = current && !linksWithSnapshot.has(link);
    if (firstOfLink) {
        linksWithSnapshot.add(link);
    }
    const before = pendingServes.length;
    let resent = 0;
    if (firstOfLink) {
        const listed = new Set(active.map(order => order.orderId));
        pendingServes = pendingServes.filter(serve => serve.sentOn === null || listed.has(serve.orderId));
        resent = sendPendingServes(link, serve => serve.sentOn !== link);
        if (resent > 0) {
            onResent(resent);
        }
    } else {
        pendingServes = pendingServes.filter(serve => serve.sentOn !== link);
    }
    if (pendingServes.length !== before || resent > 0) {
        keepPendingServes();
    }
    if (pendingServes.length === 0) {
        return active;
    }
    const pending = new Set(pendingServes.map(serve => serve.orderId));
    return active.filter(order => !pending.has(order.orderId));
}

// Sends the pending notices that `which` picks on `link`, in the order of
// the serves; returns how many went out.
function sendPendingServes(link, which) {
    let sent = 0;
    for (const serve of pendingServes) {
        if (which(serve)) {
            sendServe(serve, link);
            sent++;
        }
    }
    return sent;
}

function sendServe(serve, link) {
    link.send(serve.text);
    serve.sentOn = link;
    serve.sentAt = performance.now();
}

// Settles the serves whose notices went out on `link`, the link open now,
// long enough ago that the server has answered since (above). Run as each
// serve goes out, so the list holds about the last half minute's serves.
function settleHeardServes(link) {
    const heardBefore = performance.now() - SETTLED_AFTER_MS;
    pendingServes = pendingServes.filter(serve => serve.sentOn !== link || serve.sentAt > heardBefore);
}

// The serves that a page before this one kept with the host come first.
export function adoptKeptServes(kept) {
    if (Array.isArray(kept)) {
        pendingServes = kept.filter(serve => isRecord(serve) && typeof serve.text === 'string')
            .map(serve => ({ text: serve.text, orderId: serve.orderId, sentOn: serve.sent === true ? EARLIER_LINK : null,
                sentAt: 0, since: performance.now() }))
            .concat(pendingServes);
    }
}

// The serves not settled though they were made more than the settling time
// ago: waiting for a link, or sent on one that ended before the server was
// seen to take them. A serve sent on `link`, the link open now, is as good
// as settled once that time is over (only a new serve clears it from the
// list), so a busy station that is well reads 0 here, and one that does not
// has serves at risk.
export function serveCountUnsettledPastTime(link, now) {
    return pendingServes.filter(serve => (link === null || serve.sentOn !== link) &&
        now - serve.since > SETTLED_AFTER_MS).length;
}
