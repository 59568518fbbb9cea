import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as state from '../../../../src/display-state.js';

function record(orderId, extra = {}) {
    return { orderNum: orderId, orderId, items: {}, elapsed: 0, runningSince: null, served: false, status: 'Total', ...extra };
}

function update(orderHash, orderStatus = 'Total') {
    return { orderId: 1, orderHash, items: { Fries: [{}] }, orderStatus };
}

const ids = list => list.map(order => order.orderId);

test('updates add new orders at the end and change known ones in place', () => {
    state.loadSnapshot([], []);
    assert.equal(state.applyUpdate(update('a')), 'first');
    assert.equal(state.applyUpdate(update('b')), 'added');
    assert.equal(state.applyUpdate(update('a', 'Paid')), 'updated');
    assert.deepEqual(ids(state.orders), ['a', 'b']);
    assert.equal(state.orders[0].status, 'Paid');
});

test('a late "Paid" of an order served here is ignored, other updates of it are a new order', () => {
    state.loadSnapshot([record('a')], [record('s', { served: true }), record('u')]);
    assert.equal(state.applyUpdate(update('s', 'Paid')), 'ignored');
    assert.equal(state.applyUpdate(update('u', 'Paid')), 'added', 'a history record not served here');
    assert.equal(state.applyUpdate(update('s', 'Total')), 'added');
    assert.deepEqual(ids(state.orders), ['a', 'u', 's']);
});

test('serving moves the selected order to the history and keeps the selection on the board', () => {
    state.loadSnapshot([record('a'), record('b'), record('c')], []);
    state.selectOrder(2);
    assert.equal(state.serveSelected().orderId, 'c');
    assert.equal(state.selectedIndex, 1, 'the selection moves back from past the end');
    assert.deepEqual(ids(state.ordersHistory), ['c']);
    assert.equal(state.ordersHistory[0].served, true);
    assert.equal(state.lastServedOrder().orderId, 'c');
});

test('the history keeps the last 3000 served records', () => {
    state.loadSnapshot([], Array.from({ length: 3005 }, (_, i) => record('old' + i, { served: true })));
    assert.equal(state.ordersHistory.length, 3000);
    assert.equal(state.ordersHistory[0].orderId, 'old5');
    state.loadSnapshot([record('new')], state.ordersHistory);
    state.serveSelected();
    assert.equal(state.ordersHistory.length, 3000);
    assert.equal(state.ordersHistory[0].orderId, 'old6');
    assert.equal(state.ordersHistory.at(-1).orderId, 'new');
});

test('recall shows the last served order until it ends', () => {
    state.loadSnapshot([], [record('x', { served: true }), record('y', { served: true }), record('z')]);
    assert.equal(state.recallLastServed().orderId, 'y', 'a record not served here is skipped');
    assert.equal(state.recalledOrder.status, 'Recalled');
    assert.equal(state.endRecall().orderId, 'y');
    assert.equal(state.recalledOrder, null);
    state.loadSnapshot([], []);
    assert.equal(state.recallLastServed(), null);
});

test('the full view pages through its order, follows the selection and closes when its order leaves', () => {
    state.loadSnapshot([record('a'), record('b'), record('c')], []);
    state.selectOrder(1);
    state.openFullView();
    assert.equal(state.turnFullViewPage(3), true);
    assert.equal(state.turnFullViewPage(3), true);
    assert.equal(state.turnFullViewPage(3), false, 'no page after the last');
    assert.deepEqual(state.fullView, { orderId: 'b', page: 2 });
    assert.equal(state.turnFullViewPage(2), false, 'a page that no longer exists counts as the last');
    state.selectOrder(1);
    assert.equal(state.turnFullViewPage(2), true);
    assert.equal(state.fullView.page, 1);

    state.replaceOrders([record('c'), record('b')]);
    state.followFullView();
    assert.equal(state.selectedIndex, 1, 'the selection stays with the order shown whole');

    state.selectOrder(0);
    assert.deepEqual(state.fullView, { orderId: 'c', page: 0 });

    state.replaceOrders([record('b')]);
    state.followFullView();
    assert.equal(state.fullView, null);
});

test('the served list: the last fifty served, newest first; when served here outlives a snapshot', () => {
    state.loadSnapshot([], Array.from({ length: 60 }, (_, i) => record('s' + i, { served: true })).concat([record('u')]));
    assert.deepEqual(ids(state.recentServed()).slice(0, 3), ['s59', 's58', 's57'], 'a record not served is left out');
    assert.equal(state.recentServed().length, 50);
    state.loadSnapshot([record('a')], []);
    state.serveSelected();
    const servedAt = state.ordersHistory[0].servedAt;
    assert.equal(typeof servedAt, 'number');
    // The server lists it again, without the time: the display keeps its own.
    state.loadSnapshot([], [record('a', { served: true })]);
    assert.equal(state.recentServed()[0].servedAt, servedAt);
});

test('a snapshot keeps the selection on its order while that order is active, by its identity', () => {
    // [the board before, the selection, the snapshot's active orders, the selection after]
    const cases = [
        [['a', 'b', 'c'], 2, ['a', 'b', 'c'], 2],
        [['a', 'b', 'c'], 2, ['x', 'c', 'a'], 1],
        [['a', 'b', 'c'], 1, ['a', 'c'], 0],
        [['a', 'b', 'c'], 0, [], 0],
        [[], 0, ['a', 'b'], 0],
        [[], 0, ['a', undefined], 0],
        [[undefined, 'a'], 0, ['a', undefined], 0],
    ];
    for (const [before, selected, after, expected] of cases) {
        state.loadSnapshot(before.map(id => record(id)), []);
        state.selectOrder(selected);
        state.loadSnapshot(after.map(id => record(id)), []);
        assert.equal(state.selectedIndex, expected, JSON.stringify([before, selected, after]));
    }
});
