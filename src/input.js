// The operator's input: the three buttons and the all-day control, taps on
// the board, the full view and the all-day counts, and the keys of a
// keyboard, keypad or bump bar, each turned into its action.

import { allDayOpen, fullView, recalledOrder, selectedIndex } from './display-state.js';
import { CARD_KEYS, keyMap } from './station-config.js';
import {
    closeAllDay, closeFullView, expandSelectedOrder, pickAllDayRow, selectCard, selectNextOrder, selectPreviousOrder,
    serveSelectedOrder, showItemHolders, toggleAllDay, toggleDoneLine, toggleRecall,
} from './actions.js';

// What each action of the station's key map runs. A bump bar or keypad
// types ordinary keys; a numeric keypad gives the same `key` values as the
// main keys, so a plain keypad works as one.
const KEY_ACTIONS = {
    serve: serveSelectedOrder,
    next: selectNextOrder,
    previous: selectPreviousOrder,
    recall: toggleRecall,
    expand: expandSelectedOrder,
    allday: toggleAllDay,
};
// While the all-day counts are open in the board's place, a card key picks
// the item row of its number instead, as a tap on the row does.
for (let card = 1; card <= CARD_KEYS; card++) {
    KEY_ACTIONS['card' + card] = () => (allDayOpen ? pickAllDayRow(card - 1) : selectCard(card - 1));
}

export function listenToOperator() {
    document.getElementById('serveBtn').addEventListener('click', serveSelectedOrder);
    document.getElementById('nextBtn').addEventListener('click', selectNextOrder);
    document.getElementById('recallBtn').addEventListener('click', toggleRecall);
    document.getElementById('ordersContainer').addEventListener('click', tapCard);
    document.getElementById('fullOrder').addEventListener('click', tapFullView);
    document.getElementById('allDay').addEventListener('click', tapAllDay);
    document.getElementById('allDayBtn').addEventListener('click', toggleAllDay);
    document.addEventListener('keydown', handleKey);
}

// The item line a tap fell on, by its place in the order's lines: on the
// line's text or on its modifiers. Null elsewhere.
function tappedLine(target) {
    const modifiers = target.closest('.modifiers');
    const line = modifiers ? modifiers.previousElementSibling : target.closest('.order-item-line');
    return line && line.lineIndex !== undefined ? line.lineIndex : null;
}

// A tap on a card selects its order, as its card key does; a tap on its
// "+N more" opens the full view of it; a tap on an item line of the card
// already selected marks the line done, or not done. A tap on another card
// only selects it, so that a brush of the hand marks nothing on another
// ticket. No tap serves: a wet hand brushing the screen must not take an
// order off the board.
function tapCard(event) {
    const card = event.target.closest('.order-card');
    if (!card) {
        return;
    }
    const position = Array.prototype.indexOf.call(card.parentNode.children, card);
    const line = position === selectedIndex && !recalledOrder ? tappedLine(event.target) : null;
    const onMarker = event.target.closest('.more-lines') !== null;
    selectCard(position);
    if (line !== null) {
        toggleDoneLine(position, line);
    } else if (onMarker && !fullView) {
        expandSelectedOrder();
    }
}

// The full view shows the selected order: a tap on a line marks it.
function tapFullView(event) {
    const line = tappedLine(event.target);
    if (line !== null) {
        toggleDoneLine(selectedIndex, line);
    }
}

// A tap on an item's row, or on one of its modifier rows, shows the board
// with the orders that hold the item marked.
function tapAllDay(event) {
    const group = event.target.closest('.all-day-group');
    if (group) {
        showItemHolders(group.firstElementChild.dataset.item);
    }
}

// A mapped key runs what its button runs. Its default action is prevented,
// so that a button focused by an earlier click is not pressed as well, and
// a held key runs once: it must serve one order, not the queue. Keys with
// Ctrl, Alt or Meta are left to the host and the engine.
function handleKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) {
        return;
    }
    // Escape always closes the full view and the all-day counts, and ends
    // the board's marks of an item, whatever the station's key map.
    if (event.key === 'Escape' && fullView) {
        event.preventDefault();
        closeFullView();
        return;
    }
    if (event.key === 'Escape' && closeAllDay()) {
        event.preventDefault();
        return;
    }
    if (!keyMap.has(event.key)) {
        return;
    }
    event.preventDefault();
    if (!event.repeat) {
        KEY_ACTIONS[keyMap.get(event.key)]();
    }
}
