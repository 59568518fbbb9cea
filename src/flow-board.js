// The flow board: the active orders as tickets as tall as their lines, in
// columns, as flow-pack.js packs them; the heights it packs by, measured
// off screen and kept per items object, column width and look; and the room at
// the foot of the last column that the recalled card and the notes over
// the board take, so that nothing covers a ticket.

import { orders } from './display-state.js';
import { renderOrder, ticketLineCount } from './cards.js';
import { cardShows } from './card-shows.js';
import { changeMarks } from './changed-lines.js';
import { cardsOnScreen, drawCard, placeChildren } from './kept-cards.js';
import { makeElement } from './elements.js';
import { itemLines } from './items.js';
import { CARD_KEYS } from './station-config.js';
import { packTickets } from './flow-pack.js';
import { drawnForKey } from './layout-facts.js';
import { footerWraps, measureFooterPieces } from './footer-fit.js';
import { styleSizes } from './style-sizes.js';

// Tickets measured in one layout, when the packing asks for one not yet
// measured, and those after it that have no heights either: a first
// drawing of a busy board lays out a few batches, an update of a ticket
// that one alone.
const MEASURE_BATCH = 12;
// Lines measured of one ticket at most, far more than four columns show:
// the rest count as cut.
const MAX_MEASURED_LINES = 200;

// What tickets are measured for: the columns' width and the body's classes
// (a look or a layout may size the lines differently).
const sizingNow = width => width + ' ' + document.body.className;

// The heights of a ticket's frame at a sizing: its header with the
// card's border and the item area's padding (`header`), its footer (of one
// line, and of two: `wrapped`), and a cut ticket's "+N more".
let frame = { sizing: '', header: 0, footer: 0, wrapped: 0, marker: 0 };
// Per items object: { sizing, changes, lines }, the heights of its ticket's
// lines (item lines, then removed ones) at that sizing, for those marks.
const measuredLines = new WeakMap();
// The columns' inner size and the last one's box, read once for the page's
// size and layout: reading them lays the page out, which a redraw otherwise
// leaves to the next frame.
let columnGeometry = { key: '', width: 0, height: 0, last: null };

// A ticket's card as the board draws it, holding its first `count` lines,
// for measuring only: never shown, its seconds never refreshed. Its header
// has a card key, which makes a header a little taller than one without:
// a ticket without a key is measured a few pixels tall, never short.
function measuringCard(order, count, cut = null) {
    return renderOrder(order, cardShows(order, { to: count, cut, key: 0, ticks: false }));
}

// The heights of each line of `content` (a line with its modifiers), from
// where one begins to where the next does (`lines`); and of a line with
// modifiers, its rows (`rows`: its name's, then each modifier's, so that a
// line taller than a column can go on at them).
function lineHeights(content) {
    const items = [...content.getElementsByClassName('order-item-line')];
    const starts = items.map(line => line.getBoundingClientRect().top - parseFloat(getComputedStyle(line).marginTop));
    const box = content.getBoundingClientRect();
    const end = box.bottom - parseFloat(getComputedStyle(content).paddingBottom);
    const ends = starts.map((top, i) => (i + 1 < starts.length ? starts[i + 1] : end));
    const rows = items.map((line, i) => {
        const list = line.nextElementSibling;
        if (list === null || !list.classList.contains('modifiers') || list.children.length === 0) {
            return null;
        }
        const tops = [starts[i], ...[...list.children].map(modifier => modifier.getBoundingClientRect().top), ends[i]];
        return tops.slice(1).map((top, j) => top - tops[j]);
    });
    return { lines: ends.map((bottom, i) => bottom - starts[i]), rows };
}

function measureFrame(host, sizing) {
    const card = host.appendChild(measuringCard({ items: {} }, 0, 1));
    const marker = card.getElementsByClassName('more-lines')[0];
    const footer = card.children[2].getBoundingClientRect().height;
    const markerHeight = marker.getBoundingClientRect().height;
    const empty = card.getBoundingClientRect().height - markerHeight;
    const headerBox = card.children[0].getBoundingClientRect().height;
    card.remove();
    frame = {
        sizing, header: empty - footer, headerBox, footer, wrapped: measureFooterPieces(host), marker: markerHeight,
    };
}

