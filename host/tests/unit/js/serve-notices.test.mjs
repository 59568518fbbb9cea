import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { advanceClock } from './clock-stub.mjs';
import * as notices from '../../../../src/serve-notices.js';

// A link that records what went out on it.
function fakeLink() {
    const sent = [];
    return { sent, send: text => sent.push(JSON.parse(text).orderId) };
}

const order = orderId => ({ orderId, elapsed: 1234 });
const pendingIds = () => notices.pendingServes.map(serve => serve.orderId);

let kept = [];
notices.keepServesWith(list => kept.push(list));
const settledKeeps = () => new Promise(resolve => queueMicrotask(resolve));

// Each test starts with nothing pending: a first snapshot of a fresh link
// that lists no order settles every serve that went out.
beforeEach(async () => {
    notices.settleServes([], fakeLink(), true);
    notices.sendWaitingServes(fakeLink());
    notices.settleServes([], fakeLink(), true);
    await settledKeeps();
    kept = [];
    assert.deepEqual(notices.pendingServes, []);
});

test('a serve goes out at once on an open link, with both identity members and its time', () => {
    const sent = [];
    notices.addServe(order('h1'), { send: text => sent.push(JSON.parse(text)) });
    notices.addServe({ elapsed: 5 }, { send: text => sent.push(JSON.parse(text)) });
    assert.deepEqual(sent, [
        { type: 'serve', orderId: 'h1', orderHash: 'h1', elapsed: 1234 },
        { type: 'serve', orderId: null, orderHash: null, elapsed: 5 },
    ]);
});

test('a serve made offline waits, and goes out once when a link opens', () => {
    notices.addServe(order('h1'), null);
    const link = fakeLink();
    notices.sendWaitingServes(link);
    notices.sendWaitingServes(link);
    assert.deepEqual(link.sent, ['h1']);
    assert.deepEqual(pendingIds(), ['h1'], 'kept until a snapshot settles it');
});

test('the first snapshot of a new link settles the serves it no longer lists and sends the rest again', () => {
    const first = fakeLink();
    notices.addServe(order('taken'), first);
    notices.addServe(order('unread'), first);
    const second = fakeLink();
    const active = notices.settleServes([order('unread'), order('other')], second, true);
    assert.deepEqual(pendingIds(), ['unread']);
    assert.deepEqual(second.sent, ['unread'], 'the serve the dead server never read goes again, once');
    assert.deepEqual(active.map(o => o.orderId), ['other'], 'a pending serve\'s order stays off the board');
});

test('a later snapshot on the link a serve went out on is the server\'s word on it', () => {
    const link = fakeLink();
    notices.settleServes([], link, true);
    notices.addServe(order('h1'), link);
    const active = notices.settleServes([order('h1')], link, true);
    assert.deepEqual(pendingIds(), []);
    assert.deepEqual(active.map(o => o.orderId), ['h1'], 'the server still lists it: it is shown again');
    assert.deepEqual(link.sent, ['h1'], 'nothing goes out twice on one link');
});

test('a later snapshot leaves serves sent on another link alone', () => {
    const old = fakeLink();
    notices.addServe(order('h1'), old);
    const link = fakeLink();
    notices.settleServes([], link, false);
    assert.deepEqual(pendingIds(), ['h1']);
});

test('the host is handed the list once for many changes, with what went out', async () => {
    notices.addServe(order('a'), fakeLink());
    notices.addServe(order('b'), null);
    await settledKeeps();
    assert.equal(kept.length, 1);
    assert.deepEqual(kept[0].map(serve => [serve.orderId, serve.sent]), [['a', true], ['b', false]]);
    assert.equal(JSON.parse(kept[0][1].text).orderId, 'b');
});

test('kept serves of an earlier page come first and go out again on the first link', () => {
    notices.addServe(order('mine'), null);
    notices.adoptKeptServes([
        { text: JSON.stringify({ type: 'serve', orderId: 'k1' }), orderId: 'k1', sent: true },
        { text: JSON.stringify({ type: 'serve', orderId: 'k2' }), orderId: 'k2', sent: false },
        { text: 42, orderId: 'bad' }, null, 'junk',
    ]);
    notices.adoptKeptServes('not a list');
    assert.deepEqual(pendingIds(), ['k1', 'k2', 'mine']);
    const link = fakeLink();
    notices.sendWaitingServes(link);
    assert.deepEqual(link.sent, ['k2', 'mine']);
    notices.settleServes([order('k1')], link, true);
    assert.deepEqual(link.sent, ['k2', 'mine', 'k1'], 'one sent by the earlier page is sent again once it is still listed');
});

test('a serve settles once its link has stayed open 30 s since it went out, with the next serve on that link', () => {
    const link = fakeLink();
    notices.settleServes([], link, true);
    notices.addServe(order('old'), link);
    advanceClock(29999);
    notices.addServe(order('recent'), link);
    assert.deepEqual(pendingIds(), ['old', 'recent'], 'not yet: the link may still die unheard');
    advanceClock(1);
    notices.addServe(order('new'), link);
    assert.deepEqual(pendingIds(), ['recent', 'new']);
});

test('on a link that never drops, the list holds only the last half minute of serves', () => {
    const link = fakeLink();
    notices.settleServes([], link, true);
    for (let i = 0; i < 5000; i++) {
        notices.addServe(order('o' + i), link);
        advanceClock(1500);  // forty serves a minute
    }
    assert.equal(notices.pendingServes.length, 20);
    assert.equal(pendingIds().at(-1), 'o4999');
    assert.equal(link.sent.length, 5000, 'each went out once');
});

test('time on a new link settles nothing that went out on another, or before this page', () => {
    const dead = fakeLink();
    notices.addServe(order('lost'), dead);
    notices.adoptKeptServes([{ text: JSON.stringify({ type: 'serve', orderId: 'kept' }), orderId: 'kept', sent: true }]);
    const link = fakeLink();
    advanceClock(60000);
    notices.addServe(order('new'), link);
    assert.deepEqual(pendingIds(), ['kept', 'lost', 'new']);

    // Its first snapshot still lists them: they go out again on it, and from
    // then on its time counts for them too.
    notices.settleServes([order('lost'), order('kept')], link, true);
    assert.deepEqual(link.sent, ['new', 'kept', 'lost']);
    advanceClock(30000);
    notices.addServe(order('later'), link);
    assert.deepEqual(pendingIds(), ['later']);
});

test('a serve made offline settles by time only after it has gone out', () => {
    notices.addServe(order('offline'), null);
    advanceClock(60000);
    const link = fakeLink();
    notices.sendWaitingServes(link);
    notices.addServe(order('next'), link);
    assert.deepEqual(pendingIds(), ['offline', 'next']);
    advanceClock(30000);
    notices.addServe(order('last'), link);
    assert.deepEqual(pendingIds(), ['last']);
});

test('past the settling time, only the serves at risk count as unsettled: offline, or sent on a link that ended', () => {
    const open = fakeLink(), ended = fakeLink();
    notices.addServe(order('on-open'), open);
    notices.addServe(order('offline'), null);
    notices.addServe(order('on-ended'), ended);
    const now = () => performance.now();
    assert.equal(notices.serveCountUnsettledPastTime(open, now()), 0, 'none is old yet');
    advanceClock(30001);
    assert.deepEqual(pendingIds(), ['on-open', 'offline', 'on-ended']);
    assert.equal(notices.serveCountUnsettledPastTime(open, now()), 2);
    assert.equal(notices.serveCountUnsettledPastTime(null, now()), 3, 'with no link open, every one');
});
