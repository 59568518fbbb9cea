// Which flagged lines (highlight.js) the cook has had on each ticket: a
// ticket's banner stays unseen, and flashes, until the cook has had the
// ticket (the selection was on it and moved off, or the order was served),
// and turns unseen again when an update brings a flagged line the cook has
// not had. A snapshot does not count as having had a ticket. This module
// alone holds what was had; the host keeps a copy, so that a page started
// again after a crash flashes only the banners it flashed before. No DOM.

import { itemFlags } from './highlight.js';
import { highlightRules } from './station-config.js';
import { forgetClosedOrders, isRecord } from './records.js';
import { keptCopy } from './coalesced.js';

// Per order (by its identity), its flagged lines the cook has had.
const had = new Map();

const hostCopy = keptCopy(() => [...had].map(([order, lines]) => ({ order, lines: [...lines] })));

// `keep` is given, after the changes of a task, the flagged lines had of
// each ticket, as [{ order, lines }].
export const keepFlagsSeenWith = hostCopy.keepWith;

// What the host kept for a page before this one; anything else in the list
// is skipped.
export function adoptFlagsSeen(kept) {
    had.clear();
    for (const entry of Array.isArray(kept) ? kept : []) {
        if (isRecord(entry) && entry.order !== undefined && Array.isArray(entry.lines)) {
            had.set(entry.order, new Set(entry.lines.filter(line => typeof line === 'string')));
        }
    }
}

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
    if (order.items === null || typeof order.items !== 'object') {
        return;
    }
    const lines = new Set(flaggedLines(order.items));
    const seen = had.get(order.orderId);
    if (lines.size > 0 && !(seen !== undefined && seen.size === lines.size && [...lines].every(line => seen.has(line)))) {
        had.set(order.orderId, lines);
        hostCopy.changed();
    }
}

// What was had of orders no longer among `orders` (served, or gone from
// the station) is let go.
export function pruneFlagsSeen(orders) {
    if (forgetClosedOrders(had, orders)) {
        hostCopy.changed();
    }
}
