import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itemLines, lineModifiers, shownText, statusLabel } from '../../../../src/items.js';

const shown = items => itemLines(items).map(line => [line.name, line.count, lineModifiers(line)]);

test('an item is one line per distinct modifier list, with its count', () => {
    const cases = [
        ['plain entries count together',
            { Fries: [{}, {}, { modifiers: [] }] },
            [['Fries', 3, null]]],
        ['each modifier list is a line of its own, in order of first sight',
            { Burger: [{ modifiers: ['no onion'] }, {}, { modifiers: ['no onion'] }, { modifiers: ['no onion', 'extra cheese'] }] },
            [['Burger', 2, ['no onion']], ['Burger', 1, null], ['Burger', 1, ['no onion', 'extra cheese']]]],
        ['the same modifiers in another order are another line',
            { Soda: [{ modifiers: ['ice', 'lemon'] }, { modifiers: ['lemon', 'ice'] }] },
            [['Soda', 1, ['ice', 'lemon']], ['Soda', 1, ['lemon', 'ice']]]],
        ['entries that are not objects count as plain',
            { Tea: [null, 7, 'x'] },
            [['Tea', 3, null]]],
        ['an item whose entries are not a list has no lines',
            { Tea: 'two', Cake: [{}] },
            [['Cake', 1, null]]],
    ];
    for (const [name, items, expected] of cases) {
        assert.deepEqual(shown(items), expected, name);
    }
});

test('items that are not an object give no lines', () => {
    for (const items of [null, undefined, 'Fries', 3]) {
        assert.deepEqual(itemLines(items), [], String(items));
    }
});

test('texts from the server are cut at 200 characters, shorter ones shown whole', () => {
    assert.equal(shownText('a'.repeat(200)), 'a'.repeat(200));
    assert.equal(shownText('a'.repeat(201)), 'a'.repeat(200) + '\u2026');
    assert.equal(shownText(42), '42');
});

test('a missing status reads "In Progress"', () => {
    for (const status of [undefined, null, '']) {
        assert.equal(statusLabel(status), 'In Progress');
    }
    assert.equal(statusLabel('Paid'), 'Paid');
    assert.equal(statusLabel(0), '0');
});
