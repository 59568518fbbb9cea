// An order's item lines as a card shows them: one line per distinct modifier
// list of each item, with its count, and the cut of every text from the
// server. No DOM.

const NO_MODIFIERS = '__NO_MODIFIERS__';
// Joins an item's modifiers into one key: a list counts as one whatever
// order its modifiers came in, once sorted.
export const MODIFIER_SEPARATOR = '||';
// Longer texts from the server are cut on the card: a card shows far less,
// and laying out megabytes of text would hold up every redraw.
const MAX_SHOWN_TEXT = 200;

export function shownText(value) {
    const text = String(value);
    return text.length > MAX_SHOWN_TEXT ? text.slice(0, MAX_SHOWN_TEXT) + '\u2026' : text;
}

export function statusLabel(status) {
    return status === undefined || status === null || status === '' ? 'In Progress' : shownText(status);
}

// Which line of its item an entry counts on: the key of its modifier list.
export function modifierKey(entry) {
    const modifiers = entry !== null && typeof entry === 'object' ? entry.modifiers : null;
    return Array.isArray(modifiers) && modifiers.length > 0 ? modifiers.join(MODIFIER_SEPARATOR) : NO_MODIFIERS;
}

// The lines of each items object seen, made once: every redraw reads the
// lines of every open order (cards, counts, the orders holding an item), and
// an update replaces an order's items whole, never changes them in place.
const linesOfItems = new WeakMap();

// The lines of an order's items: one per distinct modifier list of each
// item, with its count, as { name, count, key }. Shared: not to be changed.
export function itemLines(items) {
    if (items === null || typeof items !== 'object') {
        return [];
    }
    let lines = linesOfItems.get(items);
    if (lines === undefined) {
        lines = Object.freeze(readLines(items));
        linesOfItems.set(items, lines);
    }
    return lines;
}

function readLines(items) {
    const lines = [];
    for (const [name, entries] of Object.entries(items)) {
        const groups = new Map();
        for (const entry of Array.isArray(entries) ? entries : []) {
            const key = modifierKey(entry);
            groups.set(key, (groups.get(key) || 0) + 1);
        }
        for (const [key, count] of groups) {
            lines.push({ name, count, key });
        }
    }
    return lines;
}

// The modifier texts of a line of itemLines(), or null for a line without.
export function lineModifiers(line) {
    return line.key === NO_MODIFIERS ? null : line.key.split(MODIFIER_SEPARATOR);
}

// A line is the same line whatever order its modifiers come in.
export function lineIdentity(line) {
    const modifiers = lineModifiers(line);
    return modifiers === null ? line.name : line.name + '\u0000' + [...modifiers].sort().join('\u0000');
}
