// The production server's messages, as they change the display: an init
// snapshot replaces the board, the history and the figures; an order update
// creates or changes one order. Each drops the done marks of lines that are
// gone, and is followed by a redraw before the next frame.

import { applyUpdate, loadSnapshot, orders } from './display-state.js';
import { pruneDoneLines } from './done-lines.js';
import { replaceFigures } from './figures.js';
import { recordList, isRecord, isUsableUpdate } from './records.js';
import { settleServes } from './serve-notices.js';
import { currentLink } from './link.js';
import { redrawSoon } from './board.js';
import { updateFooter } from './footer.js';
import { playFirstOrderChime } from './sounds.js';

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
// and the server has not yet been seen to take.
function applyInitSnapshot(snapshot, link) {
    const active = settleServes(recordList(snapshot.activeOrders), link, link === currentLink());
    loadSnapshot(active, recordList(snapshot.servedOrders));
    replaceFigures(snapshot);
    pruneDoneLines(orders);
    redrawSoon();
    updateFooter();
}

function applyOrderUpdate(update) {
    if (!isUsableUpdate(update)) {
        return;
    }
    console.log(update);
    const change = applyUpdate(update);
    if (change === 'ignored') {
        return;
    }
    if (change === 'first') {
        playFirstOrderChime();
    }
    if (change === 'updated') {
        pruneDoneLines(orders);
    }
    redrawSoon();
}
