// An order's card, as the board, the recalled card and the full view draw
// it: header (with the banner of its flagged notes), item lines with their
// modifiers (the marks of lines changed since the cook had it, the labels
// of flagged ones), footer with its ticking seconds; the marks on lines
// that a card cannot hold; and the refreshers of the cards on screen, which
// this module alone keeps.

import { selectedIndex } from './display-state.js';
import { isLineDone } from './done-lines.js';
import { makeElement } from './elements.js';
import { itemLines, lineModifiers, shownText, statusLabel } from './items.js';
import { isLateNow, orderElapsedNow } from './records.js';
import { lateAfterMs, look } from './station-config.js';
import { measureTickingBoxes, showTickingText } from './ticking.js';
import { changeMarks } from './changed-lines.js';
import { itemFlags } from './highlight.js';
import { flagsUnseen } from './flags-seen.js';
import { highlightRules } from './station-config.js';
import { minutesSecondsText } from './time-text.js';

const FOOTER_COLOUR = '#3b4460';
const RECALLED_FOOTER_COLOUR = '#9370DB';
const LATE_FOOTER_COLOUR = 'red';

// Class names of a card's parts: a board card, or the recalled card.
const BOARD_CARD = { card: 'order-card', header: 'order-header', content: 'order-content', footer: 'order-footer' };
export const RECALLED_CARD = { card: 'recalled', header: 'recalled-header', content: 'recalled-content', footer: 'recalled-footer' };
// The full view is a board card whose lines flow in columns, each line kept
// with its modifiers.
export const FULL_CARD = { ...BOARD_CARD, lines: 'full-order-lines', item: 'full-order-item' };

// A card shows at most this many lines, far more than its share of the
// board holds: an order of thousands of lines costs a redraw no more than
// one of thirty, and its marker counts the rest.
export const MAX_CARD_LINES = 60;

// The refreshers of the cards on screen, run by the tick once a second. A
// redraw drops them all before it builds new cards: a card that left the
// screen is never refreshed again.
// Exported for the tests; the page itself uses it only here.
export let cardRefreshers = [];

export function dropCardRefreshers() {
    cardRefreshers = [];
}

// A card that a redraw keeps on screen as it is (kept-cards.js: it shows
// what it showed): its refresher runs on. False, keeping
// nothing, when its seconds have taken another shape, which only a new
// card shows.
export function keepCard(card) {
    if (card.refresh === undefined) {
        return true;
    }
    if (!card.refresh()) {
        return false;
    }
    cardRefreshers.push(card.refresh);
    return true;
}

// Shows every card's seconds and colour now; false when one of them takes
// another shape, which only a new drawing of the board shows.
export function refreshCards() {
    return cardRefreshers.every(refresh => refresh());
}

