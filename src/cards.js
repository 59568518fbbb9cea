// An order's card, as the board, the recalled card and the full view draw
// it from its description (card-shows.js): header (with the banner of its
// flagged notes), item lines with their modifiers (the marks of lines
// changed since the cook had it, the labels of flagged ones), footer with
// its ticking seconds; the parts of a description that change no size, put
// right on a card as it stands; the marks on lines that a card cannot hold;
// and the refreshers of the cards on screen, which this module alone keeps.

import { makeElement } from './elements.js';
import { hiddenText, labelsOfLines } from './highlight.js';
import { itemLines, lineModifiers, shownText, statusLabel } from './items.js';
import { isLate, isReady, isWarned, orderElapsedNow } from './records.js';
import { measureTickingBoxes, showTickingText } from './ticking.js';
import { minutesSecondsText, timeLeftText } from './time-text.js';

const FOOTER_COLOUR = '#3b4460';
const RECALLED_FOOTER_COLOUR = '#9370DB';
const LATE_FOOTER_COLOUR = 'red';
const WARN_FOOTER_COLOUR = '#FFBF00';

// The usual kinds of order, each with a mark of its own in the clear look
// (its class), by the names servers give them.
const ORDER_KINDS = [
    ['dine-in', ['dine in', 'dine-in', 'eat in', 'eat-in', 'table']],
    ['takeout', ['takeout', 'take out', 'take-out', 'takeaway', 'take away', 'to go', 'pickup', 'collection']],
    ['delivery', ['delivery']],
];

