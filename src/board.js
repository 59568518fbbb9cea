// The board: as many cards of the active orders as the page has room for,
// the recalled card, the full view or the all-day counts in the board's
// place when one is open, the counts pinned beside it, and the count of
// orders waiting beyond the cards. Always rebuilt whole from the display
// state by render(), never patched.

import { allDayOpen, followFullView, heldItem, orders, recalledOrder, setAllDayOpen } from './display-state.js';
import { RECALLED_CARD, dropCardRefreshers, renderOrder, scheduleCutMarks } from './cards.js';
import { renderFullView } from './full-view.js';
import { PINNED_WIDTH, boardGrid, pinnedPanelFits } from './board-grid.js';
import { renderAllDay, renderHeldNote } from './all-day-panel.js';
import { holdsItem } from './all-day.js';
import { isLineDone } from './done-lines.js';
import { allDayPinned } from './station-config.js';

// How many cards the board shows: four on the 1024×768 page it was drawn
// for, more on a larger or differently shaped one (fitBoard).
export let boardCards = 4;
// Whether the all-day counts stand beside the board: the station pins them,
// and the page is wide enough.
export let allDayBesideBoard = false;

// Sets the board's columns and rows for the page's size now and redraws it,
// since the cards' cuts and the full view's pages follow their size; the
// orders, the selection and the timers stay as they are.
export function fitBoard() {
    allDayBesideBoard = allDayPinned && pinnedPanelFits(innerWidth);
    if (allDayBesideBoard) {
        // Counts opened in the board's place now stand beside it.
        setAllDayOpen(false);
    }
    document.body.classList.toggle('all-day-pinned', allDayBesideBoard);
    const grid = boardGrid(allDayBesideBoard ? innerWidth - PINNED_WIDTH : innerWidth, innerHeight);
    const board = document.getElementById('ordersContainer');
    board.style.setProperty('--columns', String(grid.columns));
    board.style.setProperty('--rows', String(grid.rows));
    boardCards = grid.cards;
    render();
}

export function render() {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    dropCardRefreshers();
    board.replaceChildren();
    recalledBox.replaceChildren();
    followFullView();

    const shown = orders.slice(0, boardCards);
    shown.forEach((order, position) => {
        const card = board.appendChild(renderOrder(order, position));
        if (heldItem !== null && holdsItem(order, heldItem, isLineDone)) {
            card.classList.add('holds-item');
        }
    });

    recalledBox.style.display = recalledOrder ? 'block' : 'none';
    if (recalledOrder) {
        recalledBox.appendChild(renderOrder(recalledOrder, undefined, RECALLED_CARD));
    }
    scheduleCutMarks();
    renderFullView();
    renderAllDay(allDayBesideBoard);
    // The counts open in the board's place hide it, as the full view does.
    if (allDayOpen && !allDayBesideBoard) {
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
