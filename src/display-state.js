// The display state: the active orders in board order, the orders held for
// later and their list on screen, the selection, the recalled order, the
// order shown whole, the all-day counts shown and the item marked on the
// board, the served history and its list on screen, and the board's layout.
// This module alone assigns them; every other module reads them through
// these live bindings, or calls the functions below. No DOM.

import {
    NO_TIMES, isRush, markRecalled, markServed, newOrderRecord, orderElapsedNow, pauseOrderTimer, updateOrderRecord,
} from './records.js';
import { isHeld, putOnBoard, releaseOf } from './releases.js';
import { rushFirst } from './station-config.js';

// Active orders, in board order: as they came, but where the station puts
// rush orders first, those ahead of the rest, in the order they came.
export let orders = [];
// Orders for later, held off the board until their release, soonest first:
// no card, no count, no key reaches them.
export let upcoming = [];
// Their list, in the board's place while open.
export let upcomingOpen = false;
export let selectedIndex = 0;       // position in `orders`, may lie past the drawn cards
export let recalledOrder = null;    // a record of ordersHistory shown again by Recall
// The order shown whole over the board, by its identity, with the page of
// its lines on screen; null when none is.
export let fullView = null;         // { orderId, page }
export let ordersHistory = [];      // served records, oldest first
// The all-day counts, in the board's place while open (or pinned beside
// it), and the item whose orders the board marks, or null.
export let allDayOpen = false;
export let heldItem = null;
// The list of the last orders served, in the board's place while open.
export let recentOpen = false;
// The board's layout for the page's size: how many cards the grid holds
// (four on the 1024×768 page it was drawn for), the flow board's columns
// (0 for the grid; how many tickets start on it, only its drawing tells:
// layout-facts.js), whether the board follows the selection (any board
// but the fixed window's grid: it shows the page of cards that holds the
// selected order), and whether the all-day counts stand beside it (the
// station pins them, and the page is wide enough).
export let gridCapacity = 4;
export let flowColumnCount = 0;
export let followsSelection = false;
export let allDayBesideBoard = false;

// The flashes the drawing shows, by kind: 'refusal', on the card of an
// order that Serve refused (every part of its ticket, the full view's), and
// 'recall', on the recalled card's header when a key would move the
// selection that the recall holds. Each shows from the event that starts it
// until its time is over or until the redraw after the one that drew it,
// as a flash on screen ends when the board is drawn again.
const flashes = { refusal: null, recall: null };   // { subject, drawn }

// Served records kept: enough for Recall and for telling a late "Paid" of a
// served order from a new order over a whole day of service, without the
// history growing for as long as the link stays up.
const MAX_HISTORY = 3000;
// The served list shows this many, newest first.
const RECENT_SHOWN = 50;

// Exported for the tests; the page itself uses it only here.
export function replaceOrders(list) {
    orders = list;
}

// Exported for the tests; the page itself uses it only here.
export function replaceHistory(list) {
    ordersHistory = list.slice(-MAX_HISTORY);
}

// A snapshot replaces the board and the history. The selection stays on
// the order it was on while that order is still active (a snapshot follows
// every reconnect: a cook who serves by habit after a blip serves what was
// selected), and goes to the first card only when it has gone (the full
// view's order, while it is open, in any case).
// When this display served an order (servedAt) is its own knowledge, kept
// for the records the server lists again. Of the active records, those
// whose release is still to come (and that were never on this board) are
// held; the rest come onto the board at `now`.
export function loadSnapshot(active, served, now = Date.now()) {
    const servedAt = new Map(ordersHistory.filter(order => typeof order.servedAt === 'number')
        .map(order => [order.orderId, order.servedAt]));
    const selectedId = orders[selectedIndex]?.orderId;
    const board = active.filter(order => !isHeld(order, now));
    replaceOrders(rushFirst ? board.filter(isRush).concat(board.filter(order => !isRush(order))) : board);
    upcoming = sortedByRelease(active.filter(order => isHeld(order, now)));
    for (const order of orders) {
        putOnBoard(order, now);
    }
    closeEmptyUpcoming();
    replaceHistory(served);
    for (const order of ordersHistory) {
        if (order.servedAt === undefined && servedAt.has(order.orderId)) {
            order.servedAt = servedAt.get(order.orderId);
        }
    }
    // (A record without an identity is no order to keep it on.)
    selectedIndex = selectedId === undefined ? 0 : Math.max(0, orders.findIndex(order => order.orderId === selectedId));
    followFullView();
}

