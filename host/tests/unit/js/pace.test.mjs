import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setClock } from './clock-stub.mjs';
import { PACE_WINDOW_MS, paceFigures, paceRecalled, paceServed, paceTexts } from '../../../../src/pace.js';

const start = new Date(2026, 11, 17, 18, 0, 0).getTime();
const minutes = m => m * 60000;
const order = (elapsed, runningFor = null, status = undefined) =>
    ({ elapsed, runningSince: runningFor === null ? null : Date.now() - runningFor, status });

test('the strip counts the open and the late orders and the oldest one\'s time, as each runs now', () => {
    setClock(start);
    // [active orders, late after, figures' open, late, oldest]
    const cases = [
        [[], 90000, 0, 0, null],
        [[order(5000), order(90000), order(0, 125000)], 90000, 3, 2, 125000],
        [[order(89999), order(0, 89000)], 90000, 2, 0, 89999],
        [[order(-4000)], 90000, 1, 0, -4000],
        [[order(95000, null, 'Void'), order(91000, null, 'Paid')], 90000, 2, 1, 95000],
    ];
    for (const [active, lateAfter, open, late, oldest] of cases) {
        const figures = paceFigures(active, lateAfter);
        assert.deepEqual([figures.open, figures.late, figures.oldest, figures.warned], [open, late, oldest, null],
            JSON.stringify(active));
    }
    // Where the station warns: those warned and not yet late.
    assert.equal(paceFigures([order(59000), order(60000), order(89999, null, 'Void'), order(95000)], 90000, start, 60000)
        .warned, 1);
});

test('the mean takes this display\'s serves of the last 15 minutes, once each, without void ones or recalled ones', () => {
    // Steps: [minutes from the start, what happens, the mean in seconds or null].
    const a = {}, b = {}, c = {}, v = {};
    const steps = [
        [0, () => {}, null],
        [0, () => paceServed(a, 60000), 60],
        [1, () => paceServed(b, 120000), 90],
        [2, () => paceServed(v, undefined), 90],
        // Recalled, b no longer counts; served again, it counts with its new time.
        [3, () => paceRecalled(b), 60],
        [4, () => paceServed(b, 180000), 120],
        [4, () => paceServed(c, 30000), 90],
        // A's serve falls out 15 minutes after it was made, not a moment before.
        [15 - 1 / 60000, () => {}, 90],
        [15, () => {}, 105],
        [18.9, () => {}, 105],
        [19, () => {}, null],
    ];
    for (const [at, step, mean] of steps) {
        setClock(start + minutes(at));
        step();
        const figures = paceFigures([], 90000);
        assert.equal(figures.mean === null ? null : figures.mean / 1000, mean, 'at ' + at + ' min');
    }
    assert.equal(PACE_WINDOW_MS, minutes(15));
});

test('the strip writes minutes and seconds, and a dash for a time it does not have', () => {
    const cases = [
        [{ open: 0, late: 0, oldest: null, mean: null }, ['Open 0', 'Late 0', 'Oldest \u2013', '15 min \u2013', '']],
        [{ open: 12, late: 3, oldest: 75 * 60000 + 2999, mean: 95500, warned: 4 },
            ['Open 12', 'Late 3', 'Oldest 75:02', '15 min 1:35', 'Warn 4']],
        [{ open: 1, late: 0, oldest: -4000, mean: 0, warned: null }, ['Open 1', 'Late 0', 'Oldest 0:00', '15 min 0:00', '']],
    ];
    for (const [figures, texts] of cases) {
        assert.deepEqual(paceTexts(figures), texts);
    }
});
