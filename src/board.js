// The board: as many cards of the active orders as the page has room for,
// in a grid or flowing in columns; the recalled card; the full view, the
// all-day counts, the served list or the orders for later in the board's
// place when one is open;
// the counts pinned beside it; and the count of orders waiting beyond the
// cards. Always redrawn whole from the display state by render(), which
// only reads it (what only the drawing can tell goes to layout-facts.js); a
// card that would show what it shows stays on screen as it is
// (kept-cards.js).

import {
    allDayBesideBoard, allDayOpen, flowColumnCount, followsSelection, fullView, gridCapacity, heldItem, orders, recalledOrder,
    recentOpen, selectedIndex, upcomingOpen, endDrawnFlashes, flashesDrawn,
} from './display-state.js';
import { dropCardRefreshers, renderOrder, settleCards } from './cards.js';
import { cardShows } from './card-shows.js';
import { cardsOnScreen, drawCard, placeChildren } from './kept-cards.js';
import { renderFullView } from './full-view.js';
import { boardGrid, pinnedPanelFits } from './board-grid.js';
import { renderAllDay, renderHeldNote } from './all-day-panel.js';
import { renderRecentServed } from './recent-served.js';
import { renderUpcoming } from './upcoming-list.js';
import { holdsItem } from './all-day.js';
import { isLineDone } from './done-lines.js';
import { allDayPinned, layout, look } from './station-config.js';
import { flowColumns } from './flow-pack.js';
import { renderFlowBoard } from './flow-board.js';
import { styleSizes } from './style-sizes.js';
import { updateSpeedStrip } from './footer.js';
import { showText } from './elements.js';
import { boardStart, drawnForKey, recordLayoutFacts, shownTickets } from './layout-facts.js';

// The recalled card's margin in the strip of the pinned counts.
const STRIP_MARGIN = 10;
// Between the foot of the flow board's last ticket and what stands under it.
const FOOT_GAP = 8;

// Lays the board out for the page's size now: the grid's columns and rows,
// or the flow board's columns, with the pinned counts beside it when the
// station pins them and the page is wide enough. Returns that layout
// ({ gridCapacity, flowColumns, followsSelection, allDayBeside }) for the
// display state; the caller redraws.
// Only the fixed window's grid, the board the display was first made for,
// lets the selection stand on an order beyond its cards (Serve then takes
// it unseen); every other board shows the page that holds the selection.
export function layOutBoard() {
    document.body.classList.toggle('look-clear', look === 'clear');
    const allDayBeside = allDayPinned && pinnedPanelFits(innerWidth);
    document.body.classList.toggle('all-day-pinned', allDayBeside);
    // The fixed window's page, or one filled to another size.
    const filled = innerWidth !== 1024 || innerHeight !== 768;
    document.body.classList.toggle('filled', filled);
    const { boardPadding, pinnedWidth } = styleSizes();
    const width = allDayBeside ? innerWidth - pinnedWidth : innerWidth;
    const board = document.getElementById('ordersContainer');
    board.classList.toggle('flow', layout === 'flow');
    const followsSelection = filled || layout === 'flow';
    if (layout === 'flow') {
        // How many tickets it holds, the flow board's drawing tells.
        return { gridCapacity: 0, allDayBeside, followsSelection, flowColumns: flowColumns(width - 2 * boardPadding) };
    }
    const grid = boardGrid(width, innerHeight);
    board.style.setProperty('--columns', String(grid.columns));
    board.style.setProperty('--rows', String(grid.rows));
    return { gridCapacity: grid.cards, allDayBeside, followsSelection, flowColumns: 0 };
}

// The orders that have a card or ticket on the board, as last drawn: the
// first one's position and how many.
export function boardRange() {
    const count = flowColumnCount === 0 ? gridCapacity : shownTickets;
    return { start: boardStart, count: Math.max(0, Math.min(orders.length - boardStart, count)) };
}

// Set when a redraw failed: the next one keeps none of the cards on screen,
// since what failed may have left any of them half drawn.
let drawAnew = false;

// Every event that changes what shows (a server message, a key, a tap, the
// tick) ends in this one redraw, in its own task, before the frame that
// paints it. It can fail only on a fault of the page's own: the error is
// reported as uncaught (on the console) and the board stays as far as it
// was drawn, until the next redraw draws it whole. The caller's own steps
// stand either way, and a serve's are all done before it redraws.
export function render() {
    endDrawnFlashes();
    try {
        drawBoard();
    } catch (error) {
        drawAnew = true;
        reportError(error);
    }
    flashesDrawn();
}

