import { test } from 'node:test';
import assert from 'node:assert/strict';
import { allDayCounts, holdsItem, openCounts } from '../../../../src/all-day.js';
import { adoptDoneLines, isLineDone, keepDoneLinesWith, pruneDoneLines, toggleLineDone } from '../../../../src/done-lines.js';
import { itemLines } from '../../../../src/items.js';
import * as state from '../../../../src/display-state.js';

// An order record: `items` maps a name to its entries, each a modifier list
// ([] for none).
const order = (id, items, status = 'Total') => ({
    orderId: id, status,
    items: Object.fromEntries(Object.entries(items).map(([name, entries]) =>
        [name, entries.map(modifiers => (modifiers.length ? { modifiers } : {}))])),
});
const notDone = () => false;
// The counts as [name, count, [[modifiers, count], ...]].
const rows = counts => counts.map(item => [item.name, item.count, item.modifiers.map(m => [m.name, m.count])]);

test('all-day counts add items across orders, modifier lists under their item', () => {
    const cases = [
        ['one item with and without modifiers',
            [order('a', { Fries: [[], [], ['large']] }), order('b', { Fries: [['large'], []] })],
            [['Fries', 5, [['large', 2]]]]],
        ['modifier lists in another order are one row',
            [order('a', { Burger: [['no onion', 'extra cheese']] }), order('b', { Burger: [['extra cheese', 'no onion']] })],
            [['Burger', 2, [['extra cheese, no onion', 2]]]]],
        ['highest count first, then by name',
            [order('a', { Shake: [[]], Fries: [[], []], Burger: [[], []] })],
            [['Burger', 2, []], ['Fries', 2, []], ['Shake', 1, []]]],
        ['modifier rows sorted the same way',
            [order('a', { Fries: [['salt'], ['large'], ['large'], ['cajun']] })],
            [['Fries', 4, [['large', 2], ['cajun', 1], ['salt', 1]]]]],
        ['a void order counts nothing',
            [order('a', { Fries: [[]] }, 'Void'), order('b', { Fries: [[]] })],
            [['Fries', 1, []]]],
        ['no orders, no rows', [], []],
        ['items that are not a list count nothing',
            [{ orderId: 'x', items: { Fries: 'three' } }, { orderId: 'y', items: null }],
            []],
    ];
    for (const [what, orders, expected] of cases) {
        assert.deepEqual(rows(allDayCounts(orders, notDone)), expected, what);
    }
});

test('lines marked done leave the counts, and come back when their count grows', () => {
    const kept = [];
    keepDoneLinesWith(marks => kept.push(marks.length));
    adoptDoneLines([]);
    const first = order('a', { Fries: [[], []], Burger: [['no onion']] });
    const second = order('b', { Fries: [[]] });
    const [fries] = itemLines(first.items);
    toggleLineDone(first, fries);
    assert.deepEqual(rows(allDayCounts([first, second], isLineDone)), [['Burger', 1, [['no onion', 1]]], ['Fries', 1, []]]);
    assert.equal(holdsItem(first, 'Fries', isLineDone), false);
    assert.equal(holdsItem(second, 'Fries', isLineDone), true);

    // An update that keeps the line, or makes it smaller, keeps it done. An
    // update replaces an order's items whole, as here.
    first.items = { ...first.items, Fries: [{}] };
    pruneDoneLines([first, second]);
    assert.equal(isLineDone(first, itemLines(first.items)[0]), true);
    // A line whose count grows is no longer done, and its mark is dropped.
    first.items = { ...first.items, Fries: [{}, {}, {}] };
    pruneDoneLines([first, second]);
    assert.equal(isLineDone(first, itemLines(first.items)[0]), false);
    first.items = { ...first.items, Fries: [{}] };
    assert.equal(isLineDone(first, itemLines(first.items)[0]), false);

    // A second tap unmarks; an order that leaves takes its marks along.
    const [burger] = itemLines(first.items).filter(line => line.name === 'Burger');
    toggleLineDone(first, burger);
    toggleLineDone(first, burger);
    assert.equal(isLineDone(first, burger), false);
    toggleLineDone(second, itemLines(second.items)[0]);
    pruneDoneLines([first]);
    assert.equal(isLineDone(second, itemLines(second.items)[0]), false);
    // The host was told of each change, and of nothing else.
    assert.deepEqual(kept, [1, 0, 1, 0, 1, 0]);
});

test('kept marks are adopted as the host gives them back, anything else skipped', () => {
    const line = { name: 'Fries', key: '__NO_MODIFIERS__', count: 2 };
    adoptDoneLines([{ order: 'a', name: 'Fries', key: '__NO_MODIFIERS__', count: 2 }, null, 'x', { order: 'a', name: 5 }]);
    assert.equal(isLineDone({ orderId: 'a' }, line), true);
    adoptDoneLines('not a list');
    assert.equal(isLineDone({ orderId: 'a' }, line), false);
});

test('the open counts, read again between changes, follow each change they count', () => {
    let now = 1_000_000_000;
    const clock = Date.now;
    Date.now = () => now;
    try {
        keepDoneLinesWith(() => {});
        adoptDoneLines([]);
        state.loadSnapshot([], []);
        // A paced order: the salad starts 8 minutes after the steak.
        state.applyUpdate({ orderId: 1, orderHash: 'a', orderStatus: 'Total',
            items: { Steak: [{ prepSeconds: 600 }], Salad: [{ prepSeconds: 120 }] } });
        state.applyUpdate({ orderId: 2, orderHash: 'b', items: { Fries: [{}] } });
        const steak = () => itemLines(state.orders[0].items).find(line => line.name === 'Steak');
        const steps = [
            ['an update changes an order\'s items', () => state.applyUpdate({ orderId: 2, orderHash: 'b', items: { Fries: [{}, {}] } })],
            ['an order turns void', () => state.applyUpdate({ orderId: 2, orderHash: 'b', items: { Fries: [{}, {}] }, orderStatus: 'Void' })],
            ['a line is marked done', () => toggleLineDone(state.orders[0], steak())],
            ['a paced line\'s start comes', () => { now += 8 * 60000; }],
            ['the clock is set back', () => { now -= 60000; }],
            ['a new order comes', () => state.applyUpdate({ orderId: 3, orderHash: 'c', items: { Tea: [{}] } })],
            ['an order is served', () => { state.selectOrder(2); state.serveSelected(); }],
        ];
        const seen = () => openCounts().map(item => [item.name, item.count, item.later ?? 0]);
        let before = seen();
        for (const [what, change] of steps) {
            change();
            const after = seen();
            assert.deepEqual(after, allDayCounts(state.orders, isLineDone, now).map(item => [item.name, item.count, item.later ?? 0]), what);
            assert.notDeepEqual(after, before, what + ': the counts change');
            assert.equal(seen().length, after.length, what + ': read again, the same');
            before = after;
        }
    } finally {
        Date.now = clock;
    }
});
