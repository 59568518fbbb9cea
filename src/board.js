// The board: as many cards of the active orders as the page has room for,
// the recalled card, the full view in the board's place when one is open,
// and the count of orders waiting beyond the cards. Always rebuilt whole
// from the display state by render(), never patched.

import { followFullView, orders, recalledOrder } from './display-state.js';
import { RECALLED_CARD, dropCardRefreshers, renderOrder, scheduleCutMarks } from './cards.js';
import { renderFullView } from './full-view.js';
import { boardGrid } from './board-grid.js';

// How many cards the board shows: four on the 1024×768 page it was drawn
// for, more on a larger or differently shaped one (fitBoard).
export let boardCards = 4;

// Sets the board's columns and rows for the page's size now and redraws it,
// since the cards' cuts and the full view's pages follow their size; the
// orders, the selection and the timers stay as they are.
export function fitBoard() {
    const grid = boardGrid(innerWidth, innerHeight);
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
    shown.forEach((order, position) => board.appendChild(renderOrder(order, position)));

    recalledBox.style.display = recalledOrder ? 'block' : 'none';
    if (recalledOrder) {
        recalledBox.appendChild(renderOrder(recalledOrder, undefined, RECALLED_CARD));
    }
    scheduleCutMarks();
    renderFullView();

    const hidden = orders.length - shown.length;
    const pendingBox = document.getElementById('pendingBox');
    if (hidden > 0) {
        pendingBox.style.display = 'block';
        document.getElementById('pendingCount').textContent = String(hidden);
    } else {
        pendingBox.style.display = 'none';
    }
}