// Applies an order update with its `times` (orderTimes() in releases.js)
// at `now`: 'ignored' for a late "Paid" of an order served here, 'added'
// for a new order ('first' when the board was empty), 'updated' for an
// order already on the board, and 'held' for an order held for later, new
// or not (releaseDue() brings one whose update moved its release to now).
export function applyUpdate(update, times = NO_TIMES, now = Date.now()) {
    if (update.orderStatus === 'Paid' && ordersHistory.some(order => order.orderId === update.orderHash && order.served === true)) {
        return 'ignored';
    }
    const existing = orders.find(order => order.orderId === update.orderHash);
    if (existing) {
        const wasRush = isRush(existing);
        updateOrderRecord(existing, update, times);
        // An order made a rush goes up to the rush orders, as the last of them.
        if (rushFirst && isRush(existing) && !wasRush) {
            moveOrder(orders.indexOf(existing), rushCount(existing));
        }
        // A due time given to an order already on the board counts on its
        // timer as it runs.
        if (typeof existing.timedFrom !== 'number') {
            existing.timedFrom = now - orderElapsedNow(existing);
        }
        followFullView();
        return 'updated';
    }
    const held = upcoming.find(order => order.orderId === update.orderHash);
    if (held) {
        updateOrderRecord(held, update, times);
        upcoming = sortedByRelease(upcoming);
        return 'held';
    }
    const order = newOrderRecord(update, times);
    if (isHeld(order, now)) {
        upcoming = sortedByRelease([...upcoming, order]);
        return 'held';
    }
    return boardNew([order], now);
}

// Brings the held orders whose release has come by `now` onto the board,
// at the end of the active list in the order of their releases, as new
// orders come: { change: 'added' ('first' when the board was empty),
// released: the orders }, or null when none has come.
export function releaseDue(now) {
    const due = upcoming.filter(order => !isHeld(order, now));
    if (due.length === 0) {
        return null;
    }
    upcoming = upcoming.filter(order => isHeld(order, now));
    closeEmptyUpcoming();
    return { change: boardNew(due, now), released: due };
}

function boardNew(list, now) {
    const wasEmpty = orders.length === 0;
    for (const order of list) {
        putOnBoard(order, now);
        orders.push(order);
        if (rushFirst && isRush(order)) {
            moveOrder(orders.length - 1, rushCount(order));
        }
    }
    if (wasEmpty) {
        selectedIndex = 0;
    }
    followFullView();
    return wasEmpty ? 'first' : 'added';
}

// How many rush orders lead the board, `order` left out.
function rushCount(order) {
    let count = 0;
    while (count < orders.length && orders[count] !== order && isRush(orders[count])) {
        count += 1;
    }
    return count;
}

// Moves the order at `from` to `to` (not after it), the selection staying
// on the order it was on.
function moveOrder(from, to) {
    if (from === to) {
        return;
    }
    const selected = orders[selectedIndex];
    const [order] = orders.splice(from, 1);
    orders.splice(to, 0, order);
    selectedIndex = Math.max(0, orders.indexOf(selected));
}

const sortedByRelease = list => list.slice().sort((a, b) => releaseOf(a) - releaseOf(b));

// The list of orders for later in the board's place, as the served list
// is: one of them at a time. It closes once it is empty.
export function setUpcomingOpen(open) {
    upcomingOpen = open && upcoming.length > 0;
    if (upcomingOpen) {
        recentOpen = false;
        allDayOpen = false;
        fullView = null;
    }
}

function closeEmptyUpcoming() {
    if (upcoming.length === 0) {
        upcomingOpen = false;
    }
}

// A full view that is open follows the selection, from its first page.
export function selectOrder(index) {
    selectedIndex = index;
    if (fullView) {
        fullView = { orderId: orders[index].orderId, page: 0 };
    }
}

export function selectedOrder() {
    return orders[selectedIndex];
}

// Serves the selected order, which the caller has found servable: it leaves
// the board for the history, its timer stopped, and is returned.
export function serveSelected() {
    const order = orders[selectedIndex];
    markServed(order);
    ordersHistory.push(order);
    if (ordersHistory.length > MAX_HISTORY) {
        ordersHistory.splice(0, ordersHistory.length - MAX_HISTORY);
    }
    orders.splice(selectedIndex, 1);
    selectedIndex = Math.min(selectedIndex, orders.length - 1);
    followFullView();
    return order;
}

