// The all-day panel: the counts of what to make, in the board's place while
// it is open, or pinned beside the board; and the note that says where the
// orders holding the marked item are. Rebuilt whole by the board's redraw
// while it shows, never patched.

import { allDayOpen, heldItem, orders } from './display-state.js';
import { holdsItem, openCounts, sameCounts } from './all-day.js';
import { isLineDone } from './done-lines.js';
import { coalesced } from './coalesced.js';
import { makeElement, showAttribute } from './elements.js';
import { shownText } from './items.js';
import { CARD_KEYS, highlightRules } from './station-config.js';
import { hiddenText, labelOf } from './highlight.js';
import { flagWith } from './cards.js';
import { drawnForKey } from './layout-facts.js';

// Rows drawn at most, item and modifier rows together: far more than the
// panel shows, so that a station of thousands of distinct items costs a
// redraw no more than one of a few dozen.
const MAX_ROWS = 150;
// Rows drawn beyond those the panel held whole at its last fit, for counts
// that changed since: a redraw lays out about what the panel shows, not
// MAX_ROWS, at every update of a flood.
const ROWS_BEYOND_FIT = 10;

let panelShown = false;
let noteShown = false;
// What the panel shows now: a redraw that would draw the same leaves it as
// it is (a key moving the selection changes nothing in it).
let drawn = null;
// The items the counts hold now, drawn or not: the marker counts the rest.
let countedItems = 0;
// How many rows the panel held whole at its last fit, at the page's size
// then, and how many the drawing it fitted could draw at most.
let fitted = { size: '', rows: MAX_ROWS, limit: MAX_ROWS };

// A row of the counts, of an item or a modifier list: its name, what is to
// be made later, where there is some, and what is to be made now; one
// whose item or modifiers a station's rule flags carries the rule's label,
// as its lines do on the tickets.
function countRow(className, { name, count, later }) {
    const row = makeElement('div', className);
    row.append(makeElement('span', 'all-day-name', shownText(name)));
    if (later > 0) {
        row.append(makeElement('span', 'all-day-later', '+' + later + ' later'));
    }
    row.append(makeElement('span', 'all-day-count', String(count)));
    flagWith(row, labelOf(name, highlightRules));
    return row;
}

// Draws the panel: shown while open or `pinned`, each item with its
// modifier rows in a group, the groups in the order of openCounts(), where a
// tap finds its item. Open in the board's place, the first rows carry the
// card key that picks them (pinned, the card keys keep to the cards). The
// control shows whether the counts are open; pinned beside the board it is
// not drawn, since there is nothing for it to open or close.
// `bottom`: where the pinned panel ends, in pixels from the page's foot,
// when something stands under it (the recalled card); null for its own place.
export function renderAllDay(pinned, bottom = null) {
    const control = document.getElementById('allDayBtn');
    control.style.display = pinned ? 'none' : '';
    control.classList.toggle('open', allDayOpen);
    showAttribute(control, 'aria-pressed', String(allDayOpen));
    const shown = pinned || allDayOpen;
    // A redraw in a flood of updates touches no part of a panel that stays hidden.
    if (!shown && !panelShown) {
        return;
    }
    panelShown = shown;
    const panel = document.getElementById('allDay');
    const counts = shown ? openCounts() : [];
    // What fits follows the page's size.
    const size = drawnForKey(innerWidth, innerHeight);
    if (shown && drawn !== null && drawn.pinned === pinned && drawn.heldItem === heldItem && drawn.size === size &&
        drawn.bottom === bottom && sameCounts(drawn.counts, counts)) {
        return;
    }
    // Known as drawn only once it is: a drawing that fails is done again.
    drawn = null;
    panel.replaceChildren();
    panel.style.display = shown ? 'block' : 'none';
    panel.classList.toggle('pinned', pinned);
    panel.style.bottom = pinned && bottom !== null ? bottom + 'px' : '';
    if (!shown) {
        return;
    }
    panel.appendChild(makeElement('div', 'all-day-title', 'All day'));
    countedItems = counts.length;
    const limit = fitted.size === size ? Math.min(MAX_ROWS, fitted.rows + ROWS_BEYOND_FIT) : MAX_ROWS;
    let rows = 0;
    for (const [position, item] of counts.entries()) {
        // Whole items only: one never loses some of its modifier rows.
        if (rows > 0 && rows + 1 + item.modifiers.length > limit) {
            break;
        }
        // An item stays with its modifier rows, in one column.
        const group = panel.appendChild(makeElement('div', 'all-day-group'));
        const row = group.appendChild(countRow('all-day-item', item));
        if (position < CARD_KEYS && !pinned) {
            row.prepend(makeElement('span', 'all-day-key', String(position + 1)));
        }
        row.classList.toggle('held', item.name === heldItem);
        const modifiers = item.modifiers.slice(0, limit - 1);
        for (const modifier of modifiers) {
            group.appendChild(countRow('all-day-modifier', modifier));
        }
        rows += 1 + modifiers.length;
    }
    drawn = { pinned, heldItem, size, bottom, counts };
    fitted = { size, rows: fitted.rows, limit };
    scheduleCountsFit();
}

