// The item lines a cook has marked done on this display, each by its order,
// its item and its modifiers, with the count it had when it was marked: a
// line marked done stays done through an update that keeps it (the same
// count or fewer), and is no longer done once its count grows. A mark lasts
// until its order is served or leaves the station. This module alone holds
// the marks; the host keeps a copy, so that a page started again after a
// crash finds them.

import { itemLines } from './items.js';

let marks = [];   // { order: orderId, name, key, count }
let keepWith = () => {};

function markOf(order, line) {
    return marks.find(mark => mark.order === order.orderId && mark.name === line.name && mark.key === line.key);
}

// The marks as they stand: every change makes a new list, so that a list
// seen before tells whether any mark changed since.
export function doneMarks() {
    return marks;
}

export function isLineDone(order, line) {
    const mark = markOf(order, line);
    return mark !== undefined && line.count <= mark.count;
}

// Marks the line done, or, when it is, not done.
export function toggleLineDone(order, line) {
    if (isLineDone(order, line)) {
        marks = marks.filter(mark => mark !== markOf(order, line));
    } else {
        marks = marks.filter(mark => mark !== markOf(order, line));
        marks.push({ order: order.orderId, name: line.name, key: line.key, count: line.count });
    }
    keepWith(marks);
}

// Drops the marks whose order is no longer among `orders`, or whose line is
// gone or has grown; the host is told only of a change.
export function pruneDoneLines(orders) {
    // Called on every update: a station with no marks pays nothing for it.
    if (marks.length === 0) {
        return;
    }
    const open = new Map(orders.map(order => [order.orderId, order]));
    const kept = marks.filter(mark => {
        const order = open.get(mark.order);
        return order !== undefined &&
            itemLines(order.items).some(line => line.name === mark.name && line.key === mark.key && line.count <= mark.count);
    });
    if (kept.length !== marks.length) {
        marks = kept;
        keepWith(marks);
    }
}

// Where each change of the marks goes: the host's copy.
export function keepDoneLinesWith(keep) {
    keepWith = keep;
}

// The marks the host kept for a page before this one; anything else in the
// list is skipped.
export function adoptDoneLines(kept) {
    marks = Array.isArray(kept) ? kept.filter(mark => mark !== null && typeof mark === 'object' &&
        typeof mark.name === 'string' && typeof mark.key === 'string' && typeof mark.count === 'number' &&
        mark.order !== undefined) : [];
}
