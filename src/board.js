// The board: as many cards of the active orders as the page has room for,
// the recalled card, the full view, the all-day counts or the served list
// in the board's place when one is open, the counts pinned beside it, and the count of
// orders waiting beyond the cards. Always rebuilt whole from the display
// state by render(), which only reads it, never patched.

import { allDayBesideBoard, allDayOpen, boardCards, heldItem, orders, recalledOrder, recentOpen } from './display-state.js';
import { RECALLED_CARD, dropCardRefreshers, renderOrder, scheduleCutMarks } from './cards.js';
import { renderFullView } from './full-view.js';
import { PINNED_WIDTH, boardGrid, pinnedPanelFits } from './board-grid.js';
import { renderAllDay, renderHeldNote } from './all-day-panel.js';
import { renderRecentServed } from './recent-served.js';
import { holdsItem } from './all-day.js';
import { isLineDone } from './done-lines.js';
import { allDayPinned } from './station-config.js';

// Sets the board's columns and rows for the page's size now, with the
// pinned counts beside it when the station pins them and the page is wide
// enough, and returns that layout ({ cards, allDayBeside }) for the display
// state. The caller redraws.
export function layOutBoard() {
    const allDayBeside = allDayPinned && pinnedPanelFits(innerWidth);
    document.body.classList.toggle('all-day-pinned', allDayBeside);
    const grid = boardGrid(allDayBeside ? innerWidth - PINNED_WIDTH : innerWidth, innerHeight);
    const board = document.getElementById('ordersContainer');
    board.style.setProperty('--columns', String(grid.columns));
    board.style.setProperty('--rows', String(grid.rows));
    return { cards: grid.cards, allDayBeside };
}

// What the server sends is drawn once before the next frame, however many
// messages come before it: in a rush the page keeps up with the link at one
// redraw a frame, where a redraw per message would fall behind it. An
// operator's action redraws at once, which serves for both.
let redrawPending = false;

export function redrawSoon() {
    if (redrawPending) {
        return;
    }
    redrawPending = true;
    requestAnimationFrame(() => {
        if (redrawPending) {
            render();
        }
    });
}

export function render() {
    redrawPending = false;
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    dropCardRefreshers();
    board.replaceChildren();
    recalledBox.replaceChildren();

    const shown = orders.slice(0, boardCards);
    shown.forEach((order, position) => {
        const card = board.appendChild(renderOrder(order, { position }));
        if (heldItem !== null && holdsItem(order, heldItem, isLineDone)) {
            card.classList.add('holds-item');
        }
    });

    recalledBox.style.display = recalledOrder ? 'block' : 'none';
    if (recalledOrder) {
        recalledBox.appendChild(renderOrder(recalledOrder, { parts: RECALLED_CARD }));
    }
    scheduleCutMarks();
    renderFullView();
    renderAllDay(allDayBesideBoard);
    renderRecentServed();
    // The counts open in the board's place hide it, as the full view and the
    // served list do.
    if ((allDayOpen && !allDayBesideBoard) || recentOpen) {
        board.style.display = 'none';
    }
    renderHeldNote(boardCards);

    const hidden = orders.length - shown.length;
    const pendingBox = document.getElementById('pendingBox');
    if (hidden > 0) {
        pendingBox.style.display = 'block';
        document.getElementById('pendingCount').textContent = String(hidden);
    } else {
        pendingBox.style.display = 'none';
    }
}