// Measures ticket `first` of `orders`, which has no heights at `sizing`,
// and the tickets after it that have none either, a batch of them in one
// layout.
function measureTickets(host, first, sizing, most = MEASURE_BATCH) {
    const batch = [];
    for (let i = first; i < orders.length && batch.length < most && ticketSizes(orders[i], sizing) === null; i++) {
        const order = orders[i];
        const lines = itemLines(order.items);
        const changes = changeMarks(order);
        const count = Math.min(ticketLineCount(lines, changes), MAX_MEASURED_LINES);
        batch.push({ order, changes, card: host.appendChild(measuringCard(order, count)) });
    }
    for (const { order, changes, card } of batch) {
        measuredLines.set(order.items, {
            sizing, changes, header: card.children[0].getBoundingClientRect().height, ...lineHeights(card.children[1]),
        });
    }
    for (const { card } of batch) {
        card.remove();
    }
}

// A ticket's heights for the packing, or null while they are not measured.
function ticketSizes(order, sizing) {
    const known = order.items !== null && typeof order.items === 'object' ? measuredLines.get(order.items) : null;
    if (!known || known.sizing !== sizing || known.changes !== changeMarks(order)) {
        if (order.items === null || typeof order.items !== 'object') {
            return { header: frame.header, footer: frame.footer, lines: [] };
        }
        return null;
    }
    const all = ticketLineCount(itemLines(order.items), known.changes);
    // Lines beyond those measured never fit: they are counted as cut.
    const lines = all > known.lines.length ? known.lines.concat(new Array(all - known.lines.length).fill(Infinity))
        : known.lines;
    // A header taller than an empty ticket's (a late release's line) takes
    // its room too.
    const header = frame.header + Math.max(0, known.header - frame.headerBox);
    return { header, footer: frame.footer, lines, rows: known.rows };
}

// Draws the flow board into `board`: `columns` columns, the last one
// shorter at its foot by what `footRoom(lastColumn, pending)` keeps there
// (`lastColumn`: its box; `pending`: whether orders wait beyond the board,
// which shows their count). Each part of a ticket is a card of its own,
// its header marked where `holds(order)` (the order holds the item marked
// on the all-day counts); a part that shows what it showed stays on screen
// as it is (kept-cards.js). The board shows the page of tickets that holds
// the order at `follow` (-1: the first page), pages counted from the first
// order as each would be packed. Returns { start, started }: the first
// order on the board, and how many tickets start on it; the others wait
// beyond it.
export function renderFlowBoard(board, columns, footRoom, holds, follow) {
    const columnBoxes = [...board.children].filter(child => child.classList.contains('flow-column'));
    if (columnBoxes.length !== columns || board.children.length !== columns) {
        board.replaceChildren();
        columnBoxes.length = 0;
        for (let i = 0; i < columns; i++) {
            columnBoxes.push(board.appendChild(makeElement('div', 'flow-column')));
        }
    }
    const key = drawnForKey(innerWidth, innerHeight, columns, document.body.className);
    if (columnGeometry.key !== key) {
        const column = columnBoxes[columns - 1];
        const box = column.getBoundingClientRect();
        columnGeometry = { key, width: column.clientWidth, height: column.clientHeight,
            last: { left: box.left, right: box.right, top: box.top, bottom: box.bottom, width: box.width } };
    }
    const { width, height, last: lastColumn } = columnGeometry;
    // Made when something is to be measured: most redraws measure nothing.
    let box = null;
    const measure = () => box || (box = measuringBox(width));
    const sizing = sizingNow(width);
    if (frame.sizing !== sizing) {
        measureFrame(measure(), sizing);
    }
    // The room kept at the foot, whether orders wait or not, asked once each
    // (asking places the recalled card there and reads its size): the last
    // asked is the one that stays placed.
    const rooms = new Map();
    let placedFor = null;
    const footRoomFor = pending => {
        if (!rooms.has(pending)) {
            rooms.set(pending, footRoom(lastColumn, pending));
            placedFor = pending;
        }
        return rooms.get(pending);
    };
    // Whose footers take two lines, worked out once per ticket in a redraw
    // that packs a page twice, or every page up to the selection's.
    const wraps = new Map();
    const wrapsAt = position => {
        if (!wraps.has(position)) {
            wraps.set(position, footerWraps(orders[position], position));
        }
        return wraps.get(position);
    };
    // A page packed as if none waited; if some do (before it or after), the
    // count they show may take room too.
    const packPage = start => {
        let pending = start > 0;
        let packed = pack(measure, sizing, height, columns, footRoomFor(pending), start, wrapsAt);
        if (!pending && packed.started < orders.length - start) {
            pending = true;
            packed = pack(measure, sizing, height, columns, footRoomFor(pending), start, wrapsAt);
        }
        return { packed, pending };
    };
    let start = 0;
    let page = packPage(start);
    // A ticket cut at the foot of a page starts the next one: the selection
    // on it turns to that page, where it stands whole (or from its top).
    while (follow >= start + page.packed.next && page.packed.next > 0 && start + page.packed.next < orders.length) {
        start += page.packed.next;
        page = packPage(start);
    }
    const { packed } = page;
    if (placedFor !== page.pending) {
        footRoom(lastColumn, page.pending);
    }
    if (box !== null) {
        box.remove();
    }
    measureAheadOf(start + packed.next, width, sizing);

    const shown = cardsOnScreen(columnBoxes);
    const wanted = columnBoxes.map(() => []);
    for (const part of packed.parts) {
        const position = start + part.ticket;
        const order = orders[position];
        wanted[part.column].push(drawCard(shown, order, cardShows(order, {
            position, from: part.from, to: part.to, modFrom: part.modFrom, modTo: part.modTo, cut: part.cut,
            last: part.last, continued: part.continued,
            key: part.ticket < CARD_KEYS ? part.ticket + 1 : null, holds: holds(order), layout: key, tall: part.tall,
            wraps: wrapsAt(position)[part.last ? 'last' : 'goesOn'],
        })));
    }
    columnBoxes.forEach((column, i) => placeChildren(column, wanted[i]));
    return { start, started: packed.started };
}

