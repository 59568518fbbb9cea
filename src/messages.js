// The production server's messages, as they change the display: an init
// snapshot replaces the board, the orders held for later, the history and
// the figures; an order update creates or changes one order, on the board
// or held. Each drops the done marks of lines that are gone, marks the
// lines that changed on an order already shown (where the station asks for
// it), chimes for new orders as the station asks, and redraws the board
// before its handler returns: the frame after a message shows it. The
// orders held for later come onto the board at their release, as new
// orders do (releaseHeldOrders(), at each tick and each message).

import { applyUpdate, loadSnapshot, orders, releaseDue } from './display-state.js';
import { pruneDoneLines } from './done-lines.js';
import { replaceFigures } from './figures.js';
import { isRecord, isRush, isUsableUpdate, recordList, setOrderTimes } from './records.js';
import { settleServes } from './serve-notices.js';
import { currentLink } from './link.js';
import { reportStation } from './host.js';
import { render } from './board.js';
import { updateFooter } from './footer.js';
import { playNewOrderChime } from './sounds.js';
import { chime, markChanges } from './station-config.js';
import { chimesFor, soundGate } from './alerts.js';
import { noteItemsChange, pruneChangeMarks } from './changed-lines.js';
import { pruneFlagsSeen } from './flags-seen.js';
import { orderTimes, pruneReleased } from './releases.js';
import { prunePacing } from './pacing.js';
import { shownText } from './items.js';

// With every new order chiming, a burst of them is one chime.
const chimeGate = soundGate();

export function handleMessage(event, link) {
    let message;
    try {
        if (typeof event.data !== 'string') {
            throw new TypeError('binary frame');
        }
        message = JSON.parse(event.data);
    } catch (error) {
        console.error('Invalid JSON received');
        return;
    }
    if (!isRecord(message)) {
        return;
    }
    if (message.type === 'init') {
        applyInitSnapshot(message, link);
    } else {
        applyOrderUpdate(message);
    }
}

// The active orders of a snapshot are shown less those this display served
// and the server has not yet been seen to take; the lines it changed on an
// order already shown are marked, where the station asks. A snapshot never
// chimes: what it holds was on the board before the link went down, or
// came while nobody could be told at once.
function applyInitSnapshot(snapshot, link) {
    const active = settleServes(recordList(snapshot.activeOrders), link, link === currentLink(), resent =>
        reportStation(resent + (resent === 1 ? ' serve' : ' serves') + ' the server had not been seen to take ' +
            'sent again on the new link', 'serves-sent-again'));
    const shownBefore = markChanges ? new Map(orders.map(order => [order.orderId, order.items])) : new Map();
    for (const record of active) {
        setOrderTimes(record, timesOf(record, record.orderNum));
    }
    loadSnapshot(active, recordList(snapshot.servedOrders), Date.now());
    replaceFigures(snapshot);
    pruneDoneLines(orders);
    pruneChangeMarks(orders);
    pruneFlagsSeen(orders);
    pruneReleased(orders);
    prunePacing(orders);
    for (const order of orders) {
        if (shownBefore.has(order.orderId)) {
            noteItemsChange(order, shownBefore.get(order.orderId));
        }
    }
    render();
    updateFooter();
}

function applyOrderUpdate(update) {
    if (!isUsableUpdate(update)) {
        return;
    }
    // For whoever reads the console: each update as it came. Nothing reads
    // it back.
    console.log(update);
    const shown = orders.find(order => order.orderId === update.orderHash);
    const previousItems = shown && shown.items;
    const change = applyUpdate(update, timesOf(update, update.orderId), Date.now());
    if (change === 'ignored') {
        return;
    }
    chimeForNew(change, isRush(update));
    if (change === 'updated') {
        pruneDoneLines(orders);
        if (markChanges) {
            noteItemsChange(shown, previousItems);
        }
    }
    releaseHeldOrders();
    render();
}

// The times of an order's update or record (orderTimes()), a bad one said
// in one line naming the order `number`.
function timesOf(source, number) {
    const times = orderTimes(source);
    if (times.problem !== null) {
        console.error('Order ' + shownText(number) + ': ' + times.problem + ', not a time in milliseconds; ' +
            'the order is shown at once');
    }
    return { dueAt: times.dueAt, releaseAt: times.releaseAt };
}

// A new order on the board chimes as the station asks: `change` 'first' on
// an empty board, 'added' on a busy one; a `rush` is heard unless every
// chime is off. Chimes that come together are one.
function chimeForNew(change, rush) {
    if (chimesFor(change, chime, rush) && ((chime === 'first' && !rush) || chimeGate(Date.now()))) {
        playNewOrderChime();
    }
}

// Brings the orders for later whose release has come onto the board, as
// new orders come; whether any came. The caller redraws.
export function releaseHeldOrders() {
    const release = releaseDue(Date.now());
    if (release === null) {
        return false;
    }
    chimeForNew(release.change, release.released.some(isRush));
    return true;
}
