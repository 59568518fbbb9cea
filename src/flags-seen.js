// Which flagged lines (highlight.js) the cook has had on each ticket: a
// ticket's banner stays unseen, and flashes, until the cook has had the
// ticket (the selection was on it and moved off, or the order was served),
// and turns unseen again when an update brings a flagged line the cook has
// not had. A snapshot does not count as having had a ticket. This module
// alone holds what was had. No DOM.

import { itemFlags } from './highlight.js';
import { highlightRules } from './station-config.js';
import { forgetClosedOrders } from './records.js';

// Per order (by its identity), its flagged lines the cook has had.
const had = new Map();

const flaggedLines = items => itemFlags(items, highlightRules).flagged;

// Whether `order`'s ticket holds a flagged line the cook has not had.
export function flagsUnseen(order) {
    if (order.served === true || order.items === null || typeof order.items !== 'object') {
        return false;
    }
    const seen = had.get(order.orderId);
    return flaggedLines(order.items).some(line => seen === undefined || !seen.has(line));
}

// The cook has had the ticket of `order`: its flagged lines as they now stand.
export function haveFlags(order) {
    if (order.items !== null && typeof order.items === 'object' && flaggedLines(order.items).length > 0) {
        had.set(order.orderId, new Set(flaggedLines(order.items)));
    }
}

// What was had of orders no longer among `orders` (served, or gone from
// the station) is let go.
export function pruneFlagsSeen(orders) {
    forgetClosedOrders(had, orders);
}
