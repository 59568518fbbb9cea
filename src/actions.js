// The operator's actions, whichever button, key or tap asks for them: Serve,
// Next and its reverse, a card's own key, the full view, and Recall. Each
// changes the display state through its own functions and redraws.

import {
    closeFullView as closeFullViewState, endRecall, fullView, openFullView, orders, recalledOrder,
    ordersHistory, recallLastServed, selectedIndex, selectedOrder, selectOrder, serveSelected, turnFullViewPage,
} from './display-state.js';
import { recordServiceTime } from './figures.js';
import { isServable } from './records.js';
import { addServe } from './serve-notices.js';
import { openLinkNow } from './link.js';
import { boardCards, render } from './board.js';
import { playRefusal } from './sounds.js';

const REFUSAL_FLASH_MS = 1800;

export function serveSelectedOrder() {
    const order = selectedOrder();
    if (!order) {
        return;
    }
    if (!isServable(order)) {
        refuseServe();
        return;
    }
    serveSelected();
    recordServiceTime(order.status === 'Void' ? undefined : order.elapsed);
    render();
    sendServeNotice(order);
}

// The server is told of a serve on the link if it is open; it is kept until
// the server is seen to have it in any case.
export function sendServeNotice(order) {
    addServe(order, openLinkNow());
}

// The refusal sound from its start and a flash of the selected card (the
// full view's, when it is shown); an order without a card on screen is
// refused silently.
function refuseServe() {
    const card = fullView ? document.querySelector('#fullOrder .order-card')
        : document.getElementById('ordersContainer').getElementsByClassName('order-card')[selectedIndex];
    if (!card) {
        return;
    }
    playRefusal();
    card.classList.add('flash-border');
    setTimeout(() => card.classList.remove('flash-border'), REFUSAL_FLASH_MS);
}

export function selectNextOrder() {
    if (recalledOrder || orders.length === 0) {
        return;
    }
    select((selectedIndex + 1) % orders.length);
}

export function selectPreviousOrder() {
    if (recalledOrder || orders.length === 0) {
        return;
    }
    select((selectedIndex - 1 + orders.length) % orders.length);
}

// Selects the order on the board's card at `position` (from 0).
export function selectCard(position) {
    if (recalledOrder || position >= Math.min(orders.length, boardCards)) {
        return;
    }
    select(position);
}

function select(index) {
    selectOrder(index);
    render();
}

// Opens the full view of the selected order; pressed again, shows its next
// page, and closes it after the last.
export function expandSelectedOrder() {
    if (fullView) {
        if (turnFullViewPage()) {
            render();
        } else {
            closeFullView();
        }
        return;
    }
    if (recalledOrder || !selectedOrder()) {
        return;
    }
    openFullView();
    render();
}

export function closeFullView() {
    closeFullViewState();
    render();
}

// Shows the last served order again, or closes the recall shown.
export function toggleRecall() {
    if (recalledOrder) {
        // The time recorded is the one the order had when it was recalled.
        recordServiceTime(recalledOrder.elapsed);
        endRecall();
        render();
        return;
    }
    console.log('ordersHistory:', ordersHistory);
    recallLastServed();
    render();
}
