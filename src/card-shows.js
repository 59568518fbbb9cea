// What a card shows: its description, all that tells one drawing of it from
// another. A card is built from its description and its order's time alone
// (renderOrder() in cards.js), and a redraw keeps a card on screen whose
// description is the same (kept-cards.js), so that a field a card shows is
// always one the redraw compares. No DOM.

import { flashOn, selectedIndex } from './display-state.js';
import { isLineDone } from './done-lines.js';
import { itemLines } from './items.js';
import { isLateNow, isRush, isWarnedNow, lateAfterOf, orderTypeOf, warnAfterOf } from './records.js';
import { highlightRules, lateAfterMs, look, warnAfterMs } from './station-config.js';
import { changeMarks } from './changed-lines.js';
import { itemFlags } from './highlight.js';
import { flagsUnseen } from './flags-seen.js';
import { dueText } from './time-text.js';
import { START_SHOWN_MS, lineState, orderPacing } from './pacing.js';

// A card shows at most this many lines, far more than its share of the
// board holds: an order of thousands of lines costs a redraw no more than
// one of thirty, and its marker counts the rest.
export const MAX_CARD_LINES = 60;

// The description of the card of `order`. What the drawing says of it:
// - kind: 'board', 'recalled' (the recalled card, never selected) or 'full'
//   (the full view, whose lines full-view.js writes);
// - position: its place in `orders` (none for the recalled card);
// - from, to: the lines of its ticket (ticketLineCount()) it holds, at most
//   up to the last;
// - modFrom, modTo: for a line taller than a column, which goes on at its
//   modifiers, the modifier line `from` starts at (0: its start) and the
//   one its last line stops at (null: its end);
// - cut: how many lines its "+N more" counts, for a part of a flow ticket
//   that holds what its packing measured to fit; null where the card finds
//   out on screen what it cannot hold;
// - last: its ticket's last part, with the timer; else its footer says that
//   the ticket goes on;
// - continued: a part that goes on from the one before;
// - tall: false, or the height of a part that holds one line taller than
//   its column, cut within the line once laid out;
// - key: the card key that selects it, shown in its header, or null;
// - holds: whether it holds the item marked on the all-day counts;
// - layout: the board's size and shape it is drawn for;
// - wraps: whether its footer takes two lines, as the packing measured it
//   (footer-fit.js);
// - ticks: false for a card built only to be measured, whose seconds are
//   written once and never refreshed.
// And what the description reads of the order and of the display now: its
// items, status and number, the marks of its changed lines, which of its
// lines are done, the labels of its flagged lines and whether they are
// unseen, whether it is selected, flashes a refusal or (the recalled card)
// a key held by the recall, the station's look and whether that look's late
// word shows; of an order for later, when it is due (`due`, its header's
// text) and how late it came onto the board (`lateRelease`, 0 for on time,
// marked until it is served); the times on its timer from which it is late
// (`lateAfter`: its due time, or the station's) and warned (`warnAfter`,
// or null) and whether the clear look's warning word shows (`warnWord`);
// what kind of order it is (`orderType`, as the server names it, or null)
// and whether it is a rush; and the pacing of its lines (`paced`: for each
// line it holds, "l" and the moment it starts for one to make later, "s"
// and the moment its START ends for one just started, "" otherwise,
// joined by "|"; empty for an order that is not paced).
export function cardShows(order, {
    kind = 'board', position, from = 0, to = MAX_CARD_LINES, modFrom = 0, modTo = null, cut = null, last = true,
    continued = false,
    tall = false, key = null, holds = false, layout = '', ticks = true, wraps = false,
}) {
    const lines = itemLines(order.items);
    let done = '';
    for (let i = from; i < Math.min(to, lines.length); i++) {
        done += isLineDone(order, lines[i]) ? '1' : '0';
    }
    const pace = kind === 'recalled' ? null : orderPacing(order);
    let paced = '';
    if (pace !== null) {
        const now = Date.now();
        const marks = [];
        for (let i = from; i < Math.min(to, lines.length); i++) {
            marks.push(paceMark(order, pace, i, now));
        }
        paced = marks.join('|');
    }
    return {
        kind, position, from, to, modFrom, modTo, cut, last, continued, tall, key, holds, layout, ticks,
        items: order.items, status: order.status, orderNum: order.orderNum, changes: changeMarks(order), done,
        flags: itemFlags(order.items, highlightRules), unseen: flagsUnseen(order),
        selected: kind !== 'recalled' && position === selectedIndex,
        refused: kind !== 'recalled' && flashOn('refusal', order),
        held: kind === 'recalled' && flashOn('recall', order),
        stationLook: look,
        lateWord: look === 'clear' && last && isLateNow(order, lateAfterMs),
        footerWraps: wraps,
        due: typeof order.dueAt === 'number' ? dueText(order.dueAt, Date.now()) : null,
        lateRelease: kind !== 'recalled' && order.lateRelease > 0 ? order.lateRelease : 0,
        lateAfter: lateAfterOf(order, lateAfterMs),
        warnAfter: warnAfterOf(order, lateAfterMs, warnAfterMs),
        warnWord: look === 'clear' && last && isWarnedNow(order, lateAfterMs, warnAfterMs),
        orderType: orderTypeOf(order),
        rush: isRush(order),
        paced,
    };
}

// How line `i` of `order`, paced as `pace` (orderPacing()), is marked at
// `now`: "l" and its start while it is to be made later, "s" and the end
// of its START once it has started, "" otherwise.
export function paceMark(order, pace, i, now) {
    const state = lineState(order, pace, i, now);
    return state === 'later' ? 'l' + pace.starts[i] : state === 'start' ? 's' + (pace.starts[i] + START_SHOWN_MS) : '';
}