function drawBoard() {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    if (drawAnew) {
        drawAnew = false;
        board.replaceChildren();
    }
    dropCardRefreshers();
    updateSpeedStrip();
    recalledBox.replaceChildren();
    // The full view, the counts or a list in the board's place hide it.
    const hidden = fullView !== null || (allDayOpen && !allDayBesideBoard) || recentOpen || upcomingOpen;
    board.style.display = hidden ? 'none' : '';
    // The board keeps the cards that show as they did (kept-cards.js); the
    // flow board, hidden, is not packed and keeps none.
    if (hidden && flowColumnCount > 0) {
        board.replaceChildren();
    }

    recalledBox.style.display = recalledOrder ? 'block' : 'none';
    const recalledCard = recalledOrder
        ? recalledBox.appendChild(renderOrder(recalledOrder, cardShows(recalledOrder, { kind: 'recalled' }))) : null;
    // Pinned counts keep the recalled card beside the board, under them.
    const panelBottom = allDayBesideBoard && recalledCard ? placeUnderPinnedCounts(recalledCard) : null;

    const holds = order => heldItem !== null && holdsItem(order, heldItem, isLineDone);
    let start = null;
    let tickets = null;
    if (flowColumnCount === 0) {
        const onScreen = cardsOnScreen([board]);
        const drawnFor = drawnForKey(innerWidth, innerHeight, gridCapacity, document.body.className);
        // The page of cards that holds the selection, where the board follows it.
        start = followsSelection && selectedIndex > 0 ? selectedIndex - selectedIndex % gridCapacity : 0;
        placeChildren(board, orders.slice(start, start + gridCapacity).map((order, i) => drawCard(onScreen, order,
            cardShows(order, { position: start + i, holds: holds(order), layout: drawnFor }))));
    } else if (!hidden) {
        // The note's size counts in the room it takes; its figures follow.
        renderHeldNote(boardRange());
        ({ start, started: tickets } = renderFlowBoard(board, flowColumnCount,
            (lastColumn, pending) => flowFootRoom(lastColumn, pending, panelBottom === null ? recalledCard : null), holds,
            followsSelection ? selectedIndex : -1));
    }
    const full = renderFullView();
    renderAllDay(allDayBesideBoard, panelBottom);
    renderRecentServed();
    renderUpcoming();
    // The one place the drawing writes what only it can tell.
    recordLayoutFacts({ start, tickets, pages: full === null ? null : full.pages });
    const shown = boardRange();
    renderHeldNote(shown);

    // The orders waiting beyond the page shown; on a later page the box
    // stays to say which page it is.
    const waiting = orders.length - shown.start - shown.count;
    const offBoard = orders.length - shown.count > 0;
    const pendingBox = document.getElementById('pendingBox');
    if (offBoard) {
        pendingBox.style.display = 'block';
        showText(document.getElementById('pendingCount'), String(waiting));
    } else {
        pendingBox.style.display = 'none';
    }
    // Which of the orders the board shows, where it follows the selection.
    showText(document.getElementById('boardPage'), followsSelection && offBoard && shown.count > 0
        ? shown.start + 1 + '\u2013' + (shown.start + shown.count) + ' of ' + orders.length : '');
    // Last, once everything is written: what only the laid-out cards tell.
    // (A flow ticket's parts hold what their packing measured to fit; only
    // a line taller than its column is cut once laid out.)
    const cards = [...board.getElementsByClassName('order-card')];
    const cutOnScreen = card => flowColumnCount === 0 || card.classList.contains('tall-line');
    settleCards([...cards.filter(cutOnScreen), ...recalledBox.children],
        [...cards.filter(card => !cutOnScreen(card)), ...(full === null ? [] : [full.card])]);
}

// The recalled card in the strip of the pinned counts, above the note and
// the pending box there; returns where the counts' panel now ends, in CSS
// pixels from the page's foot.
function placeUnderPinnedCounts(card) {
    const { pinnedWidth, recalledAboveNotes } = styleSizes();
    card.style.right = STRIP_MARGIN + 'px';
    card.style.bottom = recalledAboveNotes + 'px';
    card.style.width = pinnedWidth - 2 * STRIP_MARGIN + 'px';
    return recalledAboveNotes + card.getBoundingClientRect().height + STRIP_MARGIN;
}

// Where the pending box stands (its place is fixed, its width follows its
// count), read once for the page's size: reading it lays the page out.
let pendingPlace = { size: '', left: 0, top: 0 };

function pendingBoxPlace() {
    const size = drawnForKey(innerWidth, innerHeight);
    if (pendingPlace.size !== size) {
        const box = document.getElementById('pendingBox');
        const display = box.style.display;
        box.style.display = 'block';
        const r = box.getBoundingClientRect();
        box.style.display = display;
        pendingPlace = { size, left: r.left, top: r.top };
    }
    return pendingPlace;
}

// What the foot of the flow board's last column keeps free, in pixels: the
// room of the notes over the board there (the pending box when `pending`,
// the note of a marked item) and of the recalled card, which is placed
// there, so that nothing covers a ticket.
function flowFootRoom(column, pending, recalledCard) {
    let foot = column.bottom;
    const boxes = [pending ? pendingBoxPlace() : null];
    const note = document.getElementById('heldNote');
    if (note.style.display !== 'none') {
        boxes.push(note.getBoundingClientRect());
    }
    for (const box of boxes) {
        if (box !== null && box.left < column.right && box.top < foot) {
            foot = box.top - FOOT_GAP;
        }
    }
    if (recalledCard !== null) {
        recalledCard.style.left = column.left + 'px';
        recalledCard.style.width = column.width + 'px';
        recalledCard.style.right = 'auto';
        recalledCard.style.bottom = 'auto';
        foot -= recalledCard.getBoundingClientRect().height;
        recalledCard.style.top = foot + 'px';
        foot -= FOOT_GAP;
    }
    return Math.max(0, column.bottom - foot);
}
