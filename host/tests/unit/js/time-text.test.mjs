import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clockText, minutesSecondsText, timeOfDayText } from '../../../../src/time-text.js';

test('a span reads in whole minutes and seconds, rounded down, never below nothing', () => {
    const cases = [
        [0, '0:00'], [999, '0:00'], [9000, '0:09'], [9999, '0:09'], [125000, '2:05'],
        [59999, '0:59'], [60000, '1:00'], [75 * 60000 + 2000, '75:02'], [-5000, '0:00'],
    ];
    for (const [ms, text] of cases) {
        assert.equal(minutesSecondsText(ms), text, String(ms));
    }
});

test('the clock and a time of day have two digits in every field', () => {
    const morning = new Date(2026, 0, 2, 7, 5, 9);
    assert.equal(clockText(morning), '07:05:09');
    assert.equal(timeOfDayText(morning), '07:05');
    assert.equal(clockText(new Date(2026, 0, 2, 23, 59, 59)), '23:59:59');
});
