import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itemLines } from '../../../../src/items.js';
import { longestPrep, orderPacing, startWatch } from '../../../../src/pacing.js';

const T = 1_800_000_000_000;
const running = (items, extra = {}) => ({ items, elapsed: 0, runningSince: T, ...extra });

test('each line starts at the target less its own time, never before the order came', () => {
    const items = {
        Steak: [{ prepSeconds: 720, modifiers: ['rare'] }, { prepSeconds: 600, modifiers: ['rare'] }],
        Salad: [{ prepSeconds: 120 }, { prepSeconds: 'x' }],
        Steak2: [{ modifiers: ['well'] }],
    };
    // [order, starts by line (ms after T), longest]
    const cases = [
        // Its longest line, 12 minutes (the steak's two entries, one line), fires at once.
        [running(items), [0, 10 * 60000, 12 * 60000], 720000],
        // Due in 20 minutes: the target is the due time.
        [running(items, { dueAt: T + 20 * 60000 }), [8 * 60000, 18 * 60000, 20 * 60000], 720000],
        // Due in 5 minutes: what takes longer starts at once, not before.
        [running(items, { dueAt: T + 5 * 60000 }), [0, 3 * 60000, 5 * 60000], 720000],
        // Its timer ran 2 minutes before now: it came 2 minutes ago.
        [running(items, { elapsed: 120000 }), [-120000, 8 * 60000, 10 * 60000], 720000],
    ];
    for (const [order, starts, longest] of cases) {
        assert.deepEqual(itemLines(order.items).map(line => line.name), ['Steak', 'Salad', 'Steak2']);
        assert.deepEqual(orderPacing(order).starts.map(start => start - T), starts, JSON.stringify(order));
        assert.equal(longestPrep(order), longest);
    }
    // Not paced: no entry says its time, or the timer stands still (served).
    assert.equal(orderPacing(running({ Tea: [{}] })), null);
    assert.equal(longestPrep(running({ Tea: [{ prepSeconds: -1 }] })), null);
    assert.equal(orderPacing({ ...running(items), runningSince: null }), null);
});

test('the watch says when a line to make later has started since it last looked, and only then', () => {
    const M = 60000;
    // A steak of 10 minutes, fired at once, and a salad of 2, which starts at 8.
    const items = { Steak: [{ prepSeconds: 600 }], Salad: [{ prepSeconds: 120 }] };
    const first = { orderId: 'a', ...running(items) };
    const due = (order, minutes) => ({ ...order, dueAt: T + minutes * M });
    const second = { orderId: 'b', ...running({ ...items }) };
    const watch = startWatch();
    // [what happens, the open orders, minutes after T, whether a line started]
    const steps = [
        ['the first look', [first], 0, false],
        ['a minute on', [first], 1, false],
        ['the salad starts', [first], 8, true],
        ['nothing more to start', [first], 9, false],
        ['a new order, its lines to come', [first, due(second, 30)], 9, false],
        ['its due time moved later', [first, due(second, 40)], 10, false],
        ['moved so soon that its lines start', [first, due(second, 11)], 10, true],
        ['the clock set back before the first salad started', [first, due(second, 11)], 5, false],
        ['and on again past it', [first, due(second, 11)], 9, true],
        ['the first due later: its lines wait again', [due(first, 30), due(second, 11)], 12, false],
        ['the first gone while they wait', [due(second, 11)], 13, false],
        ['back once they have started: not seen starting', [due(first, 30), due(second, 11)], 29, false],
        ['due later again: its started lines wait again', [due(first, 45), due(second, 11)], 30, false],
        ['and start', [due(first, 45), due(second, 11)], 44, true],
    ];
    for (const [what, orders, minutes, started] of steps) {
        assert.equal(watch(orders, T + minutes * M), started, what);
    }
});
