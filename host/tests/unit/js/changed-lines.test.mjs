import { test } from 'node:test';
import assert from 'node:assert/strict';
import { changeMarks, endChangeMarks, lineChanges, noteItemsChange, pruneChangeMarks } from '../../../../src/changed-lines.js';
import { itemLines, lineModifiers } from '../../../../src/items.js';

// Items written short: a name maps to its entries, each its modifier list.
const items = short => Object.fromEntries(Object.entries(short).map(
    ([name, entries]) => [name, entries.map(modifiers => (modifiers.length ? { modifiers } : {}))]));
const shown = line => [line.count, line.name, lineModifiers(line)];

test('the line diff: new lines, counts changed with the count they had, lines gone', () => {
    const cases = [
        ['nothing changed', { Fries: [[], []] }, { Fries: [[], []] }, null],
        ['a new item', { Fries: [[]] }, { Fries: [[]], Burger: [['no onion']] },
            { marks: [null, 'added'], removed: [] }],
        ['a count up and one down', { Fries: [[]], Shake: [[], [], []] }, { Fries: [[], []], Shake: [[]] },
            { marks: [{ was: 1 }, { was: 3 }], removed: [] }],
        ['an item gone, with its modifiers', { Soup: [['no salt']], Fries: [[]] }, { Fries: [[]] },
            { marks: [null], removed: [[1, 'Soup', ['no salt']]] }],
        ['new modifiers make a new line, the old list is gone',
            { Burger: [['no onion']] }, { Burger: [['no onion', 'extra cheese']] },
            { marks: ['added'], removed: [[1, 'Burger', ['no onion']]] }],
        ['the same modifiers in another order are the same line',
            { Burger: [['no onion', 'extra cheese']] }, { Burger: [['extra cheese', 'no onion']] }, null],
        ['the same modifiers in two orders count as one line',
            { Burger: [['a', 'b']] }, { Burger: [['a', 'b'], ['b', 'a']] },
            { marks: [null, { was: 0 }], removed: [] }],
        ['a plain line and a line with modifiers are two lines',
            { Tea: [[]] }, { Tea: [['lemon']] },
            { marks: ['added'], removed: [[1, 'Tea', null]] }],
        ['everything gone', { Tea: [[]] }, {}, { marks: [], removed: [[1, 'Tea', null]] }],
    ];
    for (const [name, before, after, expected] of cases) {
        const changes = lineChanges(itemLines(items(before)), itemLines(items(after)));
        assert.deepEqual(changes && { marks: changes.marks, removed: changes.removed.map(shown) }, expected, name);
    }
});

test('marks build up from the lines the cook had, until the cook has had the ticket', () => {
    const order = { orderId: 'm1', items: items({ Fries: [[]], Soup: [[]] }) };
    const update = short => {
        const previous = order.items;
        order.items = items(short);
        noteItemsChange(order, previous);
    };
    assert.equal(changeMarks(order), null, 'a first appearance carries no marks');
    update({ Fries: [[], []], Soup: [[]] });
    update({ Fries: [[], []], Burger: [[]] });
    // Against what the cook had: fries were 1, soup is gone, the burger new.
    const marks = changeMarks(order);
    assert.deepEqual(marks.marks, [{ was: 1 }, 'added']);
    assert.deepEqual(marks.removed.map(shown), [[1, 'Soup', null]]);
    assert.equal(changeMarks(order), marks, 'worked out once for the same items');
    // Back to what the cook had: nothing to mark.
    update({ Fries: [[]], Soup: [[]] });
    assert.equal(changeMarks(order), null);

    update({ Fries: [[]] });
    endChangeMarks(order);
    assert.equal(changeMarks(order), null, 'the cook has had it');
    update({ Fries: [[]], Tea: [[]] });
    assert.deepEqual(changeMarks(order).removed, [], 'the next change is against the ticket as the cook had it');
    assert.deepEqual(changeMarks(order).marks, [null, 'added']);
});

test('marks end with their order leaving the station', () => {
    const kept = { orderId: 'k', items: items({ Fries: [[]] }) };
    const gone = { orderId: 'g', items: items({ Fries: [[]] }) };
    for (const order of [kept, gone]) {
        const previous = order.items;
        order.items = items({ Fries: [[], []] });
        noteItemsChange(order, previous);
    }
    pruneChangeMarks([kept]);
    assert.notEqual(changeMarks(kept), null);
    assert.equal(changeMarks(gone), null);
});
