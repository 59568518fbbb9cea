import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clockText, dueText, minutesSecondsText, timeLeftText, timeOfDayText } from '../../../../src/time-text.js';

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

test('the time left to a release is rounded up, in hours past an hour, never below nothing', () => {
    const cases = [
        [0, '0:00'], [1, '0:01'], [1000, '0:01'], [845000, '14:05'], [844001, '14:05'], [3599000, '59:59'],
        [3600000, '1:00:00'], [3750000, '1:02:30'], [26 * 3600000, '26:00:00'], [-5000, '0:00'],
    ];
    for (const [ms, text] of cases) {
        assert.equal(timeLeftText(ms), text, String(ms));
    }
});

test('a due time is the time of day today, and its date on any other day', () => {
    const now = new Date(2027, 0, 3, 17, 45).getTime();
    const cases = [
        [new Date(2027, 0, 3, 18, 30), 'due 18:30'], [new Date(2027, 0, 3, 0, 5), 'due 00:05'],
        [new Date(2027, 0, 4, 18, 30), 'due Mon 4 Jan 18:30'], [new Date(2027, 0, 2, 23, 59), 'due Sat 2 Jan 23:59'],
        [new Date(2028, 0, 3, 18, 30), 'due Mon 3 Jan 18:30'],
    ];
    for (const [due, text] of cases) {
        assert.equal(dueText(due.getTime(), now), text, String(due));
    }
});