// Class names of a card's parts, by its kind: a board card, the recalled
// card, and the full view, a board card whose lines flow in columns, each
// line kept with its modifiers.
const BOARD_CARD = { card: 'order-card', header: 'order-header', content: 'order-content', footer: 'order-footer' };
export const CARD_PARTS = {
    board: BOARD_CARD,
    recalled: { card: 'recalled', header: 'recalled-header', content: 'recalled-content', footer: 'recalled-footer' },
    full: { ...BOARD_CARD, lines: 'full-order-lines', item: 'full-order-item' },
};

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
// card shows. The time left to its lines' starts it leaves to the tick,
// which writes it within the second: on a paced board a redraw in the
// second those change wrote a hundred of them in a key's own task.
export function keepCard(card) {
    if (card.refresh === undefined) {
        return true;
    }
    if (!card.refresh(false)) {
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

// The fields of a description that change no size, each with the one
// writer that shows it on a card, new or kept: a key that moves the
// selection, a refusal, a flag seen or an item marked then lays out no card
// (the selection's border is as wide as any).
export const PUT_RIGHT_IN_PLACE = {
    position: (card, shows) => {
        // Where a tap finds its order: a ticket on the flow board may stand
        // in several parts.
        card.position = shows.position;
    },
    selected: (card, shows) => {
        const wanted = shows.selected ? selectionClass(shows.status) : null;
        card.classList.toggle('selected', wanted === 'selected');
        card.classList.toggle('completed', wanted === 'completed');
    },
    refused: (card, shows) => card.classList.toggle('flash-border', shows.refused),
    holds: (card, shows) => card.classList.toggle('holds-item', shows.holds),
    unseen: (card, shows) => {
        const banner = card.firstElementChild.getElementsByClassName('flag-banner')[0];
        if (banner !== undefined) {
            banner.classList.toggle('unseen', shows.unseen);
        }
    },
    held: (card, shows) => card.firstElementChild.classList.toggle('flash-once', shows.held),
};

// Shows on `card` the fields of `shows` that change no size and differ
// from what it showed (`was`; all of them on a new card).
export function putRight(card, shows, was = null) {
    for (const [name, write] of Object.entries(PUT_RIGHT_IN_PLACE)) {
        if (was === null || was[name] !== shows[name]) {
            write(card, shows);
        }
    }
    card.shows = shows;
}

// Builds the card of `order` from `shows`, its description (cardShows()):
// of the order itself it reads only its time, which its refresher shows
// every second (a card built only to be measured writes it once). The
// card's item area records how many lines of its ticket it leaves out
// where it finds out on screen what it holds (`data-unbuilt`).
export function renderOrder(order, shows) {
    const parts = CARD_PARTS[shows.kind];
    const card = makeElement('div', parts.card);
    card.order = order;
    if (shows.continued) {
        card.classList.add('continued');
    }
    if (shows.tall !== false) {
        card.classList.add('tall-line');
        card.style.maxHeight = shows.tall + 'px';
    }
    // An order back on the board as recalled (the recalled card is one
    // whole).
    if (shows.status === 'Recalled' && shows.kind !== 'recalled') {
        card.classList.add('recalled-order');
    }
    if (shows.status === 'Void') {
        card.classList.add('void');
    }
    if (shows.rush) {
        card.classList.add('rush');
    }
    if (shows.flags.labels.length > 0) {
        card.classList.add('flagged');
    }
    const footer = renderFooter(shows, parts);
    card.append(renderHeader(shows, parts), renderLines(shows, parts), footer);
    const refresh = cardTimer(card, order, shows, footer);
    refresh();
    if (shows.ticks) {
        cardRefreshers.push(refresh);
        card.refresh = refresh;
    }
    putRight(card, shows);
    return card;
}

// The header: the card key, what kind of order it is ("Pickup" where the
// server does not say), whether it is a rush, the order's number (marked
// where the part goes on from the one before), for an order for later when
// it is due and, on a line of its own, how late it came onto the board,
// and, for a ticket that holds a flagged line, its labels, flashing until
// the cook has had it.
function renderHeader(shows, parts) {
    const header = makeElement('div', parts.header);
    const left = makeElement('div', 'header-left', 'Tray');
    const number = makeElement('div', 'header-right', shows.orderNum == null ? '' : shownText(shows.orderNum));
    if (shows.key !== null) {
        left.prepend(makeElement('span', 'card-key', String(shows.key)));
    }
    if (shows.continued) {
        number.append(' ', makeElement('span', 'continued-mark', 'cont.'));
    }
    header.append(left, kindCell(shows.orderType));
    if (shows.rush) {
        header.append(makeElement('div', 'rush-word', 'RUSH'));
    }
    if (shows.due !== null) {
        header.append(makeElement('div', 'due-time', shows.due));
    }
    header.append(number);
    if (shows.lateRelease > 0) {
        header.classList.add('released-late');
        header.append(makeElement('div', 'late-release', 'RELEASED LATE ' + minutesSecondsText(shows.lateRelease)));
    }
    if (shows.flags.labels.length > 0) {
        header.insertBefore(makeElement('div', 'flag-banner', shows.flags.labels.join(' ')), header.children[1]);
    }
    return header;
}

// The header's centre cell: the kind of order, marked as one of the usual
// kinds where it is one.
function kindCell(orderType) {
    const cell = makeElement('div', 'header-center', orderType === null ? 'Pickup' : shownText(orderType));
    const name = orderType === null ? '' : orderType.trim().toLowerCase();
    const kind = ORDER_KINDS.find(([, names]) => names.includes(name));
    if (kind !== undefined) {
        cell.classList.add('kind-' + kind[0]);
    }
    return cell;
}

// The item area: the ticket's lines [from, to), and the marker that counts
// the lines of a part left out by its packing.
function renderLines(shows, parts) {
    const content = makeElement('div', parts.content);
    if (shows.status === 'Void') {
        content.appendChild(makeElement('div', 'x-overlay'));
    }
    const all = itemLines(shows.items);
    const count = ticketLineCount(all, shows.changes);
    const from = shows.from;
    const to = Math.min(shows.to, count);
    const lines = parts.lines ? content.appendChild(makeElement('div', parts.lines)) : content;
    const paced = shows.paced === '' ? [] : shows.paced.split('|');
    for (let i = from; i < to; i++) {
        const modifiers = [i === from ? shows.modFrom : 0, i === to - 1 && shows.modTo !== null ? shows.modTo : Infinity];
        renderTicketLine(all, shows.changes, shows.flags, i, shows.done[i - from] === '1', lines, parts.item, modifiers,
            paced[i - from] || '');
    }
    if (shows.cut !== null) {
        // A ticket's part holds the lines its packing measured to fit: its
        // marker, if it has one, counts the rest (of a line that goes on at
        // its modifiers, those), and nothing of it is cut once laid out.
        if (shows.cut > 0) {
            const hidden = shows.modTo !== null ? labelsOfLines(shows.flags, to - 1, count, shows.modTo)
                : to === from && shows.modFrom > 0 ? labelsOfLines(shows.flags, from, count, shows.modFrom)
                    : labelsOfLines(shows.flags, to, count);
            content.appendChild(makeElement('div', 'more-lines', hiddenText('+' + shows.cut + ' more', hidden)));
        }
    } else if (count - (to - from) > 0) {
        content.dataset.unbuilt = String(count - (to - from));
        content.unbuiltLabels = labelsOfLines(shows.flags, to, count);
    }
    return content;
}

// The footer: the status and, on the ticket's last part, the timer (with
// the clear look's late word, which only a new card puts in or takes out);
// on a part the ticket goes on from, a mark that it does. The clear look
// names the states in words: ready, and the selection or its refusal
// (shown by the card's classes, so that the selection moves without a new
// card); where they and the time do not fit one line beside the status,
// the status gives way, and the footer the packing measured as two lines
// (`footerWraps`) breaks before the late word.
function renderFooter(shows, parts) {
    const footer = makeElement('div', parts.footer);
    footer.append(makeElement('div', 'footer-left', statusLabel(shows.status)));
    if (shows.stationLook === 'clear') {
        if (isReady(shows.status)) {
            footer.append(makeElement('div', 'state-tag ready-tag', '\u2713 READY'));
        }
        footer.append(makeElement('div', 'state-tag pick-tag', '\u25b6 SELECTED'),
            makeElement('div', 'state-tag refused-tag', '\u2715 NOT READY'));
        if (shows.footerWraps) {
            footer.append(makeElement('div', 'footer-break'));
        }
    }
    if (!shows.last) {
        footer.append(makeElement('div', 'continues-mark', 'continues \u25b8'));
        return footer;
    }
    if (shows.lateWord) {
        footer.append(makeElement('div', 'late-word', 'LATE'));
    } else if (shows.warnWord) {
        footer.append(makeElement('div', 'warn-word', 'SOON'));
    }
    footer.append(makeElement('div', 'footer-right'));
    return footer;
}

// The card's refresher: shows the order's time and whether it is warned or
// late now (every part of a ticket is marked); false when the time takes
// another shape, or the late or warning word would come or go, which only
// a new drawing of the card shows.
function cardTimer(card, order, shows, footer) {
    const seconds = shows.last ? footer.lastElementChild : null;
    // Live: the full view writes its lines into the card after it is built.
    const waiting = card.getElementsByClassName('start-in');
    const starting = card.getElementsByClassName('start-now');
    let colour = null;
    return (startsLeft = true) => {
        if (!showPacing(waiting, starting, startsLeft)) {
            return false;
        }
        const elapsed = orderElapsedNow(order);
        const late = isLate(shows.status, elapsed, shows.lateAfter);
        const warned = isWarned(shows.status, elapsed, shows.warnAfter, shows.lateAfter);
        if ((shows.stationLook === 'clear' && shows.last && (late !== shows.lateWord || warned !== shows.warnWord)) ||
            (seconds !== null && !showTickingText(seconds, timerText(elapsed, shows.stationLook)))) {
            return false;
        }
        card.classList.toggle('late', late);
        card.classList.toggle('warn', warned);
        // The classic footer turns red at the threshold whatever the
        // status, a void one too, as it always has; amber while warned.
        if (shows.stationLook === 'classic' && seconds !== null) {
            const wanted = elapsed >= shows.lateAfter ? LATE_FOOTER_COLOUR : warned ? WARN_FOOTER_COLOUR
                : shows.status === 'Recalled' ? RECALLED_FOOTER_COLOUR : FOOTER_COLOUR;
            if (wanted !== colour) {
                colour = wanted;
                footer.style.backgroundColor = colour;
            }
        }
        return true;
    };
}

// The time left to each waiting line's start (`waiting`, its `start-in`
// marks), where `startsLeft`; false once one has started, or a START
// (`starting`) has had its time, which only a new drawing of the card
// shows.
function showPacing(waiting, starting, startsLeft) {
    const now = Date.now();
    for (const mark of starting) {
        if (mark.endsAt <= now) {
            return false;
        }
    }
    for (const mark of waiting) {
        if (mark.startAt <= now) {
            return false;
        }
        if (!startsLeft) {
            continue;
        }
        // New data in the text node that is there, not a new node, which
        // would repaint the whole board.
        const text = startInText(mark.startAt, now);
        if (mark.firstChild.data !== text) {
            mark.firstChild.data = text;
        }
    }
    return true;
}

const startInText = (start, now) => 'start in ' + timeLeftText(start - now);

// An order's time as its card shows it: whole seconds in the classic look,
// minutes and seconds in the clear one.
function timerText(elapsed, stationLook) {
    return stationLook === 'clear' ? minutesSecondsText(elapsed) : String(Math.floor(elapsed / 1000));
}

// The class of a selected card: `completed` once its order can be served
// ("Total" or "Paid"), `selected` for any other status, a void one included.
function selectionClass(status) {
    return isReady(status) ? 'completed' : 'selected';
}

// The lines of a ticket: the order's item lines (`lines`, of itemLines()),
// then, while its changes (changeMarks()) are marked, the lines that went
// away, so that the cook sees what not to make.
export function ticketLineCount(lines, changes) {
    return lines.length + (changes === null ? 0 : changes.removed.length);
}

// Every modifier of a line, [from, to).
const ALL_MODIFIERS = [0, Infinity];

// Writes line `i` of the ticket (ticketLineCount(): `lines`, then the
// lines its `changes` removed) into `target`, as renderItem() does, with
// its mark of a change and its labels (`flags`, of itemFlags()); `done`:
// whether the cook marked it done; `modifiers`: those it shows.
export function renderTicketLine(lines, changes, flags, i, done, target, itemClass, modifiers = ALL_MODIFIERS,
    pace = '') {
    if (i < lines.length) {
        renderItem(lines[i], target, itemClass, i, done, changes === null ? null : changes.marks[i], flags.lines[i],
            modifiers, pace);
    } else {
        renderItem(changes.removed[i - lines.length], target, itemClass, undefined, false, 'removed', null, modifiers);
    }
}


// Writes one line of itemLines() with its modifiers; with `itemClass`, the
// two go into an element of that class, so that they stay together. A line
// drawn on a card knows its place in itemLines() (`index`), where a tap
// finds it (a removed line has none: nothing is left to mark), and shows
// whether it is `done`, its `mark` of a change: 'added', 'removed', or
// { was } with the count it had, and its `flag` (highlight.js: the labels of
// the item and of each modifier, or null). Of a line taller than a column
// a part shows the modifiers [from, to) of `modifiers`; one that goes on
// from the part before marks its name so. A paced line (`pace`, of a card's
// description: "l" and its start, "s" and the end of its START) says when
// it starts, or that it has, until it is done.
export function renderItem(line, content, itemClass, index, done = false, mark = null, flag = null,
    [modifierFrom, modifierTo] = ALL_MODIFIERS, pace = '') {
    const target = itemClass ? content.appendChild(makeElement('div', itemClass)) : content;
    let className = done ? 'order-item-line done' : 'order-item-line';
    if (mark !== null) {
        className += typeof mark === 'string' ? ' ' + mark : ' changed';
    }
    if (done) {
        pace = '';
    }
    if (pace[0] === 'l') {
        className += ' later';
    }
    const text = target.appendChild(makeElement('div', className, line.count + ' ' + shownText(line.name)));
    flagWith(text, flag === null ? null : flag.line);
    if (mark !== null && typeof mark === 'object') {
        text.append(' ', makeElement('span', 'was-count', '(was ' + mark.was + ')'));
    }
    if (pace[0] === 'l') {
        const start = Number(pace.slice(1));
        text.append(' ');
        text.appendChild(makeElement('span', 'start-in', startInText(start, Date.now()))).startAt = start;
    } else if (pace[0] === 's') {
        text.append(' ');
        text.appendChild(makeElement('span', 'start-now', 'START')).endsAt = Number(pace.slice(1));
    }
    if (modifierFrom > 0) {
        text.append(' ', makeElement('span', 'continued-mark', 'cont.'));
    }
    // A plain property, not an attribute: a redraw in a flood of updates
    // writes one for every line.
    if (index !== undefined) {
        text.lineIndex = index;
    }
    const modifiers = lineModifiers(line);
    if (modifiers !== null) {
        const list = makeElement('ul', 'modifiers');
        for (let i = modifierFrom; i < Math.min(modifierTo, modifiers.length); i++) {
            flagWith(list.appendChild(makeElement('li', null, shownText(modifiers[i]))),
                flag === null ? null : flag.modifiers[i]);
        }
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
    return { content, unbuilt, unbuiltLabels: content.unbuiltLabels || [], lines };
}

// The first line that ends under the marker, with the marker in place;
// -1 when none does. Reads only.
function firstCutLine({ marker, lines }) {
    const limit = marker.getBoundingClientRect().top;
    return lines.findIndex(line => lineBottom(line) > limit);
}

function markCut({ content, unbuilt, unbuiltLabels, lines, marker, first }) {
    if (first < 0) {
        // Only the item area's bottom padding overflowed: every line shows.
        if (unbuilt === 0) {
            marker.remove();
            return;
        }
        first = lines.length;
    }
    const labels = [];
    for (const [line, modifiers] of lines.slice(first)) {
        for (const element of modifiers ? [line, modifiers] : [line]) {
            element.classList.add('cut-line');
            labels.push(...[...element.getElementsByClassName('highlight-label')].map(label => label.textContent));
        }
    }
    marker.textContent = hiddenText('+' + (lines.length - first + unbuilt) + ' more', labels.concat(unbuiltLabels));
}
