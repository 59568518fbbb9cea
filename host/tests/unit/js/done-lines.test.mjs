import { test } from 'node:test';
import assert from 'node:assert/strict';
import { adoptDoneLines, isLineDone, keepDoneLinesWith, pruneDoneLines, toggleLineDone } from '../../../../src/done-lines.js';
import { itemLines } from '../../../../src/items.js';

// Items written short: a name maps to its entries, each its modifier list.
const items = short => Object.fromEntries(Object.entries(short).map(
    ([name, entries]) => [name, entries.map(modifiers => (modifiers.length ? { modifiers } : {}))]));
// An order's plain line of `name` (no modifiers).
const line = (order, name) => itemLines(order.items).find(each => each.name === name && each.key === '__NO_MODIFIERS__');

test('a mark lasts through an update that keeps its line, and no further', () => {
    // Order a's fries (2, plain) are marked done; then the orders on the
    // station become `after`: is a's fries line still done?
    const cases = [
        ['the same line', { a: { Fries: [[], []] } }, true],
        ['fewer of it', { a: { Fries: [[]] } }, true],
        ['more of it', { a: { Fries: [[], [], []] } }, false],
        ['other lines change around it', { a: { Fries: [[], []], Shake: [[]] } }, true],
        ['one of it now large: the plain line is fewer', { a: { Fries: [['large'], []] } }, true],
        ['all of it large: the plain line is gone', { a: { Fries: [['large'], ['large']] } }, false],
        ['the line gone', { a: { Shake: [[]] } }, false],
        ['the order gone', { b: { Fries: [[], []] } }, false],
    ];
    for (const [what, after, done] of cases) {
        const kept = [];
        keepDoneLinesWith(marks => kept.push(marks.length));
        adoptDoneLines([]);
        const a = { orderId: 'a', items: items({ Fries: [[], []] }) };
        toggleLineDone(a, line(a, 'Fries'));
        const orders = Object.entries(after).map(([orderId, short]) => ({ orderId, items: items(short) }));
        pruneDoneLines(orders);
        const now = orders.find(order => order.orderId === 'a');
        const fries = now && line(now, 'Fries');
        assert.equal(fries !== undefined && isLineDone(now, fries), done, what);
        // The host hears of the mark, and of its end only.
        assert.deepEqual(kept, done ? [1] : [1, 0], what);
    }
});

test('kept marks come back as the host gave them; entries that are not marks are skipped', () => {
    const cases = [
        ['a mark', [{ order: 'a', name: 'Fries', key: '__NO_MODIFIERS__', count: 2 }], true],
        ['no order', [{ name: 'Fries', key: '__NO_MODIFIERS__', count: 2 }], false],
        ['a count that is text', [{ order: 'a', name: 'Fries', key: '__NO_MODIFIERS__', count: '2' }], false],
        ['null and text among them', [null, 'x', { order: 'a', name: 'Fries', key: '__NO_MODIFIERS__', count: 2 }], true],
        ['not a list', { order: 'a' }, false],
    ];
    const a = { orderId: 'a', items: items({ Fries: [[], []] }) };
    for (const [what, kept, done] of cases) {
        adoptDoneLines(kept);
        assert.equal(isLineDone(a, line(a, 'Fries')), done, what);
    }
});
