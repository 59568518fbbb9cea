import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as config from '../../../../src/station-config.js';

const base = { KVSNum: 3, ServerIP: '10.0.0.5', ServerWSPort: '8080' };

// The configuration with `members`: its URL, and the lines said of it.
function apply(members) {
    const lines = [];
    const url = config.applyStationConfig({ ...base, ...members }, line => lines.push(line));
    return { url, lines, errors: lines.length };
}

test('the link URL names the station', () => {
    assert.equal(apply({}).url, 'ws://10.0.0.5:8080?type=kvs&id=3');
});

test('"Keys" replaces the default map whole, skipping members that name no action', () => {
    const cases = [
        [undefined, [['Enter', 'serve'], ['*', 'expand'], ['4', 'card4'], ['9', 'card9'], ['/', 'allday'], ['.', 'recent']], 0],
        [{ F9: 'card9', F10: 'card10', F11: 'allday' }, [['F9', 'card9'], ['F10', undefined], ['F11', 'allday']], 1],
        [{ F1: 'serve', F2: 'next' }, [['F1', 'serve'], ['F2', 'next'], ['Enter', undefined]], 0],
        [{ F1: 'serve', F2: 'dance', F3: 7 }, [['F1', 'serve'], ['F2', undefined], ['F3', undefined]], 1],
        [{}, [['Enter', undefined]], 0],
        [['serve'], [['Enter', 'serve']], 1],
        ['serve', [['Enter', 'serve']], 1],
    ];
    for (const [keys, expected, errors] of cases) {
        const result = apply({ Keys: keys });
        for (const [key, action] of expected) {
            assert.equal(config.keyMap.get(key), action, JSON.stringify(keys) + ' ' + key);
        }
        assert.equal(result.errors, errors, JSON.stringify(keys));
    }
});

test('"LateAfterSeconds" must be a finite number above 0, else 90 with a line', () => {
    const cases = [[undefined, 90000, 0], [30, 30000, 0], [0.5, 500, 0], [0, 90000, 1], [-5, 90000, 1],
        ['30', 90000, 1], [null, 90000, 1], [Infinity, 90000, 1]];
    for (const [seconds, ms, errors] of cases) {
        const result = apply({ LateAfterSeconds: seconds });
        assert.equal(config.lateAfterMs, ms, String(seconds));
        assert.equal(result.errors, errors, String(seconds));
    }
});

test('"ReleaseBeforeSeconds" must be a finite number of 0 or more, else 900 with a line', () => {
    const cases = [[undefined, 900000, []], [1800, 1800000, []], [0, 0, []], [-1, 900000, ['integer `-1`']],
        ['600', 900000, ['string "600"']], [Infinity, 900000, ['a number too large to hold']]];
    for (const [seconds, ms, said] of cases) {
        const result = apply({ ReleaseBeforeSeconds: seconds });
        assert.equal(config.releaseBeforeMs, ms, String(seconds));
        assert.deepEqual(result.lines, said.map(value => '"ReleaseBeforeSeconds" is ' + value + ', not a number ' +
            'of 0 or more; an order for later comes onto the board 900 seconds before it is due'), String(seconds));
    }
});

test('"AllDay" pins the counts beside the board, else they open in its place', () => {
    const cases = [[undefined, false, 0], ['toggle', false, 0], ['pinned', true, 0], ['Pinned', false, 1],
        [true, false, 1]];
    for (const [allDay, pinned, errors] of cases) {
        const result = apply({ AllDay: allDay });
        assert.equal(config.allDayPinned, pinned, String(allDay));
        assert.equal(result.errors, errors, String(allDay));
    }
});

test('"Layout" is the grid of cards unless it says "flow"', () => {
    const cases = [[undefined, 'grid', []], ['grid', 'grid', []], ['flow', 'flow', []],
        ['Flow', 'grid', ['"Layout" is string "Flow", not "grid" or "flow"; the board is a grid of cards']],
        [3, 'grid', ['"Layout" is integer `3`, not "grid" or "flow"; the board is a grid of cards']]];
    for (const [value, expected, lines] of cases) {
        const result = apply({ Layout: value });
        assert.equal(config.layout, expected, String(value));
        assert.deepEqual(result.lines, lines, String(value));
    }
});

test('"Look" is the classic board unless it says "clear"', () => {
    const cases = [[undefined, 'classic', []], ['classic', 'classic', []], ['clear', 'clear', []],
        ['Clear', 'classic', ['"Look" is string "Clear", not "classic" or "clear"; the board keeps its classic look']],
        [true, 'classic', ['"Look" is boolean `true`, not "classic" or "clear"; the board keeps its classic look']]];
    for (const [value, expected, lines] of cases) {
        const result = apply({ Look: value });
        assert.equal(config.look, expected, String(value));
        assert.deepEqual(result.lines, lines, String(value));
    }
});

