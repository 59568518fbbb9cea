import { test } from 'node:test';
import assert from 'node:assert/strict';
import { advanceClock } from './clock-stub.mjs';
import {
    isLateNow, isWarned, warnAfterOf, isServable, isUsableUpdate, markRecalled, markServed, newOrderRecord, orderElapsedNow,
    pauseOrderTimer, recordList, resumeOrderTimer,
} from '../../../../src/records.js';

test('an update is used only with an order number and an items object', () => {
    const cases = [
        [{ orderId: 12, items: {} }, true],
        [{ orderId: 'A7', items: { Fries: [] } }, true],
        [{ orderId: 0, items: {} }, false],
        [{ orderId: '', items: {} }, false],
        [{ orderId: false, items: {} }, false],
        [{ orderId: null, items: {} }, false],
        [{ items: {} }, false],
        [{ orderId: 12 }, false],
        [{ orderId: 12, items: [] }, false],
        [{ orderId: 12, items: null }, false],
        [{ orderId: 12, items: 'Fries' }, false],
    ];
    for (const [update, usable] of cases) {
        assert.equal(isUsableUpdate(update), usable, JSON.stringify(update));
    }
});

test('a snapshot list keeps only the records that are objects', () => {
    const record = { orderId: 'h' };
    assert.deepEqual(recordList([record, null, [], 'x', 3]), [record]);
    assert.deepEqual(recordList('not a list'), []);
});

test('an order\'s timer runs from its arrival, stops when served and runs on when recalled', () => {
    const order = newOrderRecord({ orderId: 5, orderHash: 'h5', items: {}, orderStatus: 'Total' });
    advanceClock(30000);
    assert.equal(orderElapsedNow(order), 30000);
    markServed(order);
    assert.equal(order.served, true);
    advanceClock(60000);
    assert.equal(orderElapsedNow(order), 30000, 'a served order\'s time stands still');
    markRecalled(order);
    assert.equal(order.status, 'Recalled');
    advanceClock(5000);
    assert.equal(orderElapsedNow(order), 35000, 'a recalled order runs on from its served time');
});

test('pausing or resuming twice changes nothing', () => {
    const order = newOrderRecord({ orderId: 5, orderHash: 'h5', items: {} });
    advanceClock(1000);
    pauseOrderTimer(order);
    pauseOrderTimer(order);
    advanceClock(1000);
    resumeOrderTimer(order);
    advanceClock(1000);
    resumeOrderTimer(order);
    advanceClock(1000);
    assert.equal(orderElapsedNow(order), 3000);
});

test('timer fields of the wrong type count as nothing', () => {
    assert.equal(orderElapsedNow({ elapsed: '99', runningSince: null }), 0);
    assert.equal(orderElapsedNow({ elapsed: 5000, runningSince: 'soon' }), 5000);
    assert.equal(orderElapsedNow({}), 0);
});

test('an order is servable once totalled, paid or void', () => {
    for (const [status, servable] of [['Total', true], ['Paid', true], ['Void', true], ['Open', false], [undefined, false], ['total', false]]) {
        assert.equal(isServable({ status }), servable, String(status));
    }
});

test('an order is late from the moment it has run the late time, running or paused, unless it is void', () => {
    const started = Date.now();
    const cases = [
        ['paused just short', { elapsed: 59999, runningSince: null }, false],
        ['paused at the time', { elapsed: 60000, runningSince: null }, true],
        ['running, short by the time still to run', { elapsed: 30000, runningSince: started - 29999 }, false],
        ['running, at the time', { elapsed: 30000, runningSince: started - 30000 }, true],
        ['a timer of the wrong type counts as nothing', { elapsed: '90000', runningSince: null }, false],
        ['void, long past the time: no one makes it', { elapsed: 600000, runningSince: null, status: 'Void' }, false],
        ['totalled past the time', { elapsed: 600000, runningSince: null, status: 'Total' }, true],
    ];
    for (const [name, order, late] of cases) {
        assert.equal(isLateNow(order, 60000), late, name);
    }
    // The clock moves it over.
    const running = { elapsed: 0, runningSince: Date.now() };
    assert.equal(isLateNow(running, 1000), false);
    advanceClock(1000);
    assert.equal(isLateNow(running, 1000), true);
});

test('an order is warned from its warning time until it turns late, never without one, nor when void', () => {
    // [status, elapsed, warn after, late after, warned]
    const cases = [
        [undefined, 59999, 60000, 90000, false], [undefined, 60000, 60000, 90000, true],
        ['Total', 89999, 60000, 90000, true], [undefined, 90000, 60000, 90000, false],
        ['Void', 70000, 60000, 90000, false], [undefined, 70000, null, 90000, false],
    ];
    for (const [status, elapsed, warnAfter, lateAfter, warned] of cases) {
        assert.equal(isWarned(status, elapsed, warnAfter, lateAfter), warned, JSON.stringify([status, elapsed, warnAfter]));
    }
    // Promised for a time: warned as long before it as the station warns before its late time.
    const due = { dueAt: 1_000_000 + 600000, timedFrom: 1_000_000 };
    assert.deepEqual([warnAfterOf(due, 90000, 60000), warnAfterOf({}, 90000, 60000), warnAfterOf(due, 90000, null)],
        [570000, 60000, null]);
});
