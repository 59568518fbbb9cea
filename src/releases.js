// Orders for later: when an order is promised (`dueAt`) and when it comes
// onto the board (`releaseAt`, else its due time less the station's lead),
// its timer, which runs from its release once it is there, and which orders
// have come onto this display's board, each with how late, so that a late
// release is said once and marked until the order is served. This module
// alone holds what was released; the host keeps a copy, so that a page or
// a display started again says no release late again. No DOM.

import { describe, releaseBeforeMs } from './station-config.js';
import { longestPrep } from './pacing.js';
import { forgetClosedOrders, isRecord } from './records.js';
import { keptCopy } from './coalesced.js';

// An order that first comes onto the board more than this after its
// release (the display was off or frozen, the server sent it late) is said
// late: the cook has less time than the server meant.
export const LATE_RELEASE_MS = 60000;

const TIME_MEMBERS = ['dueAt', 'releaseAt'];

// The times a server's order update or record carries: `dueAt` and
// `releaseAt`, each in milliseconds since the Unix epoch or null, and
// `problem`, a text naming the members that are neither left out nor a
// finite number (null when none is). An order with a bad time is shown at
// once, as if it had none: a bad time never hides an order.
export function orderTimes(source) {
    const bad = TIME_MEMBERS.filter(name => source[name] !== undefined && source[name] !== null &&
        !Number.isFinite(source[name]));
    if (bad.length > 0) {
        return {
            dueAt: null, releaseAt: null,
            problem: bad.map(name => '"' + name + '" is ' + describe(source[name])).join(', '),
        };
    }
    return { dueAt: source.dueAt ?? null, releaseAt: source.releaseAt ?? null, problem: null };
}

// When `order` is wanted on the board; null for an order for now. A paced
// order comes on no later than its due time less its longest line's time,
// and a held order no earlier than its `notBefore` (releaseNoEarlierThan()).
export function releaseOf(order) {
    let given = typeof order.releaseAt === 'number' ? order.releaseAt
        : typeof order.dueAt === 'number' ? order.dueAt - releaseBeforeMs : null;
    const prep = given !== null && typeof order.dueAt === 'number' ? longestPrep(order) : null;
    if (prep !== null) {
        given = Math.min(given, order.dueAt - prep);
    }
    return given !== null && typeof order.notBefore === 'number' ? Math.max(given, order.notBefore) : given;
}

// The station's lead was set anew (a reload of its settings): the held
// `orders` whose release it moved into the past come onto the board from
// `now`, on time. Only a display that was off, frozen or sent the order
// late has let a release pass.
export function releaseNoEarlierThan(orders, now) {
    for (const order of orders) {
        order.notBefore = now;
    }
}

// Per order (by its identity) that came onto this board with a release:
// how late it came, in milliseconds (0 for a timely release).
const released = new Map();
// The late releases this page has said.
let lateReleases = 0;
let sayLate = () => {};

const hostCopy = keptCopy(() => [...released].map(([order, late]) => ({ order, late })));

// `keep` is given, after the changes of a task, the orders released, as
// [{ order, late }].
export const keepReleasedWith = hostCopy.keepWith;

// `say` is told of each order said late as it comes onto the board.
export function sayLateReleasesWith(say) {
    sayLate = say;
}

// What the host kept for a page before this one; anything else in the list
// is skipped.
export function adoptReleased(kept) {
    released.clear();
    for (const entry of Array.isArray(kept) ? kept : []) {
        if (isRecord(entry) && entry.order !== undefined && typeof entry.late === 'number' && entry.late >= 0) {
            released.set(entry.order, entry.late);
        }
    }
}

export function lateReleaseCount() {
    return lateReleases;
}

// Whether `order` is held off the board at `now`: its release is still to
// come, and it has not been on this board already (a clock set back takes
// nothing off the board).
export function isHeld(order, now) {
    const release = releaseOf(order);
    return release !== null && release > now && !released.has(order.orderId);
}

// `order` comes onto the board at `now`. An order with a release is timed
// from it, so that a timely release starts at 0:00 and a late one shows how
// long it has been wanted; the first time it comes onto this board it is
// noted, and said late (`lateRelease`, how late) where it is more than
// LATE_RELEASE_MS late. An order for now is left as it is.
export function putOnBoard(order, now) {
    const release = releaseOf(order);
    if (release === null) {
        return;
    }
    order.timedFrom = release;
    order.elapsed = 0;
    order.runningSince = release;
    if (released.has(order.orderId)) {
        order.lateRelease = released.get(order.orderId);
        return;
    }
    const late = now - release;
    order.lateRelease = late > LATE_RELEASE_MS ? late : 0;
    released.set(order.orderId, order.lateRelease);
    hostCopy.changed();
    if (order.lateRelease > 0) {
        lateReleases += 1;
        sayLate(order);
    }
}

// What was released of orders no longer among `orders` (served, or gone
// from the station) is let go.
export function pruneReleased(orders) {
    if (forgetClosedOrders(released, orders)) {
        hostCopy.changed();
    }
}
