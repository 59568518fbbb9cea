// The production server's messages, as they change the display: an init
// snapshot replaces the board, the history and the figures; an order update
// creates or changes one order. Each drops the done marks of lines that are
// gone, marks the lines that changed on an order already shown (where the
// station asks for it), chimes for new orders as the station asks, and
// redraws the board before its handler returns: the frame after a message
// shows it.

import { applyUpdate, loadSnapshot, orders } from './display-state.js';
import { pruneDoneLines } from './done-lines.js';
import { replaceFigures } from './figures.js';
import { recordList, isRecord, isUsableUpdate } from './records.js';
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
    loadSnapshot(active, recordList(snapshot.servedOrders));
    replaceFigures(snapshot);
    pruneDoneLines(orders);
    pruneChangeMarks(orders);
    pruneFlagsSeen(orders);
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
    const change = applyUpdate(update);
    if (change === 'ignored') {
        return;
    }
    if (chimesFor(change, chime) && (chime !== 'every' || chimeGate(Date.now()))) {
        playNewOrderChime();
    }
    if (change === 'updated') {
        pruneDoneLines(orders);
        if (markChanges) {
            noteItemsChange(shown, previousItems);
        }
    }
    render();
}
