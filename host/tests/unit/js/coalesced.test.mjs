import { test } from 'node:test';
import assert from 'node:assert/strict';
import { coalesced, keptCopy } from '../../../../src/coalesced.js';

const endOfTask = () => new Promise(resolve => setTimeout(resolve, 0));

test('work asked for many times in one task runs once, at its end, and again in the next', async () => {
    const cases = [['asked once', 1], ['asked three times', 3], ['asked a hundred times', 100]];
    for (const [what, asks] of cases) {
        let runs = 0;
        const work = coalesced(() => { runs += 1; });
        for (let i = 0; i < asks; i++) {
            work();
        }
        assert.equal(runs, 0, what + ': not before the task ends');
        await endOfTask();
        assert.equal(runs, 1, what);
        work();
        await endOfTask();
        assert.equal(runs, 2, what + ': a later task runs it again');
    }
});

test('a kept copy hands its keeper the list as it stands at the end of the task', async () => {
    let list = [];
    const copy = keptCopy(() => [...list]);
    const kept = [];
    copy.changed();
    await endOfTask();
    assert.deepEqual(kept, [], 'no keeper yet: nothing to hand');
    copy.keepWith(entries => kept.push(entries));
    list = ['a'];
    copy.changed();
    list = ['a', 'b'];
    copy.changed();
    await endOfTask();
    assert.deepEqual(kept, [['a', 'b']]);
});
