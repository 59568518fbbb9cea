import { test } from 'node:test';
import assert from 'node:assert/strict';
import { adoptReleased, isHeld, keepReleasedWith, orderTimes, putOnBoard, releaseOf } from '../../../../src/releases.js';

const MINUTE = 60000;
const NOW = 1_800_000_000_000;

test('a due or release time is a finite number, or the order is shown at once with one line', () => {
    const cases = [
        [{}, null, null, null],
        [{ dueAt: NOW }, NOW, null, null],
        [{ dueAt: NOW, releaseAt: NOW - MINUTE }, NOW, NOW - MINUTE, null],
        [{ dueAt: null }, null, null, null],
        [{ dueAt: '18:30' }, null, null, '"dueAt" is string "18:30"'],
        [{ dueAt: NOW, releaseAt: Infinity }, null, null, '"releaseAt" is a number too large to hold'],
        [{ dueAt: NaN, releaseAt: {} }, null, null, '"dueAt" is a number too large to hold, "releaseAt" is map'],
    ];
    for (const [source, dueAt, releaseAt, problem] of cases) {
        assert.deepEqual(orderTimes(source), { dueAt, releaseAt, problem }, JSON.stringify(source));
    }
});

test('an order is held until its release, given or its due time less the lead, and timed from it', async () => {
    const kept = [];
    keepReleasedWith(list => kept.push(list));
    adoptReleased([{ order: 'shown', late: 0 }, { order: 'said', late: 5 * MINUTE }, { order: 'bad', late: 'x' }]);
    // [order, held at NOW, release, timer at NOW, marked late]
    const cases = [
        [{ orderId: 'now' }, false, null, undefined, undefined],
        [{ orderId: 'in30', dueAt: NOW + 30 * MINUTE }, true, NOW + 15 * MINUTE, undefined, undefined],
        [{ orderId: 'given', dueAt: NOW + 30 * MINUTE, releaseAt: NOW + 5 * MINUTE }, true, NOW + 5 * MINUTE, undefined,
            undefined],
        [{ orderId: 'onTime', dueAt: NOW + 15 * MINUTE }, false, NOW, 0, 0],
        [{ orderId: 'late30s', dueAt: NOW + 15 * MINUTE - 30000 }, false, NOW - 30000, 30000, 0],
        [{ orderId: 'late10m', dueAt: NOW + 5 * MINUTE }, false, NOW - 10 * MINUTE, 10 * MINUTE, 10 * MINUTE],
        // On this board before: never held again (a clock set back), and not said late again.
        [{ orderId: 'shown', dueAt: NOW + 60 * MINUTE }, false, NOW + 45 * MINUTE, -45 * MINUTE, 0],
        [{ orderId: 'said', dueAt: NOW - 60 * MINUTE }, false, NOW - 75 * MINUTE, 75 * MINUTE, 5 * MINUTE],
        [{ orderId: 'bad', dueAt: NOW - 60 * MINUTE }, false, NOW - 75 * MINUTE, 75 * MINUTE, 75 * MINUTE],
    ];
    for (const [order, held, release, timer, late] of cases) {
        assert.equal(isHeld(order, NOW), held, order.orderId);
        assert.equal(releaseOf(order), release, order.orderId);
        if (!held) {
            putOnBoard(order, NOW);
            assert.equal(order.runningSince === undefined ? undefined : NOW - order.runningSince + order.elapsed, timer,
                order.orderId);
            assert.equal(order.lateRelease, late, order.orderId);
        }
    }
    await Promise.resolve();
    assert.deepEqual(kept.at(-1), [
        { order: 'shown', late: 0 }, { order: 'said', late: 5 * MINUTE }, { order: 'onTime', late: 0 },
        { order: 'late30s', late: 0 }, { order: 'late10m', late: 10 * MINUTE }, { order: 'bad', late: 75 * MINUTE }]);
});
