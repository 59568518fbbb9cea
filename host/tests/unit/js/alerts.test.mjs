import { test } from 'node:test';
import assert from 'node:assert/strict';
import { advanceClock } from './clock-stub.mjs';
import { chimesFor, lateWatch, soundGate } from '../../../../src/alerts.js';

test('which new orders chime, by the station\'s "Chime"', () => {
    const cases = [
        ['first', 'first', true], ['first', 'added', false], ['first', 'updated', false],
        ['every', 'first', true], ['every', 'added', true], ['every', 'updated', false], ['every', 'ignored', false],
        ['off', 'first', false], ['off', 'added', false],
    ];
    for (const [chime, change, expected] of cases) {
        assert.equal(chimesFor(change, chime), expected, chime + ' ' + change);
    }
});

test('a sound at most once in any two seconds', () => {
    const gate = soundGate();
    const cases = [[1000, true], [1000, false], [2999, false], [3000, true], [4500, false], [5000, true], [9000, true]];
    for (const [now, expected] of cases) {
        assert.equal(gate(now), expected, String(now));
    }
});

test('an order turning late is heard once; one first seen late, or void, is not', () => {
    const turnedLate = lateWatch();
    const order = (orderId, elapsed, status = 'Total') => ({ orderId, elapsed, runningSince: Date.now(), status });
    const running = [order('a', 80000), order('b', 95000), order('v', 80000, 'Void')];
    assert.equal(turnedLate(running, 90000), false, 'b was late when first seen');
    advanceClock(9000);
    assert.equal(turnedLate(running, 90000), false, 'a is at 89 s');
    advanceClock(1000);
    assert.equal(turnedLate(running, 90000), true, 'a turned late');
    advanceClock(1000);
    assert.equal(turnedLate(running, 90000), false, 'once');
    // A new order turns late later; a void one never sounds.
    const fresh = order('c', 89500);
    assert.equal(turnedLate([...running, fresh], 90000), false);
    advanceClock(500);
    assert.equal(turnedLate([...running, fresh], 90000), true);
});
