import { test } from 'node:test';
import assert from 'node:assert/strict';
import { flowColumns, packTickets } from '../../../../src/flow-pack.js';

// Tickets of header 20 and footer 20, `lines` their line heights; columns of
// `rooms`; a gap of 10 and a marker of 15. Each part reads
// "ticket:column:from-to" with "+" when continued, "/" when it is the
// ticket's last (its footer has the timer; every part has a footer), "-N"
// for N lines cut and "!" for a line taller than its column, cut within.
// A ticket is its line heights, or { lines, rows } with the rows of its
// lines that have modifiers; a part of a line that goes on at its
// modifiers reads "[from,to)" after its lines.
function pack(rooms, tickets) {
    const sizes = i => (i < tickets.length ? { header: 20, footer: 20, ...(Array.isArray(tickets[i]) ? { lines: tickets[i] } : tickets[i]) } : null);
    const { parts, started } = packTickets(rooms, sizes, 10, 15);
    return {
        parts: parts.map(p => `${p.ticket}:${p.column}:${p.from}-${p.to}` +
                              `${p.modFrom > 0 || p.modTo !== null ? `[${p.modFrom},${p.modTo ?? ''})` : ''}` +
                              `${p.continued ? '+' : ''}${p.last ? '/' : ''}${p.cut ? '-' + p.cut : ''}${p.tall ? '!' : ''}`),
        started,
    };
}

test('tickets stand in queue order down a column, then on into the next', () => {
    const cases = [
        ['all fit in one column', [200, 200], [[30, 30], [30]],
            ['0:0:0-2/', '1:0:0-1/'], 2],
        // 20+60+20 = 100, then 10 + 20+30+20 = 70: 170 of 200; the third needs 100 more.
        ['a ticket that does not fit goes on at the top of the next column', [200, 200], [[30, 30], [30], [30, 30]],
            ['0:0:0-2/', '1:0:0-1/', '2:1:0-2/'], 3],
        // 130 leaves 60, where the second's first line would go: it fits a column whole (160).
        ['a ticket that fits a column whole is never split', [200, 200], [[30, 30, 30], [30, 30, 30, 30]],
            ['0:0:0-3/', '1:1:0-4/'], 2],
        ['a ticket taller than a column goes on in the next, each part with its header and a footer', [150, 150],
            [[40, 40, 40, 40]], ['0:0:0-2', '0:1:2-4+/'], 1],
        // 70 leaves 120: header, two lines and a footer.
        ['a ticket taller than a column starts where it stands', [200, 200], [[30], [40, 40, 40, 40, 40]],
            ['0:0:0-1/', '1:0:0-2', '1:1:2-5+/'], 2],
        ['a line is not parted from its modifiers: a tall line moves on whole', [100, 100], [[30, 50]],
            ['0:0:0-1', '0:1:1-2+/'], 1],
        ['a line taller than a column stands alone in its part, cut within it', [100, 100, 100], [[30, 200, 30]],
            ['0:0:0-1', '0:1:1-2+!', '0:2:2-3+/'], 1],
        ['a tall last line has the timer, and the next ticket the next column', [100, 100], [[200], [10]],
            ['0:0:0-1/!', '1:1:0-1/'], 2],
        // A footer of two lines (40) on the part that goes on: one line fits over it.
        ['a part that goes on has its own footer\'s height', [100, 100], [{ lines: [30, 30, 30], goesOn: 40 }],
            ['0:0:0-1', '0:1:1-3+/'], 1],
        ['no ticket at all', [100, 100], [], [], 0],
        ['a ticket of no lines is its header and footer', [100], [[]], ['0:0:0-0/'], 1],
    ];
    for (const [name, rooms, tickets, parts, started] of cases) {
        assert.deepEqual(pack(rooms, tickets), { parts, started }, name);
    }
});