// What fits of the counts is known only once they are laid out: once at the
// end of the task that drew them, before its frame, however many redraws
// the task ran. The items that do not fit whole leave the panel, and a
// marker in view counts them.
const scheduleCountsFit = coalesced(() => {
    const panel = document.getElementById('allDay');
    if (!panelShown) {
        return;
    }
    const groups = [...panel.getElementsByClassName('all-day-group')];
    const style = getComputedStyle(panel);
    const box = panel.getBoundingClientRect();
    const right = box.right - parseFloat(style.paddingRight);
    const bottom = box.bottom - parseFloat(style.paddingBottom);
    const outside = element => {
        const rect = element.getBoundingClientRect();
        return rect.right > right + 0.5 || rect.bottom > bottom + 0.5;
    };
    let fitting = groups.findIndex(outside);
    const rowsHeld = groups.slice(0, fitting < 0 ? groups.length : fitting)
        .reduce((rows, group) => rows + group.children.length, 0);
    if (fitting < 0 && groups.length < countedItems && fitted.limit < MAX_ROWS) {
        // Every row drawn fits, and rows left undrawn might too: the panel
        // has more room than at its last fit. Drawn again, in full.
        fitted = { size: fitted.size, rows: MAX_ROWS, limit: MAX_ROWS };
        const { pinned, bottom } = drawn;
        drawn = null;
        renderAllDay(pinned, bottom);
        return;
    }
    fitted.rows = rowsHeld;
    if (fitting < 0) {
        if (groups.length === countedItems) {
            return;
        }
        fitting = groups.length;
    }
    for (const group of groups.slice(fitting)) {
        group.remove();
    }
    // The marker takes a row of its own: the last items give it room.
    const marker = panel.appendChild(makeElement('div', 'all-day-more'));
    const count = () => {
        const hidden = (drawn === null ? [] : drawn.counts).slice(fitting)
            .flatMap(item => [item.name, ...item.modifiers.map(modifier => modifier.name)]);
        marker.textContent = hiddenText('+' + (countedItems - fitting) + ' more items',
            hidden.map(name => labelOf(name, highlightRules)).filter(label => label !== null));
    };
    count();
    while (fitting > 0 && outside(marker)) {
        groups[--fitting].remove();
        count();
    }
});

// Says where the orders that hold the marked item are: how many of them are
// on the board, and how many wait beyond it.
// `board`: the orders on the board ({ start, count }, as boardRange()).
export function renderHeldNote(board) {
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
            if (index >= board.start && index < board.start + board.count) {
                onBoard++;
            } else {
                beyond++;
            }
        }
    });
    note.style.display = 'block';
    note.textContent = shownText(heldItem) + ': ' + onBoard + ' on the board, ' + beyond + ' waiting beyond it';
}
