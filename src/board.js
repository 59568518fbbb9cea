// The board: up to four cards of the active orders, the recalled card, the
// full view in the board's place when one is open, and the count of orders
// waiting beyond the cards. Always rebuilt whole from the display state by
// render(), never patched.

import { followFullView, orders, recalledOrder } from './display-state.js';
import { RECALLED_CARD, dropCardRefreshers, renderOrder, scheduleCutMarks } from './cards.js';
import { renderFullView } from './full-view.js';

export const MAX_CARDS = 4;

export function render() {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    dropCardRefreshers();
    board.replaceChildren();
    recalledBox.replaceChildren();
    followFullView();

    const shown = orders.slice(0, MAX_CARDS);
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
