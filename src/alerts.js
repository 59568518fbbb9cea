// When the board calls for the cook's ears: which new orders chime, an
// order that has just turned late, and the two seconds that keep a burst of
// either to one sound. No DOM.

import { isLateNow } from './records.js';

// A burst of new orders (a party entered at once, the queue after a
// reconnect) or of orders turning late together is one sound, not a din.
export const SOUND_GAP_MS = 2000;
// An ageing backlog turns late an order at a time: once in 15 s tells the
// cook without sounding through the whole rush.
export const LATE_SOUND_GAP_MS = 15000;

// Whether an update that made `change` ('first' for a first order on an
// empty board, 'added' for a new order on a busy one) chimes, by the
// station's "Chime" ('first', 'every' or 'off'); a new `rush` order is
// heard unless the station silences every chime.
export function chimesFor(change, chime, rush = false) {
    if (rush && (change === 'first' || change === 'added')) {
        return chime !== 'off';
    }
    return change === 'first' ? chime !== 'off' : change === 'added' && chime === 'every';
}

// A gate that lets a sound through at most once in `gapMs`: call it at a
// sound's moment, with the time now; true when the sound plays.
export function soundGate(gapMs = SOUND_GAP_MS) {
    let last = -Infinity;
    return now => {
        if (now - last < gapMs) {
            return false;
        }
        last = now;
        return true;
    };
}

// Watches the open orders turn late: each call, with the station's open
// orders and threshold, says whether one of them has turned late since the
// last call. An order first seen already late (a snapshot after a
// reconnect, a page started again) did not turn late in front of the cook.
export function lateWatch() {
    let lateBefore = new Map();   // orderId -> late at the last call
    return (orders, lateAfterMs) => {
        const now = new Map();
        let turned = false;
        for (const order of orders) {
            const late = isLateNow(order, lateAfterMs);
            if (late && lateBefore.get(order.orderId) === false) {
                turned = true;
            }
            now.set(order.orderId, late);
        }
        lateBefore = now;
        return turned;
    };
}
