import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itemLines } from '../../../../src/items.js';
import { longestPrep, orderPacing } from '../../../../src/pacing.js';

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
