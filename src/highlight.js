// The notes a station flags on its tickets (allergies, special
// instructions): which rule's label an item name or a modifier text takes,
// worked out once per items object. The rules are the station's
// ("Highlight", station-config.js), each { label, words } with its words
// in lower case. No DOM.

import { itemLines, lineIdentity, lineModifiers } from './items.js';

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

// Whether `form` stands in `text` with no letter or digit right before or
// after it. Every character of it is literal.
function standsWhole(form, text) {
    for (let at = text.indexOf(form); at >= 0; at = text.indexOf(form, at + 1)) {
        const before = text[at - 1];
        const after = text[at + form.length];
        if ((before === undefined || !LETTER_OR_DIGIT.test(before)) && (after === undefined || !LETTER_OR_DIGIT.test(after))) {
            return true;
        }
    }
    return false;
}

// The forms a word (in lower case) is written in: itself and, when it ends
// in a letter, its plural as cooks write it ("nut": "nuts"; "cashew":
// "cashews"; "anchovy": "anchovies"; "peach": "peaches").
function formsOf(word) {
    const forms = [word];
    if (/\p{L}$/u.test(word)) {
        forms.push(word + 's', word + 'es');
        if (/[^aeiou]y$/.test(word)) {
            forms.push(word.slice(0, -1) + 'ies');
        }
    }
    return forms;
}

// Whether `word` (in lower case) stands whole in `text` (in lower case), in
// one of its forms: "nut" stands in "no nut", "nuts" and "nut-free", not in
// "walnut", "donut" or "Nutella".
function standsIn(word, text) {
    return formsOf(word).some(form => standsWhole(form, text));
}

// The labels of texts already matched against the rules in `known.rules`:
// the counts' rows are the same few texts at every redraw. Let go whole
// when it grows past what a menu holds.
const MAX_KNOWN_TEXTS = 10000;
let known = { rules: null, labels: new Map() };

// The label of the first of `rules` that matches `text`, or null.
export function labelOf(text, rules) {
    if (rules.length === 0) {
        return null;
    }
    if (known.rules !== rules || known.labels.size > MAX_KNOWN_TEXTS) {
        known = { rules, labels: new Map() };
    }
    const key = String(text);
    let label = known.labels.get(key);
    if (label === undefined) {
        const lower = key.toLowerCase();
        const rule = rules.find(candidate => candidate.words.some(word => standsIn(word, lower)));
        label = rule === undefined ? null : rule.label;
        known.labels.set(key, label);
    }
    return label;
}

// Per items object and rules: the labels of its lines.
const flagsOfItems = new WeakMap();

// The labels of each line of itemLines(items): { lines: [{ line, modifiers:
// [each modifier's] }], labels, flagged } where `line` is the item name's
// label or null, `labels` every label of the ticket once, in the rules'
// order (empty when nothing matches), and `flagged` the identities
// (lineIdentity()) of the lines that carry a label.
export function itemFlags(items, rules) {
    const known = items !== null && typeof items === 'object' ? flagsOfItems.get(items) : undefined;
    if (known !== undefined && known.rules === rules) {
        return known.flags;
    }
    const lines = itemLines(items).map(line => ({
        line: labelOf(line.name, rules),
        modifiers: (lineModifiers(line) || []).map(text => labelOf(text, rules)),
    }));
    const found = new Set(lines.flatMap(flag => [flag.line, ...flag.modifiers]));
    const flags = {
        lines,
        labels: [...new Set(rules.map(rule => rule.label))].filter(label => found.has(label)),
        flagged: itemLines(items).filter((line, i) => lines[i].line !== null || lines[i].modifiers.some(label => label !== null))
            .map(lineIdentity),
    };
    if (items !== null && typeof items === 'object') {
        flagsOfItems.set(items, { rules, flags });
    }
    return flags;
}

// The labels the lines [from, to) of a ticket carry (`flags`, of
// itemFlags(); a line past the order's own, one its changes removed,
// carries none), in the order they stand; of line `from`, those of its
// modifiers from `modifier` on alone, where it is taken from there.
export function labelsOfLines(flags, from, to, modifier = 0) {
    return flags.lines.slice(from, to).flatMap((flag, i) => (i === 0 && modifier > 0
        ? flag.modifiers.slice(modifier) : [flag.line, ...flag.modifiers])).filter(label => label !== null);
}

// The text of a marker that stands for lines left out of view: `text`
// ("+19 more") and the labels those lines carry, each once ("+19 more ·
// ALLERGY"), so that a flagged note out of view is never out of mind.
export function hiddenText(text, labels) {
    return labels.length === 0 ? text : text + ' \u00b7 ' + [...new Set(labels)].join(' ');
}