test('the marks, the chimes, the late sound and the volume: their defaults, their values, and a line for the rest', () => {
    const settings = () => [config.markChanges, config.chime, config.lateSound, config.volume];
    const cases = [
        [{}, [false, 'first', false, 0.2], []],
        [{ MarkChanges: true, Chime: 'every', LateSound: true, Volume: 1 }, [true, 'every', true, 1], []],
        [{ MarkChanges: false, Chime: 'off', LateSound: false, Volume: 0 }, [false, 'off', false, 0], []],
        [{ MarkChanges: 'yes', Chime: 'Every', LateSound: 1, Volume: 1.5 }, [false, 'first', false, 0.2], [
            '"MarkChanges" is string "yes", not true or false; changed lines are not marked',
            '"Chime" is string "Every", not "first", "every" or "off"; the first order on an empty board chimes',
            '"LateSound" is integer `1`, not true or false; a late order makes no sound',
            '"Volume" is floating point `1.5`, not a number from 0 to 1; the sounds play at 0.2']],
        [{ Volume: -0.1 }, [false, 'first', false, 0.2], ['"Volume" is floating point `-0.1`, not a number from 0 to 1; the sounds play at 0.2']],
        [{ Volume: Infinity }, [false, 'first', false, 0.2], ['"Volume" is a number too large to hold, not a number from 0 to 1; the sounds play at 0.2']],
    ];
    for (const [members, expected, lines] of cases) {
        const result = apply(members);
        assert.deepEqual(settings(), expected, JSON.stringify(members));
        assert.deepEqual(result.lines, lines, JSON.stringify(members));
    }
});

test('the rush, the pacing and the warning: their defaults, their values, and a line for the rest', () => {
    const settings = () => [config.rushFirst, config.pacing, config.startSound, config.warnAfterMs];
    const cases = [
        [{}, [true, true, false, null], []],
        [{ RushFirst: false, Pacing: false, StartSound: true, WarnAfterSeconds: 60 }, [false, false, true, 60000], []],
        [{ LateAfterSeconds: 300, WarnAfterSeconds: 299.5 }, [true, true, false, 299500], []],
        [{ RushFirst: 'no', Pacing: 0, StartSound: 'on', WarnAfterSeconds: 90 }, [true, true, false, null], [
            '"WarnAfterSeconds" is integer `90`, not a number above 0 and below "LateAfterSeconds" (90); ' +
                'no card is warned before it is late',
            '"RushFirst" is string "no", not true or false; rush orders stand first on the board',
            '"Pacing" is integer `0`, not true or false; the lines are paced',
            '"StartSound" is string "on", not true or false; a line that starts makes no sound']],
        [{ WarnAfterSeconds: 0 }, [true, true, false, null], ['"WarnAfterSeconds" is integer `0`, not a number above 0 ' +
            'and below "LateAfterSeconds" (90); no card is warned before it is late']],
    ];
    for (const [members, expected, lines] of cases) {
        const result = apply(members);
        assert.deepEqual(settings(), expected, JSON.stringify(members));
        assert.deepEqual(result.lines, lines, JSON.stringify(members));
    }
});

test('a setting that cannot be used is one line naming its value and what applies instead', () => {
    const actions = '(serve, next, previous, recall, card1, card2, card3, card4, card5, card6, card7, card8, card9, expand, allday, recent, upcoming)';
    const cases = [
        [{ Keys: 'serve' }, ['"Keys" is string "serve", not a map of keys to actions; the display uses its default keys']],
        [{ Keys: { F1: 'serve', F2: 'dance' } }, ['"Keys": "F2" is string "dance", not an action ' + actions + '; that key does nothing']],
        [{ Keys: { F2: 'dance', F3: 7.5, F4: null } },
            ['"Keys": "F2" is string "dance", "F3" is floating point `7.5`, "F4" is null, not actions ' + actions + '; those keys do nothing']],
        [{ LateAfterSeconds: Infinity }, ['"LateAfterSeconds" is a number too large to hold, not a number above 0; a card turns late after 90 seconds']],
        [{ LateAfterSeconds: [30] }, ['"LateAfterSeconds" is sequence, not a number above 0; a card turns late after 90 seconds']],
        [{ AllDay: true, LateAfterSeconds: -1 }, [
            '"LateAfterSeconds" is integer `-1`, not a number above 0; a card turns late after 90 seconds',
            '"AllDay" is boolean `true`, not "toggle" or "pinned"; the counts open in the board\'s place']],
        [{ Keys: { F1: 'serve' }, LateAfterSeconds: 30, AllDay: 'pinned' }, []],
    ];
    for (const [members, lines] of cases) {
        assert.deepEqual(apply(members).lines, lines, JSON.stringify(members));
    }
});

test('the server a link URL names', () => {
    assert.deepEqual(config.linkTarget('ws://127.0.0.1:9001?type=kvs&id=1'), { host: '127.0.0.1', port: 9001 });
    assert.deepEqual(config.linkTarget('ws://kitchen?type=kvs'), { host: 'kitchen', port: 80 });
    assert.equal(config.linkTarget('ws://:x'), null);
});
