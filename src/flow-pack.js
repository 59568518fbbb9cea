// The flow board's packing: tickets as tall as their lines, in queue order
// down one column and on into the next, as a newspaper reads. A ticket that
// fits whole in a column is never split: when it does not fit in what is
// left of one, it starts at the top of the next. Only a ticket taller than
// a whole column goes on from one column into the next: each part keeps the
// header and a footer, the first parts marked that the ticket goes on, the
// later ones that they go on from it. An item line (with its modifiers) is
// never parted from them; one taller than a whole column stands alone in a
// part of its own, cut there. The last column cuts a ticket too long for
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
// `sizes(i)` gives ticket i's heights ({ header, footer, lines: [each item
// line with its modifiers] }), or null past the last ticket; `gap` stands
// between two tickets of a column, `marker` is the height of a cut
// ticket's "+N more". Every part has the ticket's header and a footer.
// Returns { parts, started, next }: the parts in board order, each { ticket,
// column, from, to (its lines), continued (not its ticket's first part),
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
        parts.push({ column, continued: part.from > 0, cut: 0, tall: false, ...part });
        used += (used > 0 ? gap : 0) + height;
    };
    for (let ticket = 0; column < rooms.length; ticket++) {
        const size = sizes(ticket);
        if (size === null) {
            return { parts, started: ticket, next: ticket };
        }
        const { header, footer, lines } = size;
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
        // Taller than a column: in parts, from where it stands.
        for (let from = 0; ;) {
            const room = roomLeft();
            if (header + linesFrom(from) + footer <= room) {
                place(header + linesFrom(from) + footer, { ticket, from, to: lines.length, last: true });
                break;
            }
            if (column === rooms.length - 1) {
                // Cut here, header, "+N more" and footer in view. A ticket
                // whose cut does not fit, or that would show no line here
                // while others stand in the column, waits.
                let take = 0;
                let height = header + marker + footer;
                while (from + take < lines.length && height + lines[from + take] <= room) {
                    height += lines[from + take];
                    take++;
                }
                if (from === 0 && (height > room || (take === 0 && used > 0))) {
                    return { parts, started: ticket, next: ticket };
                }
                place(height, { ticket, from, to: from + take, last: true, cut: lines.length - from - take });
                return { parts, started: ticket + 1, next: parts[0].ticket === ticket ? ticket + 1 : ticket };
            }
            // The lines from `from` that fit under the header, over a footer
            // that says the ticket goes on.
            let take = 0;
            let height = header + footer;
            while (from + take < lines.length && height + lines[from + take] <= room) {
                height += lines[from + take];
                take++;
            }
            if (take === 0 && used > 0) {
                // Not one line fits under its header here: the next column.
                nextColumn();
                continue;
            }
            // A line taller than a whole column stands in a part of its own,
            // cut within it by the drawing (with the timer, if it is the
            // ticket's last).
            const tall = take === 0;
            const to = from + (tall ? 1 : take);
            place(tall ? room : height, { ticket, from, to, last: to === lines.length, tall: tall && room });
            if (to === lines.length) {
                break;
            }
            from = to;
            nextColumn();
        }
    }
    const started = parts.length === 0 ? 0 : parts[parts.length - 1].ticket + 1;
    return { parts, started, next: started };
}
