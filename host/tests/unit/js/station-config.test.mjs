import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import * as config from '../../../../src/station-config.js';

const base = { KVSNum: 3, ServerIP: '10.0.0.5', ServerWSPort: '8080' };

function apply(members) {
    const errors = mock.method(console, 'error', () => {});
    const url = config.applyStationConfig({ ...base, ...members });
    const count = errors.mock.callCount();
    errors.mock.restore();
    return { url, errors: count };
}

test('the link URL names the station', () => {
    assert.equal(apply({}).url, 'ws://10.0.0.5:8080?type=kvs&id=3');
});

test('"Keys" replaces the default map whole, skipping members that name no action', () => {
    const cases = [
        [undefined, [['Enter', 'serve'], ['*', 'expand'], ['4', 'card4'], ['9', 'card9'], ['/', 'allday']], 0],
        [{ F9: 'card9', F10: 'card10', F11: 'allday' }, [['F9', 'card9'], ['F10', undefined], ['F11', 'allday']], 1],
        [{ F1: 'serve', F2: 'next' }, [['F1', 'serve'], ['F2', 'next'], ['Enter', undefined]], 0],
        [{ F1: 'serve', F2: 'dance', F3: 7 }, [['F1', 'serve'], ['F2', undefined], ['F3', undefined]], 2],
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

test('"LateAfterSeconds" must be a finite number above 0, else 90 with a line on the console', () => {
    const cases = [[undefined, 90000, 0], [30, 30000, 0], [0.5, 500, 0], [0, 90000, 1], [-5, 90000, 1],
        ['30', 90000, 1], [null, 90000, 1], [Infinity, 90000, 1]];
    for (const [seconds, ms, errors] of cases) {
        const result = apply({ LateAfterSeconds: seconds });
        assert.equal(config.lateAfterMs, ms, String(seconds));
        assert.equal(result.errors, errors, String(seconds));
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

test('the server a link URL names', () => {
    assert.deepEqual(config.linkTarget('ws://127.0.0.1:9001?type=kvs&id=1'), { host: '127.0.0.1', port: 9001 });
    assert.deepEqual(config.linkTarget('ws://kitchen?type=kvs'), { host: 'kitchen', port: 80 });
    assert.equal(config.linkTarget('ws://:x'), null);
});
