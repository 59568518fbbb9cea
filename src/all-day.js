// What to make: the station's open orders counted "all day", item by item,
// and under each item its modifier lists, the lines a cook has marked done
// left out, and what is to be made later apart; and which orders still
// hold an item. No DOM.

import { orders } from './display-state.js';
import { doneMarks, isLineDone } from './done-lines.js';
import { MODIFIER_SEPARATOR, itemLines, lineModifiers } from './items.js';
import { orderPacing } from './pacing.js';
import { pacing } from './station-config.js';

function byCountThenName(a, b) {
    return b.count - a.count || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
}

// The lines of `order` still to make: none for a void order.
function linesToMake(order, isDone) {
    if (order.status === 'Void') {
        return [];
    }
    return itemLines(order.items).filter(line => !isDone(order, line));
}

// The counts over `orders` (the station's open orders, board and pending),
// as [{ name, count, modifiers: [{ name, count }] }] with the highest counts
// first, then by name; a modifier row's name is its modifiers, sorted and
// joined with ", ". Lines without modifiers count on their item's row only.
// `isDone(order, line)` leaves out the lines marked done. The lines of a
// paced order that start later than `now` count apart, as `later` on their
// rows (there only where there are some): `count` is what to make now.
// Exported for the tests; the page itself uses it only here.
export function allDayCounts(orders, isDone, now = Date.now()) {
    const items = new Map();
    const add = (row, count, later) => {
        row[later ? 'later' : 'count'] = (row[later ? 'later' : 'count'] || 0) + count;
    };
    for (const order of orders) {
        const pace = order.status === 'Void' ? null : orderPacing(order);
        const lines = itemLines(order.items);
        for (let i = 0; i < lines.length; i++) {
            const line = lines[i];
            if (order.status === 'Void' || isDone(order, line)) {
                continue;
            }
            const later = pace !== null && pace.starts[i] > now;
            let item = items.get(line.name);
            if (!item) {
                item = { name: line.name, count: 0, modifiers: new Map() };
                items.set(line.name, item);
            }
            add(item, line.count, later);
            const modifiers = lineModifiers(line);
            if (modifiers !== null) {
                const sorted = modifiers.sort();
                const key = sorted.join(MODIFIER_SEPARATOR);
                let row = item.modifiers.get(key);
                if (!row) {
                    row = { name: sorted.join(', '), count: 0 };
                    item.modifiers.set(key, row);
                }
                add(row, line.count, later);
            }
        }
    }
    return [...items.values()]
        .map(({ modifiers, ...item }) => ({ ...item, modifiers: [...modifiers.values()].sort(byCountThenName) }))
        .sort(byCountThenName);
}

// The counts over the station's open orders as last worked out, and what
// they were worked out from: a redraw that changes none of it (a key that
// moves the selection, the tick) reads them again instead of counting every
// open line anew, which on a rush of 300 orders of 20 lines was most of
// what a key cost.
let counted = null;

// What the counts read of each open order, in one flat list.
function readsOf(list) {
    const reads = [];
    for (const order of list) {
        reads.push(order, order.items, order.status, order.runningSince, order.elapsed, order.dueAt);
    }
    return reads;
}

// The first start after `now` of a paced line of `list`: from then it counts
// as one to make now.
function nextStart(list, now) {
    let next = Infinity;
    for (const order of list) {
        const pace = order.status === 'Void' ? null : orderPacing(order);
        for (const start of pace === null ? [] : pace.starts) {
            if (start > now && start < next) {
                next = start;
            }
        }
    }
    return next;
}

// The counts over the station's open orders now.
export function openCounts() {
    const now = Date.now();
    const reads = readsOf(orders);
    // A clock set back could make a started line one to make later again.
    if (counted === null || now < counted.at || now >= counted.until || counted.marks !== doneMarks() ||
        counted.pacing !== pacing || counted.reads.length !== reads.length ||
        counted.reads.some((value, i) => value !== reads[i])) {
        counted = {
            at: now, until: nextStart(orders, now), marks: doneMarks(), pacing, reads,
            counts: allDayCounts(orders, isLineDone, now),
        };
    }
    return counted.counts;
}

// Whether two results of allDayCounts() say the same: a panel showing one
// shows the other.
export function sameCounts(a, b) {
    const same = (x, y) => x.name === y.name && x.count === y.count && x.later === y.later;
    return a.length === b.length && a.every((item, i) => same(item, b[i]) &&
        item.modifiers.length === b[i].modifiers.length &&
        item.modifiers.every((row, m) => same(row, b[i].modifiers[m])));
}

// Whether `order` still has `name` to make.
export function holdsItem(order, name, isDone) {
    return linesToMake(order, isDone).some(line => line.name === name);
}
