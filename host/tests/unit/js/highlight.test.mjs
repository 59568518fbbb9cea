import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itemFlags, labelOf } from '../../../../src/highlight.js';
import * as config from '../../../../src/station-config.js';
import { readFileSync } from 'node:fs';

// The station's rules for `highlight` as its "Highlight", and the lines said of it.
function rules(highlight) {
    const lines = [];
    config.applyStationConfig({ KVSNum: 1, ServerIP: '127.0.0.1', ServerWSPort: 1, Highlight: highlight },
        line => lines.push(line));
    return { rules: config.highlightRules, lines };
}

test('a word stands in a text whole or in its plural, in any case, every character literal', () => {
    const { rules: nut } = rules([{ label: 'ALLERGY', words: ['nut', 'gluten free', 'c++', '(spicy)', 'a.b'] }]);
    const cases = [
        ['no nut', 'ALLERGY'], ['NUT', 'ALLERGY'], ['(nut)', 'ALLERGY'], ['nut-free', 'ALLERGY'], ['Nut', 'ALLERGY'],
        ['walnut', null], ['Nutella', null], ['donut', null], ['nuts', 'ALLERGY'], ['NUTES', 'ALLERGY'], ['nutsy', null],
        ['nut2', null], ['2nut', null], ['', null],
        ['please: GLUTEN FREE bun', 'ALLERGY'], ['gluten  free', null], ['glutenfree', null], ['gluten frees', 'ALLERGY'],
        ['extra c++ sauce', 'ALLERGY'], ['c+', null], ['c++s', null], ['very (spicy)', 'ALLERGY'], ['spicy', null],
        ['a.b', 'ALLERGY'], ['axb', null], ['walnut, then nut', 'ALLERGY'], ['écrou nut', 'ALLERGY'], ['énut', null],
    ];
    for (const [text, label] of cases) {
        assert.equal(labelOf(text, nut), label, text);
    }
});

test('the first rule that matches gives the label; a ticket names each label once, in the rules\' order', () => {
    const { rules: two } = rules([{ label: 'VEGAN', words: ['vegan'] }, { label: 'ALLERGY', words: ['peanut', 'vegan'] }]);
    assert.equal(labelOf('vegan, no peanut', two), 'VEGAN');
    assert.equal(labelOf('no peanut', two), 'ALLERGY');
    const items = { 'Satay': [{ modifiers: ['no peanut'] }, {}], 'Vegan burger': [{}], 'Fries': [{ modifiers: ['large'] }] };
    const flags = itemFlags(items, two);
    assert.deepEqual(flags.lines.map(line => [line.line, line.modifiers]),
        [[null, ['ALLERGY']], [null, []], ['VEGAN', []], [null, [null]]]);
    assert.deepEqual(flags.labels, ['VEGAN', 'ALLERGY']);
    assert.equal(itemFlags(items, two), flags, 'worked out once per items object');
    assert.deepEqual(itemFlags({ Tea: [{}] }, two).labels, []);
});

test('"Highlight" rules that cannot be used are said and left out; the others apply', () => {
    const cases = [
        [undefined, [], []],
        [[{ label: 'ALLERGY', words: ['Nut'] }], [['ALLERGY', ['nut']]], []],
        ['nut', [], ['"Highlight" is string "nut", not a list of rules; no line is highlighted']],
        [[{ label: 'A', words: ['x'] }, { label: 'B', words: 'nut' }, 7, { label: '', words: ['y'] },
            { label: 'x'.repeat(25), words: ['y'] }, { label: 'C', words: [] }, { label: 'D', words: ['ok', ''] },
            { label: 'E', words: ['z'] }],
        [['A', ['x']], ['E', ['z']]],
        ['"Highlight" rule 2: "words" is string "nut", not a list of texts; the rule is not used',
            '"Highlight" rule 3: it is integer `7`, not an object; the rule is not used',
            '"Highlight" rule 4: "label" is string "", not a text of 1 to 24 characters; the rule is not used',
            '"Highlight" rule 5: "label" is string "' + 'x'.repeat(25) + '", not a text of 1 to 24 characters; the rule is not used',
            '"Highlight" rule 6: "words" is sequence, not a list of texts; the rule is not used',
            '"Highlight" rule 7: "words" is sequence, not a list of texts; the rule is not used']],
    ];
    for (const [value, expected, said] of cases) {
        const { rules: got, lines } = rules(value);
        assert.deepEqual(got.map(rule => [rule.label, rule.words]), expected, JSON.stringify(value));
        assert.deepEqual(lines, said, JSON.stringify(value));
    }
});

test('the installed ALLERGY rule flags allergens as cooks write them, and not the dishes that only look like them', () => {
    const installed = JSON.parse(readFileSync(new URL('../../../../packaging/config.json', import.meta.url), 'utf8'));
    const { rules: allergy, lines } = rules(installed.Highlight);
    assert.deepEqual(lines, []);
    const flagged = [
        'nuts', 'contains nuts', 'pine nuts', 'almonds', 'walnuts', 'cashews', 'pecans', 'Brazil nuts', 'tree nut allergy',
        'no eggs', 'EGG', 'egg-free', 'no milk', 'milk', 'oat milk', 'lactose intolerant', 'prawns', 'fish', 'mussels',
        'soybean', 'soy sauce', 'glutenfree', 'GF', 'gluten free bun', 'sesame seeds', 'no mayo', 'anchovies',
        'Egg Fried Rice', 'Fish and Chips', 'Mussels', 'Calamari', 'Satay Chicken', 'Pesto Pasta', 'Peanut Butter Shake',
        'Crab cakes', 'Celery salt', 'Mustard mash', 'Rye bread',
    ];
    const plain = ['Nutella', 'donut', 'Doughnut', 'Eggplant', 'Coconut rice', 'Nutmeg latte', 'Butternut soup', 'Goat curry',
        'Fries', 'Tea', 'extra large', 'no onion', 'Milkshake glass'];
    for (const text of flagged) {
        assert.equal(labelOf(text, allergy), 'ALLERGY', text);
    }
    for (const text of plain) {
        assert.equal(labelOf(text, allergy), null, text);
    }
});
