// The operator's input: the three buttons and the corner's controls (the
// orders for later, the served list, the all-day counts), taps on the
// board, the full view, the all-day counts and the served list, and the
// keys of a keyboard, keypad or bump bar, each turned into its action.

import { fullView, selectedIndex } from './display-state.js';
import { CARD_KEYS, keyMap } from './station-config.js';
import {
    closeAllDay, closeFullView, closeRecentServed, closeUpcoming, expandSelectedOrder, pickAllDayRow, pickRecentServed,
    pressCardKey, selectNextOrder, selectPreviousOrder, serveSelectedOrder, tapCard, toggleAllDay, toggleDoneLine,
    toggleRecall, toggleRecentServed, toggleUpcoming,
} from './actions.js';
import { wakeSounds } from './sounds.js';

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
    recent: toggleRecentServed,
    upcoming: toggleUpcoming,
};
for (let card = 1; card <= CARD_KEYS; card++) {
    KEY_ACTIONS['card' + card] = () => pressCardKey(card - 1);
}

export function listenToOperator() {
    document.getElementById('serveBtn').addEventListener('click', serveSelectedOrder);
    document.getElementById('nextBtn').addEventListener('click', selectNextOrder);
    document.getElementById('recallBtn').addEventListener('click', toggleRecall);
    document.getElementById('ordersContainer').addEventListener('click', tapBoard);
    document.getElementById('fullOrder').addEventListener('click', tapFullView);
    document.getElementById('allDay').addEventListener('click', tapAllDay);
    document.getElementById('allDayBtn').addEventListener('click', toggleAllDay);
    document.getElementById('recentServed').addEventListener('click', tapRecentServed);
    document.getElementById('recentBtn').addEventListener('click', toggleRecentServed);
    document.getElementById('upcomingButton').addEventListener('click', toggleUpcoming);
    document.addEventListener('keydown', handleKey);
    // Before the tap's or the key's own action: a refusal it brings finds
    // the sounds awake.
    const wake = () => wakeSounds(Date.now());
    document.addEventListener('pointerdown', wake, { capture: true, passive: true });
    document.addEventListener('keydown', wake, { capture: true, passive: true });
}

// The item line a tap fell on, by its place in the order's lines: on the
// line's text or on its modifiers. Null elsewhere.
function tappedLine(target) {
    const modifiers = target.closest('.modifiers');
    const line = modifiers ? modifiers.previousElementSibling : target.closest('.order-item-line');
    return line && line.lineIndex !== undefined ? line.lineIndex : null;
}

// A tap on a card: which card, and whether on an item line or on its
// "+N more" (tapCard in actions.js says what each does).
function tapBoard(event) {
    const card = event.target.closest('.order-card');
    if (!card) {
        return;
    }
    tapCard(card.position, tappedLine(event.target), event.target.closest('.more-lines') !== null);
}

// The full view shows the selected order: a tap on a line marks it.
function tapFullView(event) {
    const line = tappedLine(event.target);
    if (line !== null) {
        toggleDoneLine(selectedIndex, line);
    }
}

// The place, among the rows of its kind (`className`), of the row a tap
// fell in; -1 when it fell in none.
function tappedRow(event, className) {
    const row = event.target.closest('.' + className);
    return row ? Array.prototype.indexOf.call(row.parentNode.getElementsByClassName(className), row) : -1;
}

// A tap on an item's row, or on one of its modifier rows, picks the item by
// its row's place, as its card key does.
function tapAllDay(event) {
    const row = tappedRow(event, 'all-day-group');
    if (row >= 0) {
        pickAllDayRow(row);
    }
}

// A tap on a row of the served list recalls its order, as its key does.
function tapRecentServed(event) {
    const row = tappedRow(event, 'recent-item');
    if (row >= 0) {
        pickRecentServed(row);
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
    // Escape always closes the full view, the served list, the orders for
    // later and the all-day counts, and ends the board's marks of an item,
    // whatever the station's key map.
    if (event.key === 'Escape' && fullView) {
        event.preventDefault();
        closeFullView();
        return;
    }
    if (event.key === 'Escape' && closeRecentServed()) {
        event.preventDefault();
        return;
    }
    if (event.key === 'Escape' && closeUpcoming()) {
        event.preventDefault();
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
