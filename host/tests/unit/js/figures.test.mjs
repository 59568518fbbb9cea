import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setClock } from './clock-stub.mjs';
import * as figures from '../../../../src/figures.js';

test('a snapshot\'s figures keep only numbers, and hour 0 is midnight', () => {
    figures.replaceFigures({ servedTimesThisHour: [1000, '2000', null, 3000], hourlyAverages: 'none', currentHour: 0 });
    assert.deepEqual(figures.servedTimesThisHour, [1000, 3000]);
    assert.deepEqual(figures.hourlyAverages, []);
    assert.equal(figures.currentHour, 0);
});

test('an impossible hour gives way to the local clock', () => {
    setClock(new Date(2026, 11, 17, 14, 30));
    for (const currentHour of [24, -1, 2.5, '3', undefined]) {
        figures.replaceFigures({ currentHour });
        assert.equal(figures.currentHour, 14, String(currentHour));
    }
});

test('a new hour closes the last one\'s bucket into its mean', () => {
    setClock(new Date(2026, 11, 17, 11, 59, 50));
    figures.replaceFigures({ servedTimesThisHour: [], hourlyAverages: [], currentHour: 11 });
    figures.recordServiceTime(40000);
    figures.recordServiceTime(60000);
    assert.equal(figures.averagesText(), '50 / 0');
    setClock(new Date(2026, 11, 17, 12, 0, 5));
    figures.recordServiceTime(20000);
    assert.deepEqual(figures.hourlyAverages, [40000], 'the serve that finds the new hour counts in the closing one');
    assert.deepEqual(figures.servedTimesThisHour, []);
    assert.equal(figures.currentHour, 12);
});

test('a void serve adds no time but still closes an old hour; an empty hour adds no mean', () => {
    setClock(new Date(2026, 11, 17, 9, 0));
    figures.replaceFigures({ servedTimesThisHour: [], hourlyAverages: [30000], currentHour: 8 });
    figures.recordServiceTime(undefined);
    assert.deepEqual(figures.hourlyAverages, [30000]);
    assert.equal(figures.currentHour, 9);
});

// Every rounding case of the footer's figures: the page test only checks
// that the footer shows them.
test('figures read in whole seconds, halves away from zero', () => {
    const cases = [
        [[], [], '0 / 0'],
        [[1000, 2000], [], '2 / 0'],
        [[499], [], '0 / 0'],
        [[500], [], '1 / 0'],
        [[1499], [], '1 / 0'],
        [[1500], [2500], '2 / 3'],
        [[2499.9], [], '2 / 0'],
        [[], [60000, 30000], '0 / 45'],
        [[], [10000, 20000], '0 / 15'],
        [[-1500], [-400], '-2 / -0'],
        [[-400], [-1500], '-0 / -2'],
        [[1000.4, 1000.4], [1499.6], '1 / 1'],
    ];
    for (const [thisHour, closed, text] of cases) {
        figures.replaceFigures({ servedTimesThisHour: thisHour, hourlyAverages: closed, currentHour: new Date().getHours() });
        assert.equal(figures.averagesText(), text, JSON.stringify([thisHour, closed]));
    }
});
