// The all-day panel: the counts of what to make, in the board's place while
// it is open, or pinned beside the board; and the note that says where the
// orders holding the marked item are. Rebuilt whole by the board's redraw
// while it shows, never patched.

import { allDayOpen, heldItem, orders } from './display-state.js';
import { holdsItem, openCounts } from './all-day.js';
import { isLineDone } from './done-lines.js';
import { makeElement } from './elements.js';
import { shownText } from './items.js';
import { CARD_KEYS } from './station-config.js';

// Rows drawn at most, item and modifier rows together: far more than the
// panel shows, so that a station of thousands of distinct items costs a
// redraw no more than one of a few dozen.
const MAX_ROWS = 150;

let panelShown = false;
let noteShown = false;

function countRow(className, name, count) {
    const row = makeElement('div', className);
    row.append(makeElement('span', 'all-day-name', shownText(name)), makeElement('span', 'all-day-count', String(count)));
    return row;
}

// Draws the panel: shown while open or `pinned`, each item with its
// modifier rows in a group, the groups in the order of openCounts(), where a
// tap finds its item. Open in the board's place, the first rows carry the
// card key that picks them (pinned, the card keys keep to the cards).
export function renderAllDay(pinned) {
    const shown = pinned || allDayOpen;
    // A redraw in a flood of updates touches no part of a panel that stays hidden.
    if (!shown && !panelShown) {
        return;
    }
    panelShown = shown;
    const panel = document.getElementById('allDay');
    panel.replaceChildren();
    panel.style.display = shown ? 'block' : 'none';
    panel.classList.toggle('pinned', pinned);
    if (!shown) {
        return;
    }
    panel.appendChild(makeElement('div', 'all-day-title', 'All day'));
    let rows = 0;
    const counts = openCounts();
    for (const [position, item] of counts.entries()) {
        if (rows >= MAX_ROWS) {
            panel.appendChild(makeElement('div', 'more-lines', '+' + (counts.length - position) + ' more items'));
            break;
        }
        // An item stays with its modifier rows, in one column.
        const group = panel.appendChild(makeElement('div', 'all-day-group'));
        const row = group.appendChild(countRow('all-day-item', item.name, item.count));
        if (position < CARD_KEYS && !pinned) {
            row.prepend(makeElement('span', 'all-day-key', String(position + 1)));
        }
        row.classList.toggle('held', item.name === heldItem);
        const modifiers = item.modifiers.slice(0, MAX_ROWS - rows - 1);
        for (const modifier of modifiers) {
            group.appendChild(countRow('all-day-modifier', modifier.name, modifier.count));
        }
        rows += 1 + modifiers.length;
    }
}

// Says where the orders that hold the marked item are: how many of them are
// on the board, and how many wait beyond it.
export function renderHeldNote(boardCards) {
    if (heldItem === null && !noteShown) {
        return;
    }
    noteShown = heldItem !== null;
    const note = document.getElementById('heldNote');
    if (heldItem === null) {
        note.style.display = 'none';
        return;
    }
    let onBoard = 0;
    let beyond = 0;
    orders.forEach((order, index) => {
        if (holdsItem(order, heldItem, isLineDone)) {
            if (index < boardCards) {
                onBoard++;
            } else {
                beyond++;
            }
        }
    });
    note.style.display = 'block';
    note.textContent = shownText(heldItem) + ': ' + onBoard + ' on the board, ' + beyond + ' waiting beyond it';
}