test('a line taller than a column goes on at its modifiers into the next, cut only where the page ends', () => {
    const sixMods = [20, 30, 30, 30, 30, 30, 30];   // 200 in all
    const cases = [
        ['its name and the modifiers that fit, then the rest', [150, 150], [{ lines: [200], rows: [sixMods] }],
            ['0:0:0-1[0,3)', '0:1:0-1[3,)+/'], 1],
        ['it starts where it stands, under the lines before it', [150, 150, 150],
            [{ lines: [30, 200, 30], rows: [null, sixMods, null] }], ['0:0:0-2[0,2)', '0:1:1-2[2,5)+', '0:2:1-3[5,)+/'], 1],
        // Two more modifiers fit the last column: one and the tea are left.
        ['cut where the page ends', [150, 150], [{ lines: [30, 200, 30], rows: [null, sixMods, null] }],
            ['0:0:0-2[0,2)', '0:1:1-2[2,4)+/-3'], 1],
        ['a line that fits a column whole moves on whole', [150, 150],
            [{ lines: [30, 100], rows: [null, [20, 40, 40]] }], ['0:0:0-1', '0:1:1-2+/'], 1],
        ['in the last column, cut at its modifiers', [150], [{ lines: [200], rows: [sixMods] }],
            ['0:0:0-1[0,2)/-4'], 1],
        ['one modifier taller than a column: the line stands alone, cut within', [100, 100, 100],
            [{ lines: [30, 200, 30], rows: [null, [20, 180], null] }], ['0:0:0-1', '0:1:1-2+!', '0:2:2-3+/'], 1],
    ];
    for (const [name, rooms, tickets, parts, started] of cases) {
        assert.deepEqual(pack(rooms, tickets), { parts, started }, name);
    }
});

test('the last column cuts a ticket too long for it and the rest wait beyond the board', () => {
    const cases = [
        // 20 + 15 + 20 = 55 leaves 45 of 100: one line of 40.
        ['cut with its header, marker and footer in view', [100], [[40, 40, 40]],
            ['0:0:0-1/-2'], 1],
        ['continued, then cut in the last column', [100, 100], [[40, 40, 40, 40, 40]],
            ['0:0:0-1', '0:1:1-2+/-3'], 1],
        ['a ticket that would show no line at the end waits', [100], [[20], [40, 40]],
            ['0:0:0-1/'], 1],
        // 60 leaves 130, where three of its lines and the marker would go.
        ['a ticket that fits a column whole waits rather than being cut', [200], [[20], [20, 20, 20, 20, 20, 20]],
            ['0:0:0-1/'], 1],
        ['the tickets after a cut one wait', [100], [[40, 40, 40], [10], [10]],
            ['0:0:0-1/-2'], 1],
        ['a ticket in an empty last column shows its header and footer at least', [60], [[40]],
            ['0:0:0-0/-1'], 1],
        ['a ticket whose header, marker and footer do not fit waits', [50], [[40]], [], 0],
        // The column is full (20+20+20 +10 +20+20+20 = 130 of 140): the third cannot start.
        ['a full board leaves the next ticket waiting', [140], [[20], [20], [20]],
            ['0:0:0-1/', '1:0:0-1/'], 2],
    ];
    for (const [name, rooms, tickets, parts, started] of cases) {
        assert.deepEqual(pack(rooms, tickets), { parts, started }, name);
    }
});

test('the next page starts with the ticket cut at the foot of this one, unless it fills this one from its top', () => {
    const sizes = tickets => i => (i < tickets.length ? { header: 20, footer: 20, lines: tickets[i] } : null);
    const cases = [
        // [name, rooms, tickets, started, next]
        ['cut after another ticket', [200], [[20], [40, 40, 40, 40, 40]], 2, 1],
        ['cut in the last column, after another in the first', [100, 100], [[20], [40, 40, 40, 40, 40]], 2, 1],
        ['cut, alone on the page from its top: the page after it', [100], [[40, 40, 40]], 1, 1],
        ['continued from the first column, then cut', [100, 100], [[40, 40, 40, 40, 40]], 1, 1],
        ['nothing cut: the first that waits', [140], [[20], [20], [20]], 2, 2],
        ['every ticket on the page', [200, 200], [[30], [30]], 2, 2],
    ];
    for (const [name, rooms, tickets, started, next] of cases) {
        const packed = packTickets(rooms, sizes(tickets), 10, 15);
        assert.deepEqual([packed.started, packed.next], [started, next], name);
    }
});

test('a shorter last column (room kept for the recalled card) holds less', () => {
    const tickets = [[30, 30], [30, 30], [30]];
    assert.deepEqual(pack([210, 70], tickets), { parts: ['0:0:0-2/', '1:0:0-2/', '2:1:0-1/'], started: 3 });
    assert.deepEqual(pack([210, 50], tickets), { parts: ['0:0:0-2/', '1:0:0-2/'], started: 2 });
});

test('columns of about 340 pixels: three on a 1024 page, four on 1365', () => {
    for (const [width, columns] of [[1024, 3], [1365, 4], [1025, 3], [960, 3], [683, 2], [200, 1]]) {
        assert.equal(flowColumns(width), columns, String(width));
    }
});
