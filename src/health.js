// What the host hears of the page. The clock's tick, once a second, tells it
// that the page still answers: a page that stops answering (its script in an
// endless loop, its process stopped or stuck on a lock) is started again by
// the host. Every fifth tick also carries the station's state as only the
// page knows it, for the station's health file. Owns only the count of the
// ticks told. No DOM.

import { orders, upcoming } from './display-state.js';
import { lateAfterMs, warnAfterMs } from './station-config.js';
import { lastServerMessageAt, openLinkNow } from './link.js';
import { pendingServes, serveCountUnsettledPastTime } from './serve-notices.js';
import { paceFigures } from './pace.js';
import { lateReleaseCount } from './releases.js';

const STATE_EVERY_TICKS = 5;

let ticks = 0;
let tell = () => {};

// Where each tick goes: the host's station.alive.
export function tellHostWith(send) {
    tell = send;
}

// The station's state now: the footer's light, seconds since the server's
// last frame (null before the first), the open orders, those past the
// station's late time, the oldest one's time, the orders held for later,
// the late releases this page said, the serves the server has not yet been
// seen to take, and of them those past the settling time.
function stationState() {
    const last = lastServerMessageAt();
    const pace = paceFigures(orders, lateAfterMs, Date.now(), warnAfterMs);
    return {
        linkOpen: openLinkNow() !== null,
        messageAgeSeconds: last === null ? null : Math.max(0, (performance.now() - last) / 1000),
        activeOrders: orders.length,
        // The pace strip's figures, by the one rule of late.
        lateOrders: pace.late,
        warnedOrders: pace.warned ?? 0,
        oldestSeconds: pace.oldest === null ? null : pace.oldest / 1000,
        upcomingOrders: upcoming.length,
        lateReleases: lateReleaseCount(),
        pendingServes: pendingServes.length,
        unsettledServes: serveCountUnsettledPastTime(openLinkNow(), performance.now()),
        configReloads: reloads,
    };
}

// The station configuration was read again (or could not be): the host
// hears it at once, with the state, so that a service manager knows the new
// settings are in use.
let reloads = 0;

export function tellHostReloaded() {
    reloads += 1;
    tell({ state: stationState() });
}

// The tick has run: the host hears it, with the state every fifth time (the
// first included, so that a page started again is counted at once) and at
// the first tick after the link opened or closed (a display that linked is
// a good start for its supervisor, however soon it ends).
let linkOpenTold = null;

export function tellHostAlive() {
    const linkOpen = openLinkNow() !== null;
    tell(ticks % STATE_EVERY_TICKS === 0 || linkOpen !== linkOpenTold ? { state: stationState() } : {});
    linkOpenTold = linkOpen;
    ticks += 1;
}
