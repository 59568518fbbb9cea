// What to make: the station's open orders counted "all day", item by item,
// and under each item its modifier lists, the lines a cook has marked done
// left out; and which orders still hold an item. No DOM.

import { orders } from './display-state.js';
import { isLineDone } from './done-lines.js';
import { MODIFIER_SEPARATOR, itemLines, lineModifiers } from './items.js';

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
// `isDone(order, line)` leaves out the lines marked done.
// Exported for the tests; the page itself uses it only here.
export function allDayCounts(orders, isDone) {
    const items = new Map();
    for (const order of orders) {
        for (const line of linesToMake(order, isDone)) {
            let item = items.get(line.name);
            if (!item) {
                item = { name: line.name, count: 0, modifiers: new Map() };
                items.set(line.name, item);
            }
            item.count += line.count;
            const modifiers = lineModifiers(line);
            if (modifiers !== null) {
                const sorted = modifiers.sort();
                const key = sorted.join(MODIFIER_SEPARATOR);
                let row = item.modifiers.get(key);
                if (!row) {
                    row = { name: sorted.join(', '), count: 0 };
                    item.modifiers.set(key, row);
                }
                row.count += line.count;
            }
        }
    }
    return [...items.values()]
        .map(item => ({ name: item.name, count: item.count, modifiers: [...item.modifiers.values()].sort(byCountThenName) }))
        .sort(byCountThenName);
}

// The counts over the station's open orders now.
export function openCounts() {
    return allDayCounts(orders, isLineDone);
}

// Whether two results of allDayCounts() say the same: a panel showing one
// shows the other.
export function sameCounts(a, b) {
    return a.length === b.length && a.every((item, i) => item.name === b[i].name && item.count === b[i].count &&
        item.modifiers.length === b[i].modifiers.length &&
        item.modifiers.every((row, m) => row.name === b[i].modifiers[m].name && row.count === b[i].modifiers[m].count));
}

// Whether `order` still has `name` to make.
export function holdsItem(order, name, isDone) {
    return linesToMake(order, isDone).some(line => line.name === name);
}
