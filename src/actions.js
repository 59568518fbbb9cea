// The operator's actions, whichever button, key or tap asks for them: Serve,
// Next and its reverse, a card's own key, the full view, Recall and the
// served list, the orders for later, a line marked done, and the all-day
// counts with the orders that hold an item.
// Each changes the display state through its own functions and redraws
// once, last.

import {
    allDayBesideBoard, allDayOpen, closeFullView as closeFullViewState, endRecall, fullView, heldItem,
    holdItem, openFullView, orders, recalledOrder, ordersHistory, recallLastServed, recallServed, recentOpen,
    recentServed, selectedIndex, selectedOrder, selectOrder, serveSelected, setAllDayOpen, setBoardLayout,
    setRecentOpen, setUpcomingOpen, turnFullViewPage, startFlash, endFlash, upcomingOpen,
} from './display-state.js';
import { recordServiceTime } from './figures.js';
import { paceRecalled, paceServed } from './pace.js';
import { isServable } from './records.js';
import { addServe } from './serve-notices.js';
import { openLinkNow } from './link.js';
import { reportStation } from './host.js';
import { boardRange, layOutBoard, render } from './board.js';
import { fullViewPages } from './layout-facts.js';
import { playRefusal } from './sounds.js';
import { itemLines, shownText } from './items.js';
import { pruneDoneLines, toggleLineDone } from './done-lines.js';
import { openCounts } from './all-day.js';
import { endChangeMarks, pruneChangeMarks } from './changed-lines.js';
import { haveFlags, pruneFlagsSeen } from './flags-seen.js';
import { pruneReleased } from './releases.js';
import { havePacing, prunePacing } from './pacing.js';

const REFUSAL_FLASH_MS = 1800;
// One cycle of the recalled card header's flash.
const HEADER_FLASH_MS = 600;
// The board marks the orders that hold an item for this long.
const HELD_ITEM_MS = 30000;
let heldTimer = null;

export function serveSelectedOrder() {
    // The counts or a list in the board's place hide the order a serve
    // would take: the first press shows the board and its selection, the
    // next serves.
    if ((allDayOpen && !allDayBesideBoard) || recentOpen || upcomingOpen) {
        setAllDayOpen(false);
        setRecentOpen(false);
        setUpcomingOpen(false);
        render();
        return;
    }
    const order = selectedOrder();
    if (!order) {
        return;
    }
    if (!isServable(order)) {
        refuseServe();
        return;
    }
    // What must not be lost is done before the board is drawn: the history,
    // the service time, and the serve notice sent or kept to send.
    serveSelected();
    countServe(order, order.status === 'Void' ? undefined : order.elapsed);
    sendServeNotice(order);
    pruneDoneLines(orders);
    pruneChangeMarks(orders);
    pruneFlagsSeen(orders);
    pruneReleased(orders);
    prunePacing(orders);
    render();
}

// The server is told of a serve on the link if it is open; it is kept until
// the server is seen to have it in any case, and one made offline is said.
// Exported for the tests; the page itself uses it only here.
export function sendServeNotice(order) {
    const link = openLinkNow();
    addServe(order, link);
    if (link === null) {
        reportStation('the serve of order ' + shownText(order.orderNum) + ' waits for the link to the production server',
            'serve-kept', typeof order.orderId === 'string' ? order.orderId : undefined);
    }
}

// The refusal sound from its start and a flash of the selected card (every
// part of its ticket on the flow board; the full view's, when it is shown);
// an order without a card on screen is refused silently.
function refuseServe() {
    const { start, count } = boardRange();
    if (!fullView && !(selectedIndex >= start && selectedIndex < start + count)) {
        return;
    }
    playRefusal();
    flash('refusal', selectedOrder(), REFUSAL_FLASH_MS);
    render();
}

// While the recalled card shows, the selection stays: a key that would
// move it flashes the recalled card's header once instead, so that the cook
// sees that Recall must be closed first.
function heldByRecall() {
    if (!recalledOrder) {
        return false;
    }
    flash('recall', recalledOrder, HEADER_FLASH_MS);
    render();
    return true;
}

// Starts a flash of `kind` on `subject` (display-state.js), and the redraw
// that ends it once its time is over, if no redraw has ended it before.
function flash(kind, subject, ms) {
    const started = startFlash(kind, subject);
    if (started !== null) {
        setTimeout(() => {
            if (endFlash(kind, started)) {
                render();
            }
        }, ms);
    }
}

export function selectNextOrder() {
    if (heldByRecall() || orders.length === 0) {
        return;
    }
    select((selectedIndex + 1) % orders.length);
}

export function selectPreviousOrder() {
    if (heldByRecall() || orders.length === 0) {
        return;
    }
    select((selectedIndex - 1 + orders.length) % orders.length);
}

// Selects the order of the board's card `card` (from 0, in board order).
export function selectCard(card) {
    if (heldByRecall()) {
        return;
    }
    const position = boardRange().start + card;
    if (!isCardOnBoard(position)) {
        return;
    }
    select(position);
}