// Where tickets are measured, `width` wide: out of the board, since a box
// added to it would have the engine lay out every column again.
function measuringBox(width) {
    const measure = document.body.appendChild(makeElement('div', 'flow-measure'));
    measure.style.width = width + 'px';
    return measure;
}

// Tickets measured ahead of a key that turns the page, from the first one
// beyond the board: as many as the next pages of a busy board hold.
const MEASURED_AHEAD = 24;
// A batch measured ahead is laid out in one task: a key that comes while
// it is laid out waits for it, so it is small.
const AHEAD_BATCH = 4;
let ahead = null;          // { first, width, sizing }: what the last redraw asked for
let aheadTask = null;      // the timer of the next batch
let aheadFrame = false;    // a frame callback waits to start the batches

// Once the redraw's frame is painted, the tickets after the board's (from
// `first`) that have no heights at `sizing` are measured, a few in each
// task, so that the key that turns to them lays out only the cards it
// shows. A later redraw's ask replaces what is left of an earlier one.
function measureAheadOf(first, width, sizing) {
    ahead = { first, width, sizing };
    if (aheadTask === null && !aheadFrame) {
        aheadFrame = true;
        requestAnimationFrame(() => {
            aheadFrame = false;
            aheadTask = setTimeout(measureAhead, 0);
        });
    }
}

function measureAhead() {
    aheadTask = null;
    const { first, width, sizing } = ahead;
    const end = Math.min(orders.length, first + MEASURED_AHEAD);
    let next = first;
    while (next < end && ticketSizes(orders[next], sizing) !== null) {
        next++;
    }
    if (next >= end || sizing !== sizingNow(width)) {
        return;
    }
    const measure = measuringBox(width);
    measureTickets(measure, next, sizing, AHEAD_BATCH);
    measure.remove();
    aheadTask = setTimeout(measureAhead, 0);
}

// The packing of the orders now from the one at `start`, measuring the
// tickets it asks for that have no heights yet in `measure()`'s box, their
// footers as `wrapsAt(position)` has them (footerWraps()).
function pack(measure, sizing, height, columns, footRoom, start, wrapsAt) {
    const rooms = Array.from({ length: columns }, (_, i) => (i === columns - 1 ? height - footRoom : height));
    for (;;) {
        let missing = -1;
        const packed = packTickets(rooms, i => {
            if (start + i >= orders.length) {
                return null;
            }
            const sizes = ticketSizes(orders[start + i], sizing);
            if (sizes === null) {
                missing = start + i;
                return null;
            }
            const wraps = wrapsAt(start + i);
            return { ...sizes, footer: wraps.last ? frame.wrapped : frame.footer,
                goesOn: wraps.goesOn ? frame.wrapped : frame.footer };
        }, styleSizes().ticketGap, frame.marker);
        if (missing < 0) {
            return packed;
        }
        measureTickets(measure(), missing, sizing);
    }
}
