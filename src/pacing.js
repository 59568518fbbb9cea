// Pacing: an order's lines started so that they finish together. Each item
// entry may say how long one takes to make (`prepSeconds`); an order's
// target is its due time, or the moment it came onto the board plus its
// longest line's time, and a line starts at the target less its own time,
// never before the order came. A line not yet started is made later ("start
// in m:ss"); one that has started, after waiting, says START until the cook
// has had the ticket, or for a minute. This module alone holds when the
// cook last had each ticket. No DOM.

import { itemLines, modifierKey } from './items.js';
import { forgetClosedOrders } from './records.js';
import { pacing } from './station-config.js';

// How long a line that has just started says so, unless the cook has had
// its ticket first.
export const START_SHOWN_MS = 60000;

// Per items object, the time of each of its lines (itemLines()) in ms: the
// longest `prepSeconds` of its entries, or null where none of them says.
const prepsOfItems = new WeakMap();

export function linePreps(items) {
    const lines = itemLines(items);
    if (lines.length === 0) {
        return [];
    }
    let preps = prepsOfItems.get(items);
    if (preps === undefined) {
        preps = Object.freeze(readPreps(items, lines));
        prepsOfItems.set(items, preps);
    }
    return preps;
}

function readPreps(items, lines) {
    const byLine = new Map(lines.map((line, i) => [line.name + '\u0000' + line.key, i]));
    const preps = lines.map(() => null);
    for (const [name, entries] of Object.entries(items)) {
        for (const entry of Array.isArray(entries) ? entries : []) {
            const seconds = entry !== null && typeof entry === 'object' ? entry.prepSeconds : undefined;
            const index = byLine.get(name + '\u0000' + modifierKey(entry));
            if (typeof seconds === 'number' && seconds >= 0 && Number.isFinite(seconds) && index !== undefined) {
                preps[index] = Math.max(preps[index] ?? 0, seconds * 1000);
            }
        }
    }
    return preps;
}

// Per items object, its order's pacing as last worked out.
const pacingOfItems = new WeakMap();

// The pacing of `order` now: { origin, starts }, when it came onto the
// board and when each of its lines (itemLines()) starts, in ms since the
// epoch; null for an order that is not paced (the station does not pace,
// no entry says its time, or its timer stands still: it is served).
export function orderPacing(order) {
    if (!pacing || order.runningSince === null || typeof order.runningSince !== 'number') {
        return null;
    }
    const preps = linePreps(order.items);
    if (!preps.some(prep => prep !== null)) {
        return null;
    }
    const origin = order.runningSince - (typeof order.elapsed === 'number' ? order.elapsed : 0);
    const due = typeof order.dueAt === 'number' ? order.dueAt : null;
    // Worked out once for an order's items, its start and its due time: a
    // redraw reads it for every open order's counts and every ticket.
    const known = pacingOfItems.get(order.items);
    if (known !== undefined && known.origin === origin && known.due === due) {
        return known;
    }
    const longest = Math.max(...preps.map(prep => prep ?? 0));
    const target = due ?? origin + longest;
    const paced = Object.freeze({ origin, due, starts: preps.map(prep => Math.max(origin, target - (prep ?? 0))) });
    pacingOfItems.set(order.items, paced);
    return paced;
}

// The longest time of `order`'s lines in ms, or null where none says: a
// held order comes onto the board no later than its due time less this.
export function longestPrep(order) {
    const preps = linePreps(order.items).filter(prep => prep !== null);
    return !pacing || preps.length === 0 ? null : Math.max(...preps);
}

// Per order (by its identity), when the cook last had its ticket.
const hadAt = new Map();

// The cook has had the ticket of `order` (the selection on it moved off,
// or it was served) at `now`: its lines started by then say START no more.
export function havePacing(order, now = Date.now()) {
    hadAt.set(order.orderId, now);
}

export function prunePacing(orders) {
    forgetClosedOrders(hadAt, orders);
}

// What line `i` of `order` shows at `now`, of its `pacing`
// (orderPacing()): 'later' before its start, 'start' from its start, after
// waiting, until the cook has had the ticket or for START_SHOWN_MS, and ''
// otherwise.
export function lineState(order, pacing, i, now) {
    const start = pacing.starts[i];
    if (start > now) {
        return 'later';
    }
    const had = hadAt.get(order.orderId);
    return start > pacing.origin && now < start + START_SHOWN_MS && !(had >= start) ? 'start' : '';
}

// Watches the open orders' lines start: each call, with the orders and the
// time now, says whether a line that was to be made later has started
// since the last call. A line first seen started did not start in front of
// the cook. Called every second over every open order, it makes nothing
// new for an order whose pacing is the same and whose lines still to start
// all still are: a list per order every second, on a board of three
// hundred, kept the page's collector busy at rest.
export function startWatch() {
    // orderId -> { pace, at, waiting, round }: its pacing and the indexes
    // of its lines still to start at `at`, as seen in call `round`.
    const seen = new Map();
    let round = 0;
    return (orders, now) => {
        round++;
        let started = false;
        for (const order of orders) {
            const pace = orderPacing(order);
            const before = seen.get(order.orderId);
            // The same pacing, the clock not set back, nothing started: as it was.
            if (before !== undefined && before.pace === pace && before.at <= now &&
                stillWaiting(before.waiting, pace, now)) {
                before.at = now;
                before.round = round;
                continue;
            }
            const waiting = pace === null ? [] : pace.starts.flatMap((start, i) => (start > now ? [i] : []));
            if (before !== undefined && before.waiting.some(i => !waiting.includes(i))) {
                started = true;
            }
            seen.set(order.orderId, { pace, at: now, waiting, round });
        }
        seen.forEach((entry, orderId) => {
            if (entry.round !== round) {
                seen.delete(orderId);
            }
        });
        return started;
    };
}

// Whether every line of `waiting` is still to start at `now`.
function stillWaiting(waiting, pace, now) {
    for (const i of waiting) {
        if (pace.starts[i] <= now) {
            return false;
        }
    }
    return true;
}