// Builds the card of `order`. Its options:
// - position: its place in `orders`; none for the recalled card, which is
//   never marked as selected;
// - parts: the class names of its parts (BOARD_CARD by default);
// - shown: [from, to), the lines of the ticket (ticketLineCount()) that it
//   holds, at most MAX_CARD_LINES from the first by default; the card's
//   item area records how many it leaves out (`data-unbuilt`);
// - lines: itemLines() of the order, for a caller that has it already;
// and for a part of a ticket on the flow board:
// - cut: how many of its lines its "+N more" counts (by default, those that
//   `shown` leaves out);
// - goesOn: a part that the ticket's next part goes on from: its footer
//   says so beside the status, and has no timer (it is marked late with
//   the others);
// - continued: a part that goes on from the one before, marked as such;
// - tall: the height of a part that holds one line taller than its column,
//   cut within the line once it is laid out (settleCards());
// - key: the card key that selects it, shown in its header, or none;
// - ticks: false for a card built only to be measured, never shown: its
//   seconds are written once and never refreshed.
export function renderOrder(order, {
    position, parts = BOARD_CARD, shown = null, lines: all = itemLines(order.items), cut = null, goesOn = false,
    continued = false, key = null, tall = null, ticks = true,
} = {}) {
    const card = makeElement('div', parts.card);
    const content = makeElement('div', parts.content);
    // Where a tap finds its order: a ticket on the flow board may stand in
    // several parts.
    card.position = position;
    if (continued) {
        card.classList.add('continued');
    }
    if (tall !== null) {
        card.classList.add('tall-line');
        card.style.maxHeight = tall + 'px';
    }

    // An order back on the board as recalled (the recalled card is one
    // whole).
    if (order.status === 'Recalled' && parts !== RECALLED_CARD) {
        card.classList.add('recalled-order');
    }
    if (order.status === 'Void') {
        card.classList.add('void');
        content.appendChild(makeElement('div', 'x-overlay'));
    }
    if (position !== undefined && position === selectedIndex) {
        card.classList.add(selectionClass(order));
    }

    const header = makeElement('div', parts.header);
    const left = makeElement('div', 'header-left', 'Tray');
    const number = makeElement('div', 'header-right', order.orderNum == null ? '' : shownText(order.orderNum));
    if (key !== null) {
        left.prepend(makeElement('span', 'card-key', String(key)));
    }
    if (continued) {
        number.append(' ', makeElement('span', 'continued-mark', 'cont.'));
    }
    header.append(left, makeElement('div', 'header-center', 'Pickup'), number);
    // A ticket that holds a flagged line names its labels in its header, and
    // flashes them until the cook has had it.
    const labels = itemFlags(order.items, highlightRules).labels;
    if (labels.length > 0) {
        card.classList.add('flagged');
        const banner = makeElement('div', flagsUnseen(order) ? 'flag-banner unseen' : 'flag-banner', labels.join(' '));
        header.insertBefore(banner, header.children[1]);
    }

    const changes = changeMarks(order);
    const count = ticketLineCount(all, changes);
    const [from, to] = shown || [0, Math.min(count, MAX_CARD_LINES)];
    const lines = parts.lines ? content.appendChild(makeElement('div', parts.lines)) : content;
    for (let i = from; i < to; i++) {
        renderTicketLine(order, all, changes, i, lines, parts.item);
    }
    if (cut !== null) {
        // A ticket's part holds the lines its packing measured to fit: its
        // marker, if it has one, counts the rest, and nothing of it is cut
        // once it is laid out.
        if (cut > 0) {
            content.appendChild(makeElement('div', 'more-lines', '+' + cut + ' more'));
        }
    } else if (count - (to - from) > 0) {
        content.dataset.unbuilt = String(count - (to - from));
    }
    const footer = makeElement('div', parts.footer);
    footer.append(makeElement('div', 'footer-left', statusLabel(order.status)));
    // Every part of a late ticket is marked late; the clear look says so in
    // a word in the middle of the footer that holds its time, which only a
    // new card puts in or takes out.
    const sayLate = look === 'clear' && isLateNow(order, lateAfterMs);
    let seconds = null;
    if (goesOn) {
        footer.append(makeElement('div', 'continues-mark', 'continues \u25b8'));
    } else {
        if (sayLate) {
            footer.append(makeElement('div', 'late-word', 'LATE'));
        }
        seconds = footer.appendChild(makeElement('div', 'footer-right'));
    }

    // Shows the order's time and whether it is late now; false when the
    // time takes another shape, or the late word would come or go, which
    // only a new drawing of the card shows.
    let colour = null;
    const refresh = () => {
        const elapsed = orderElapsedNow(order);
        const late = isLateNow(order, lateAfterMs);
        if ((look === 'clear' && late !== sayLate) || (seconds !== null && !showTickingText(seconds, timerText(elapsed)))) {
            return false;
        }
        card.classList.toggle('late', late);
        if (look === 'classic' && seconds !== null) {
            const wanted = late ? LATE_FOOTER_COLOUR : order.status === 'Recalled' ? RECALLED_FOOTER_COLOUR : FOOTER_COLOUR;
            if (wanted !== colour) {
                colour = wanted;
                footer.style.backgroundColor = colour;
            }
        }
        return true;
    };
    refresh();
    if (ticks) {
        cardRefreshers.push(refresh);
        card.refresh = refresh;
    }

    card.append(header, content, footer);
    return card;
}

// An order's time as its card shows it: whole seconds in the classic look,
// minutes and seconds in the clear one.
function timerText(elapsed) {
    return look === 'clear' ? minutesSecondsText(elapsed) : String(Math.floor(elapsed / 1000));
}

// The class of a selected card: `completed` once its order can be served
// ("Total" or "Paid"), `selected` for any other status, a void one included.
export function selectionClass(order) {
    return order.status === 'Total' || order.status === 'Paid' ? 'completed' : 'selected';
}

// The lines of a ticket: the order's item lines (`lines`, of itemLines()),
// then, while its changes (changeMarks()) are marked, the lines that went
// away, so that the cook sees what not to make.
export function ticketLineCount(lines, changes) {
    return lines.length + (changes === null ? 0 : changes.removed.length);
}

// Writes line `i` of the ticket (ticketLineCount()) into `target`, as
// renderItem() does, with its mark and its flags.
export function renderTicketLine(order, lines, changes, i, target, itemClass) {
    if (i < lines.length) {
        renderItem(lines[i], target, itemClass, i, isLineDone(order, lines[i]), changes === null ? null : changes.marks[i],
            itemFlags(order.items, highlightRules).lines[i]);
    } else {
        renderItem(changes.removed[i - lines.length], target, itemClass, undefined, false, 'removed');
    }
}

