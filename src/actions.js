// The operator's actions, whichever button, key or tap asks for them: Serve,
// Next and its reverse, a card's own key, the full view, and Recall. Each
// changes the display state through its own functions and redraws.

import {
    allDayOpen, closeFullView as closeFullViewState, endRecall, fullView, heldItem, holdItem, openFullView, orders,
    recalledOrder, ordersHistory, recallLastServed, selectedIndex, selectedOrder, selectOrder, serveSelected,
    setAllDayOpen, turnFullViewPage,
} from './display-state.js';
import { recordServiceTime } from './figures.js';
import { isServable } from './records.js';
import { addServe } from './serve-notices.js';
import { openLinkNow } from './link.js';
import { allDayBesideBoard, boardCards, render } from './board.js';
import { playRefusal } from './sounds.js';
import { itemLines } from './items.js';
import { pruneDoneLines, toggleLineDone } from './done-lines.js';
import { openCounts } from './all-day-panel.js';

const REFUSAL_FLASH_MS = 1800;
// The board marks the orders that hold an item for this long.
const HELD_ITEM_MS = 30000;
let heldTimer = null;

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
    pruneDoneLines(orders);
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
    setAllDayOpen(false);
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

// Marks the line at `lineIndex` of itemLines() of the order at `index` done,
// or not done when it is.
export function toggleDoneLine(index, lineIndex) {
    const order = orders[index];
    const line = order && itemLines(order.items)[lineIndex];
    if (!line) {
        return;
    }
    toggleLineDone(order, line);
    render();
}

// Opens the all-day counts in the board's place, or closes them; pinned
// beside the board, they stay. Either way the board's marks of an item end.
export function toggleAllDay() {
    releaseHeldItem();
    if (!allDayBesideBoard) {
        if (!allDayOpen) {
            closeFullViewState();
        }
        setAllDayOpen(!allDayOpen);
    }
    render();
}

// Escape: closes the counts opened in the board's place, and ends the
// board's marks of an item. True when there was either to end.
export function closeAllDay() {
    if (!allDayOpen && heldItem === null) {
        return false;
    }
    releaseHeldItem();
    setAllDayOpen(false);
    render();
    return true;
}

// Shows the board with every card whose order holds `name` marked, for
// half a minute; on a pinned panel, the same item again ends the marks.
export function showItemHolders(name) {
    const again = heldItem === name;
    releaseHeldItem();
    if (!(allDayBesideBoard && again)) {
        holdItem(name);
        heldTimer = setTimeout(() => {
            holdItem(null);
            render();
        }, HELD_ITEM_MS);
    }
    setAllDayOpen(false);
    render();
}

// The item row at `position` of the open counts, as a tap on it.
export function pickAllDayRow(position) {
    const item = openCounts()[position];
    if (item) {
        showItemHolders(item.name);
    }
}

function releaseHeldItem() {
    clearTimeout(heldTimer);
    heldTimer = null;
    holdItem(null);
}