// Exported for the tests; the page itself uses it only here.
export function lastServedOrder() {
    return recentServed()[0] || null;
}

// Shows `order` on the recalled card; null shows none.
// Exported for the tests; the page itself uses it only here.
export function showRecalled(order) {
    recalledOrder = order;
}

// Recalls the last served order, if there is one, and returns it.
export function recallLastServed() {
    const order = lastServedOrder();
    if (order) {
        recallServed(order);
    }
    return order;
}

// Shows the served `order` on the recalled card, its timer running on.
export function recallServed(order) {
    markRecalled(order);
    showRecalled(order);
}

// The last orders served, newest first.
export function recentServed() {
    const recent = [];
    for (let i = ordersHistory.length - 1; i >= 0 && recent.length < RECENT_SHOWN; i--) {
        if (ordersHistory[i].served === true) {
            recent.push(ordersHistory[i]);
        }
    }
    return recent;
}

// The served list takes the board's place, as the full view and the
// counts opened there do: one of them at a time.
export function setRecentOpen(open) {
    recentOpen = open;
    if (open) {
        allDayOpen = false;
        fullView = null;
        upcomingOpen = false;
    }
}

// Ends the recall shown, stopping its timer; returns its record.
export function endRecall() {
    const order = recalledOrder;
    pauseOrderTimer(order);
    showRecalled(null);
    return order;
}

export function openFullView() {
    fullView = { orderId: orders[selectedIndex].orderId, page: 0 };
    recentOpen = false;
    upcomingOpen = false;
}

// Shows the next page of the full view, whose order takes `pages` (its
// drawing tells); false after its last page. A page that no longer exists
// (the order grew shorter) counts as the last.
export function turnFullViewPage(pages) {
    const next = Math.min(fullView.page, pages - 1) + 1;
    if (next >= pages) {
        return false;
    }
    fullView.page = next;
    return true;
}

export function closeFullView() {
    fullView = null;
}

export function setAllDayOpen(open) {
    allDayOpen = open;
    if (open) {
        recentOpen = false;
        upcomingOpen = false;
    }
}

export function holdItem(name) {
    heldItem = name;
}

// Takes the board's layout for the page's size now ({ gridCapacity,
// flowColumns, followsSelection, allDayBeside }). Counts opened in the
// board's place now stand beside it.
export function setBoardLayout(layout) {
    gridCapacity = layout.gridCapacity;
    flowColumnCount = layout.flowColumns;
    followsSelection = layout.followsSelection;
    allDayBesideBoard = layout.allDayBeside;
    if (allDayBesideBoard) {
        allDayOpen = false;
    }
}

// The full view stays with its order, which stays the selected one (a
// snapshot does not move the selection away from it), and closes once the
// order has left the board.
export function followFullView() {
    if (fullView === null) {
        return;
    }
    const index = orders.findIndex(order => order.orderId === fullView.orderId);
    if (index < 0) {
        fullView = null;
    } else {
        selectedIndex = index;
    }
}

// Starts a flash of `kind` on `subject`; returns it, for endFlash() once
// its time is over. Null where one already shows on that subject: it goes on
// to its own end, drawn again by the coming redraw.
export function startFlash(kind, subject) {
    const running = flashes[kind];
    if (running !== null && running.subject === subject) {
        running.drawn = false;
        return null;
    }
    flashes[kind] = { subject, drawn: false };
    return flashes[kind];
}

// Ends `flash` of `kind`; whether it still showed.
export function endFlash(kind, flash) {
    if (flashes[kind] !== flash) {
        return false;
    }
    flashes[kind] = null;
    return true;
}

export function flashOn(kind, subject) {
    return flashes[kind] !== null && flashes[kind].subject === subject;
}

// The redraw's two steps: before it draws, the flashes that an earlier
// redraw drew end; once it has drawn, those it drew are drawn.
export function endDrawnFlashes() {
    for (const kind of Object.keys(flashes)) {
        if (flashes[kind] !== null && flashes[kind].drawn) {
            flashes[kind] = null;
        }
    }
}

export function flashesDrawn() {
    for (const flash of Object.values(flashes)) {
        if (flash !== null) {
            flash.drawn = true;
        }
    }
}
