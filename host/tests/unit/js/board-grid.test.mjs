import { test } from 'node:test';
import assert from 'node:assert/strict';
import { boardGrid } from '../../../../src/board-grid.js';

test('the board holds as many cards as the page has shares of 512×384', () => {
    // [page width, height in CSS pixels, what it is], columns, rows
    const cases = [
        [1024, 768, 'the fixed window', 2, 2],
        [1920 / 1.40625, 768, '1920×1080 at its scale', 3, 2],
        [1366, 768, '1366×768', 3, 2],
        [1280 / (1024 / 768), 768, '1280×1024 at its scale', 2, 2],
        [1024, 1920 / (1080 / 1024), '1080×1920 portrait', 2, 5],
        [960, 540, '1920×1080 at zoom 2', 2, 1],
        [3840, 2160, '1920×1080 at zoom 0.5', 8, 6],
        [200, 150, 'a page smaller than one share', 1, 1],
    ];
    for (const [width, height, what, columns, rows] of cases) {
        assert.deepEqual(boardGrid(width, height), { columns, rows, cards: columns * rows }, what);
    }
});
