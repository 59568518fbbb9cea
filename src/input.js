// The operator's input: the three buttons, taps on the board, and the keys
// of a keyboard, keypad or bump bar, each turned into its action.

import { fullView } from './display-state.js';
import { CARD_KEYS, keyMap } from './station-config.js';
import {
    closeFullView, expandSelectedOrder, selectCard, selectNextOrder, selectPreviousOrder, serveSelectedOrder,
    toggleRecall,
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
};
for (let card = 1; card <= CARD_KEYS; card++) {
    KEY_ACTIONS['card' + card] = () => selectCard(card - 1);
}

export function listenToOperator() {
    document.getElementById('serveBtn').addEventListener('click', serveSelectedOrder);
    document.getElementById('nextBtn').addEventListener('click', selectNextOrder);
    document.getElementById('recallBtn').addEventListener('click', toggleRecall);
    document.getElementById('ordersContainer').addEventListener('click', tapCard);
    document.addEventListener('keydown', handleKey);
}

// A tap on a card selects its order, as its card key does; a tap on its
// "+N more" opens the full view of it. No tap serves: a wet hand brushing
// the screen must not take an order off the board.
function tapCard(event) {
    const card = event.target.closest('.order-card');
    if (!card) {
        return;
    }
    const onMarker = event.target.closest('.more-lines') !== null;
    selectCard(Array.prototype.indexOf.call(card.parentNode.children, card));
    if (onMarker && !fullView) {
        expandSelectedOrder();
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
    // Escape always closes the full view, whatever the station's key map.
    if (event.key === 'Escape' && fullView) {
        event.preventDefault();
        closeFullView();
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
