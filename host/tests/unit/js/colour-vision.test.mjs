import { test } from 'node:test';
import assert from 'node:assert/strict';
import colourVision from '../../page/js/colour-vision.js';

const { VISIONS, parseColour, simulate, contrast, contrasts } = colourVision;
const round1 = value => Math.round(value * 10) / 10;

test('colours are read as the engine writes them, a translucent one over what lies under it', () => {
    const cases = [
        ['#ffffff', undefined, [255, 255, 255]], ['#3b4460', undefined, [59, 68, 96]], ['#f0a', undefined, [255, 0, 170]],
        ['rgb(1, 2, 3)', undefined, [1, 2, 3]], ['rgba(255, 255, 255, 0.5)', undefined, [128, 128, 128]],
        ['rgba(0, 0, 0, 0)', [255, 255, 255], [255, 255, 255]], ['red', undefined, null], ['#12345', undefined, null],
    ];
    for (const [text, under, colour] of cases) {
        assert.deepEqual(parseColour(text, under), colour, text);
    }
});

test('known pairs keep their published contrasts under each vision', () => {
    // [a, b, {vision: contrast to one decimal}]. Greys look alike to every
    // cook; the navy and the red of a late card's strip stand 2.4:1 apart
    // with full colour vision and 1.5:1 with protanopia; black on the flag
    // yellow stays high for all.
    const cases = [
        ['#ffffff', '#000000', { normal: 21, protanopia: 21, deuteranopia: 21, tritanopia: 21 }],
        ['#3b4460', '#ff0000', { normal: 2.4, protanopia: 1.5 }],
        ['#ffe600', '#000000', { normal: 16.6 }],
        ['#767676', '#ffffff', { normal: 4.5, protanopia: 4.5, deuteranopia: 4.5, tritanopia: 4.5 }],
    ];
    for (const [a, b, expected] of cases) {
        const found = contrasts(parseColour(a), parseColour(b));
        for (const [vision, ratio] of Object.entries(expected)) {
            assert.equal(round1(found[vision]), ratio, a + ' on ' + b + ', ' + vision);
        }
    }
});

test('each deficiency loses the colours it should, and only those', () => {
    const red = [255, 0, 0], green = [0, 160, 0], blue = [0, 0, 255];
    const olive = ([r, g, b]) => r >= g && g > b;
    // Both red-green deficiencies see red and green as yellows and olives.
    for (const vision of ['protanopia', 'deuteranopia']) {
        assert.ok(olive(simulate(red, vision)) && olive(simulate(green, vision)), vision);
    }
    // Tritanopia keeps red and sees blue as a teal.
    const [tr, tg] = simulate(red, 'tritanopia');
    assert.ok(tr > 200 && tg < 30, 'red ' + simulate(red, 'tritanopia'));
    const [br, bg, bb] = simulate(blue, 'tritanopia');
    assert.ok(br < 20 && bg > 50 && bb > bg, 'blue ' + simulate(blue, 'tritanopia'));
    assert.ok(!olive(simulate(green, 'tritanopia')));
    for (const vision of VISIONS) {
        assert.deepEqual(simulate([119, 119, 119], vision), [119, 119, 119], vision);
    }
    assert.deepEqual(simulate(green, 'normal'), green);
    assert.throws(() => simulate(red, 'dichromacy'));
});