// A card key: picks the row of its number while the served list or the
// all-day counts are open in the board's place, as a tap on the row does;
// else selects the card of its number.
export function pressCardKey(position) {
    if (recentOpen) {
        pickRecentServed(position);
    } else if (allDayOpen) {
        pickAllDayRow(position);
    } else {
        selectCard(position);
    }
}

// A tap on the board's card at `position`: selects its order, as its card
// key does; on an item line of the order already selected (`line`, its
// place in itemLines()), marks the line done, or not done; on its "+N more"
// (`onMarker`), opens the full view of it. A tap on another card only
// selects it, so that a brush of the hand marks nothing on another ticket.
// No tap serves: a wet hand brushing the screen must not take an order off
// the board. One redraw, and none for a tap that changes nothing.
export function tapCard(position, line, onMarker) {
    if (!isCardOnBoard(position)) {
        return;
    }
    if (position !== selectedIndex) {
        moveSelection(position);
        if (onMarker && !fullView) {
            openFullViewOfSelected();
        }
    } else if (line !== null) {
        if (!markLine(position, line)) {
            return;
        }
    } else if (onMarker && !fullView) {
        openFullViewOfSelected();
    } else {
        return;
    }
    render();
}

// Whether the order at `position` of the orders has a card on the board.
function isCardOnBoard(position) {
    const { start, count } = boardRange();
    return !recalledOrder && position >= start && position < start + count;
}

function select(index) {
    moveSelection(index);
    render();
}

// The cook has had the ticket the selection leaves: the marks of its
// changed lines end there, not with time, its flagged lines are seen, and
// its lines just started say START no more.
function moveSelection(index) {
    const left = selectedOrder();
    selectOrder(index);
    if (left && selectedOrder() !== left) {
        endChangeMarks(left);
        haveFlags(left);
        havePacing(left);
    }
}

// Fits the board to the page's size now and redraws it, since the cards'
// cuts and the full view's pages follow their size; the orders, the
// selection and the timers stay as they are.
export function fitBoard() {
    setBoardLayout(layOutBoard());
    render();
}

// Opens the full view of the selected order; pressed again, shows its next
// page, and closes it after the last.
export function expandSelectedOrder() {
    if (fullView) {
        if (turnFullViewPage(fullViewPages)) {
            render();
        } else {
            closeFullView();
        }
        return;
    }
    if (recalledOrder || !selectedOrder()) {
        return;
    }
    openFullViewOfSelected();
    render();
}

function openFullViewOfSelected() {
    setAllDayOpen(false);
    openFullView();
}

export function closeFullView() {
    closeFullViewState();
    render();
}

// Shows the last served order again, or closes the recall shown.
export function toggleRecall() {
    if (recalledOrder) {
        closeRecall();
        render();
        return;
    }
    console.log('ordersHistory:', ordersHistory);
    const order = recallLastServed();
    if (order) {
        paceRecalled(order);
    }
    render();
}

// A serve's service time (none for a void order) counted in the footer's
// figures and in the station's pace.
function countServe(order, ms) {
    recordServiceTime(ms);
    paceServed(order, ms);
}

function closeRecall() {
    // The time recorded is the one the order had when it was recalled.
    countServe(recalledOrder, recalledOrder.elapsed);
    endRecall();
}

// Opens the served list in the board's place, or closes it.
export function toggleRecentServed() {
    setRecentOpen(!recentOpen);
    render();
}

// Opens the list of the orders for later in the board's place (while
// there are any), or closes it.
export function toggleUpcoming() {
    setUpcomingOpen(!upcomingOpen);
    render();
}

// Escape: closes the list of the orders for later; true when it was open.
export function closeUpcoming() {
    if (!upcomingOpen) {
        return false;
    }
    setUpcomingOpen(false);
    render();
    return true;
}

// Escape: closes the served list; true when it was open.
export function closeRecentServed() {
    if (!recentOpen) {
        return false;
    }
    setRecentOpen(false);
    render();
    return true;
}

// The row at `position` of the served list, by its card key or a tap: its
// order is recalled as Recall recalls the last one (a recall shown before
// closes first, as Recall closes it), and the list closes.
export function pickRecentServed(position) {
    const order = recentServed()[position];
    if (!order) {
        return;
    }
    if (recalledOrder !== order) {
        if (recalledOrder) {
            closeRecall();
        }
        recallServed(order);
        paceRecalled(order);
    }
    setRecentOpen(false);
    render();
}

// Marks the line at `lineIndex` of itemLines() of the order at `index` done,
// or not done when it is.
export function toggleDoneLine(index, lineIndex) {
    if (markLine(index, lineIndex)) {
        render();
    }
}

// The same without the redraw; false when there is no such line.
function markLine(index, lineIndex) {
    const order = orders[index];
    const line = order && itemLines(order.items)[lineIndex];
    if (!line) {
        return false;
    }
    toggleLineDone(order, line);
    return true;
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
function showItemHolders(name) {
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

// The item row at `position` of the counts, open or pinned, by its card key
// or a tap.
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
