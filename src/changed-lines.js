// The lines of an order that changed since the cook last had its ticket:
// what is new, what count changed and from what, and what went away, so
// that nobody plates an order from the lines it had before. This module
// alone holds, per order, its items as the cook last had them; a mark ends
// once the cook has had the ticket (the caller says when), or when its
// order leaves the station. The host keeps a copy, so that a page started
// again after a crash shows the marks as they were. No DOM.

import { itemLines, lineIdentity as identity } from './items.js';
import { forgetClosedOrders, isRecord } from './records.js';
import { keptCopy } from './coalesced.js';

function totals(lines) {
    const counts = new Map();
    for (const line of lines) {
        const key = identity(line);
        counts.set(key, (counts.get(key) || 0) + line.count);
    }
    return counts;
}

// How the lines `after` differ from the lines `before` (both of
// itemLines()): `marks`, one for each line of `after`, null for a line as
// it was, 'added' for a new one, or { was } with the count it had; and
// `removed`, the lines of `before` that are gone. Null when nothing differs.
// A line that shows twice on a ticket (its modifiers in two orders) is
// counted as one, and its last showing carries the change of the whole.
export function lineChanges(before, after) {
    const old = totals(before);
    const now = totals(after);
    const last = new Map(after.map((line, index) => [identity(line), index]));
    let changed = false;
    const marks = after.map((line, index) => {
        const key = identity(line);
        if (!old.has(key)) {
            changed = true;
            return 'added';
        }
        if (old.get(key) === now.get(key)) {
            return null;
        }
        changed = true;
        return last.get(key) === index ? { was: Math.max(0, old.get(key) - (now.get(key) - line.count)) } : null;
    });
    const removed = before.filter(line => !now.has(identity(line)));
    return changed || removed.length > 0 ? { marks, removed } : null;
}

// Per order (by its identity), its items as the cook last had them, while
// its ticket shows marks.
const hadItems = new Map();
// The marks of each items object, worked out once for the items the cook
// had: a redraw reads them for every ticket on screen.
const marksOfItems = new WeakMap();

const hostCopy = keptCopy(() => [...hadItems].map(([order, items]) => ({ order, items })));

// `keep` is given, after the changes of a task, each ticket's items as the
// cook had them, as [{ order, items }].
export const keepChangeMarksWith = hostCopy.keepWith;

// The items the host kept for a page before this one; anything else in the
// list is skipped. The server's next snapshot then ends the marks of orders
// that have gone.
export function adoptChangeMarks(kept) {
    hadItems.clear();
    for (const entry of Array.isArray(kept) ? kept : []) {
        if (isRecord(entry) && entry.order !== undefined && isRecord(entry.items)) {
            hadItems.set(entry.order, entry.items);
        }
    }
}

// An order on the display whose items were `previous` has new ones: the
// lines that differ from those the cook last had are marked. Items changed
// back as they were leave no mark.
export function noteItemsChange(order, previous) {
    if (previous === order.items) {
        return;
    }
    const marked = hadItems.has(order.orderId);
    const had = marked ? hadItems.get(order.orderId) : previous;
    if (lineChanges(itemLines(had), itemLines(order.items)) === null) {
        hadItems.delete(order.orderId);
    } else {
        hadItems.set(order.orderId, had);
    }
    if (marked !== hadItems.has(order.orderId)) {
        hostCopy.changed();
    }
}

// The marks of `order`'s ticket, as lineChanges() gives them, or null.
export function changeMarks(order) {
    const had = hadItems.get(order.orderId);
    if (had === undefined || order.items === null || typeof order.items !== 'object') {
        return null;
    }
    let known = marksOfItems.get(order.items);
    if (known === undefined || known.had !== had) {
        known = { had, changes: lineChanges(itemLines(had), itemLines(order.items)) };
        marksOfItems.set(order.items, known);
    }
    return known.changes;
}

// The cook has had the ticket of `order`: its lines are as they now stand.
export function endChangeMarks(order) {
    if (hadItems.delete(order.orderId)) {
        hostCopy.changed();
    }
}

// Marks of orders no longer among `orders` (served, or gone from the
// station) end.
export function pruneChangeMarks(orders) {
    if (forgetClosedOrders(hadItems, orders)) {
        hostCopy.changed();
    }
}
