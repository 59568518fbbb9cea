// The flow board's packing: tickets as tall as their lines, in queue order
// down one column and on into the next, as a newspaper reads. A ticket that
// fits whole in a column is never split: when it does not fit in what is
// left of one, it starts at the top of the next. Only a ticket taller than
// a whole column goes on from one column into the next: each part keeps the
// header and a footer, the first parts marked that the ticket goes on, the
// later ones that they go on from it. An item line (with its modifiers) is
// never parted from them where it fits a column; one taller than a whole
// column goes on at its modifiers into the next, its name shown again
// there, as a ticket goes on (one that cannot stands alone in a part of its
// own, cut there). The last column cuts a ticket too long for
// it; the tickets after it wait beyond the board, and the next page starts
// with the cut one, so that every line is on a page. No DOM: the heights
// come in, the parts go out.

// A flow column is about this wide, in CSS pixels: three on the 1024-wide
// page, four on a filled 1920x1080 (1365 wide).
const COLUMN_SHARE = 340;

export function flowColumns(width) {
    return Math.max(1, Math.round(width / COLUMN_SHARE));
}

// Packs tickets into columns. `rooms` are the columns' heights, in order;
// `sizes(i)` gives ticket i's heights ({ header, footer (of its last part;
// `goesOn`, if another, of a part it goes on from), lines: [each item
// line with its modifiers], rows: [per line with modifiers, its name's row
// then each modifier's] }), or null past the last ticket; `gap` stands
// between two tickets of a column, `marker` is the height of a cut
// ticket's "+N more". Every part has the ticket's header and a footer.
// Returns { parts, started, next }: the parts in board order, each { ticket,
// column, from, to (its lines), modFrom (the modifier line `from` goes on
// at, 0 for its start), modTo (the modifier its last line stops at, where
// it goes on in the next part; else null), continued (not its ticket's
// first part),
// last (its ticket's last part, whose footer has the timer), cut (lines
// left out of a cut ticket, else 0), tall (for a part of one line taller
// than its column, which the drawing cuts within the line, the part's
// height; else false) }; how many
// tickets start on the board (`started`: the rest wait beyond it); and the
// ticket the next page starts with (`next`: the one cut at its foot, unless
// it fills the page from its top; else the first that waits).
export function packTickets(rooms, sizes, gap, marker) {
    const parts = [];
    let column = 0;
    let used = 0;   // height taken in the column, 0 while it is empty
    const roomLeft = () => rooms[column] - used - (used > 0 ? gap : 0);
    const nextColumn = () => {
        column++;
        used = 0;
    };
    const place = (height, part) => {
        parts.push({ column, continued: part.from > 0 || part.modFrom > 0, cut: 0, tall: false, modFrom: 0, modTo: null,
            ...part });
        used += (used > 0 ? gap : 0) + height;
    };
    for (let ticket = 0; column < rooms.length; ticket++) {
        const size = sizes(ticket);
        if (size === null) {
            return { parts, started: ticket, next: ticket };
        }
        const { header, footer, lines, rows = [], goesOn = footer } = size;
        const linesFrom = from => lines.slice(from).reduce((sum, line) => sum + line, 0);
        const whole = header + linesFrom(0) + footer;
        const last = column === rooms.length - 1;
        // Whole where it fits; else at the top of the next column, if that
        // holds it whole; in the last column, it then waits beyond the board.
        if (whole > roomLeft() && used > 0 && whole <= rooms[last ? column : column + 1]) {
            if (last) {
                return { parts, started: ticket, next: ticket };
            }
            nextColumn();
        }
        if (whole <= roomLeft() || (lines.length === 0 && used === 0)) {
            // A ticket of no lines, too tall for an empty column, goes in
            // anyway: the column cuts what it cannot show.
            place(whole, { ticket, from: 0, to: lines.length, last: true });
            continue;
        }
        // Taller than a column: in parts, from where it stands. `mod`: where
        // line `from` goes on, at that modifier (0: the line from its start).
        const lineLeft = (from, mod) => (mod === 0 ? lines[from]
            : rows[from][0] + rows[from].slice(1 + mod).reduce((sum, row) => sum + row, 0));
        for (let from = 0, mod = 0; ;) {
            const room = roomLeft();
            const rest = header + lineLeft(from, mod) + linesFrom(from + 1) + footer;
            if (rest <= room) {
                place(rest, { ticket, from, to: lines.length, modFrom: mod, last: true });
                break;
            }
            const lastColumn = column === rooms.length - 1;
            // The lines from `from` that fit under the header, over a footer
            // that says the ticket goes on (in the last column, over its
            // "+N more").
            let take = 0;
            let height = header + (lastColumn ? footer + marker : goesOn);
            while (from + take < lines.length &&
                height + (take === 0 ? lineLeft(from, mod) : lines[from + take]) <= room) {
                height += take === 0 ? lineLeft(from, mod) : lines[from + take];
                take++;
            }
            if (!lastColumn && from + take === lines.length) {
                // Its last line fits only over the footer of a part that goes
                // on: it goes on in the next column, with the last footer.
                take--;
                height -= take === 0 ? lineLeft(from, mod) : lines[from + take];
            }
            // The line after them, where it fits no column whole (or this is
            // the last), goes on at its modifiers from here: its name, then
            // those that fit.
            const at = from + take;
            const atMod = take === 0 ? mod : 0;
            let modTo = null;
            if (at < lines.length && rows[at] && (lastColumn || header + goesOn + lineLeft(at, atMod) > rooms[column])) {
                let end = atMod;
                let shown = height + rows[at][0];
                while (1 + end < rows[at].length && shown + rows[at][1 + end] <= room) {
                    shown += rows[at][1 + end];
                    end++;
                }
                if (end > atMod) {
                    modTo = end;
                    height = shown;
                }
            }
            const to = modTo === null ? at : at + 1;
            if (lastColumn) {
                // Cut here, header, "+N more" and footer in view. A ticket
                // whose cut does not fit, or that would show nothing of its
                // lines here while others stand in the column, waits.
                if (from === 0 && mod === 0 && (height > room || (to === from && used > 0))) {
                    return { parts, started: ticket, next: ticket };
                }
                // What the "+N more" counts: the lines left out, and of a
                // line that goes on at its modifiers, those left out.
                const goesOnAt = modTo ?? (to === from && mod > 0 ? mod : null);
                const cut = goesOnAt === null ? lines.length - to : rows[at].length - 1 - goesOnAt + lines.length - at - 1;
                place(height, { ticket, from, to, modFrom: mod, modTo, last: true, cut });
                return { parts, started: ticket + 1, next: parts[0].ticket === ticket ? ticket + 1 : ticket };
            }
            if (to === from) {
                if (used > 0) {
                    // Not one line fits under its header here: the next column.
                    nextColumn();
                    continue;
                }
                // A line taller than a whole column that cannot go on at its
                // modifiers (none, or one taller than a column) stands in a
                // part of its own, cut within it by the drawing (with the
                // timer, if it is the ticket's last).
                place(room, { ticket, from, to: from + 1, modFrom: mod, last: from + 1 === lines.length, tall: room });
                if (from + 1 === lines.length) {
                    break;
                }
                from++;
                mod = 0;
            } else {
                place(height, { ticket, from, to, modFrom: mod, modTo, last: modTo === null && to === lines.length });
                if (modTo === null && to === lines.length) {
                    break;
                }
                from = modTo === null ? to : at;
                mod = modTo ?? 0;
            }
            nextColumn();
        }
    }
    const started = parts.length === 0 ? 0 : parts[parts.length - 1].ticket + 1;
    return { parts, started, next: started };
}