// Writes one line of itemLines() with its modifiers; with `itemClass`, the
// two go into an element of that class, so that they stay together. A line
// drawn on a card knows its place in itemLines() (`index`), where a tap
// finds it (a removed line has none: nothing is left to mark), and shows
// whether it is `done`, its `mark` of a change: 'added', 'removed', or
// { was } with the count it had, and its `flag` (highlight.js: the labels of
// the item and of each modifier, or null).
export function renderItem(line, content, itemClass, index, done = false, mark = null, flag = null) {
    const target = itemClass ? content.appendChild(makeElement('div', itemClass)) : content;
    let className = done ? 'order-item-line done' : 'order-item-line';
    if (mark !== null) {
        className += typeof mark === 'string' ? ' ' + mark : ' changed';
    }
    const text = target.appendChild(makeElement('div', className, line.count + ' ' + shownText(line.name)));
    flagWith(text, flag === null ? null : flag.line);
    if (mark !== null && typeof mark === 'object') {
        text.append(' ', makeElement('span', 'was-count', '(was ' + mark.was + ')'));
    }
    // A plain property, not an attribute: a redraw in a flood of updates
    // writes one for every line.
    if (index !== undefined) {
        text.lineIndex = index;
    }
    const modifiers = lineModifiers(line);
    if (modifiers !== null) {
        const list = makeElement('ul', 'modifiers');
        modifiers.forEach((text, i) => {
            flagWith(list.appendChild(makeElement('li', null, shownText(text))), flag === null ? null : flag.modifiers[i]);
        });
        target.appendChild(list);
    }
}

// A flagged line or modifier: its label before its text, which stays as it is.
export function flagWith(element, label) {
    if (label !== null) {
        element.classList.add('highlight');
        element.prepend(makeElement('span', 'highlight-label', label));
    }
}

// What a new card shows of its lines is known only once it is laid out, so
// the redraw that draws it settles it before the frame is painted: the
// lines of a card of `cutCards` that do not fit whole, with their
// modifiers, are hidden, and a marker on top of the cut says how many there
// are; the ticking boxes of every new card, of `cutCards` and
// `otherCards`, hold their sizes (ticking.js), so that the first frame
// already paints them as every later second will. A line is shown only
// with all of its modifiers: a cook must never see "1 Burger" without its
// "no onion".
// Every position is read after the redraw's writes, all of them before any
// mark is written: the page is laid out twice at most (once more for the
// markers in place), however many cards are new, and not at all when none
// is. A card kept from an earlier drawing is settled already; one not on
// screen (the board hidden) is settled once it shows.
export function settleCards(cutCards, otherCards) {
    const unsettled = card => card.settled !== true && card.getClientRects().length > 0;
    const cutting = cutCards.filter(unsettled);
    const fresh = cutting.concat(otherCards.filter(unsettled));
    if (fresh.length === 0) {
        return;
    }
    const holdSizes = measureTickingBoxes(fresh.flatMap(card => [...card.getElementsByClassName('footer-right')]));
    const cuts = cutting.map(overflowOf).filter(cut => cut !== null);
    for (const cut of cuts) {
        cut.marker = cut.content.appendChild(makeElement('div', 'more-lines', '+0 more'));
    }
    for (const cut of cuts) {
        cut.first = firstCutLine(cut);
    }
    for (const cut of cuts) {
        markCut(cut);
    }
    holdSizes();
    for (const card of fresh) {
        card.settled = true;
    }
}

const lineBottom = ([line, modifiers]) => (modifiers || line).getBoundingClientRect().bottom;

// Whether `card`'s lines overflow its item area, or it was built without
// some (`data-unbuilt`): its item area and lines, each with its modifiers,
// or null when every line shows. Reads only.
function overflowOf(card) {
    const content = card.children[1];
    const unbuilt = Number(content.dataset.unbuilt || 0);
    if ((unbuilt === 0 && content.scrollHeight <= content.clientHeight) || card.getElementsByClassName('more-lines').length > 0) {
        return null;
    }
    // A line taller than its part is cut within: at its modifiers.
    const lines = card.classList.contains('tall-line')
        ? [...content.querySelectorAll('.modifiers > li')].map(modifier => [modifier, null])
        : [...content.getElementsByClassName('order-item-line')].map(line => {
            const next = line.nextElementSibling;
            return [line, next && next.classList.contains('modifiers') ? next : null];
        });
    // On a scaled page the item area's sizes are fractions of a pixel, and
    // scrollHeight and clientHeight round them apart: a card whose lines
    // all show can read a pixel taller than its room. What counts is where
    // its last line ends. (Measured with a marker in place, the marker
    // itself, kept in view at the bottom, would cover that line.)
    const last = lines.at(-1);
    if (unbuilt === 0 && (last === undefined || lineBottom(last) <= content.getBoundingClientRect().bottom + 0.5)) {
        return null;
    }
    return { content, unbuilt, lines };
}

// The first line that ends under the marker, with the marker in place;
// -1 when none does. Reads only.
function firstCutLine({ marker, lines }) {
    const limit = marker.getBoundingClientRect().top;
    return lines.findIndex(line => lineBottom(line) > limit);
}

function markCut({ content, unbuilt, lines, marker, first }) {
    if (first < 0) {
        // Only the item area's bottom padding overflowed: every line shows.
        if (unbuilt === 0) {
            marker.remove();
            return;
        }
        first = lines.length;
    }
    for (const [line, modifiers] of lines.slice(first)) {
        line.classList.add('cut-line');
        if (modifiers) {
            modifiers.classList.add('cut-line');
        }
    }
    marker.textContent = '+' + (lines.length - first + unbuilt) + ' more';
}
