// The flow board's packing: tickets as tall as their lines, in queue order
// down one column and on into the next, as a newspaper reads. A ticket that
// does not fit in what is left of a column goes on at the top of the next,
// its header repeated there; an item line (with its modifiers) is never
// parted; a ticket too long even for the last column keeps its header and
// footer and is cut there; the tickets after it wait beyond the board. No
// DOM: the heights come in, the parts go out.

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
// ticket's "+N more".
// Returns { parts, started }: the parts in board order, each { ticket,
// column, from, to (its lines), continued (not its ticket's first part),
// last (its ticket's last part, with the footer), cut (lines left out of a
// cut ticket, else 0) }; and how many tickets start on the board (the rest
// wait beyond it).
export function packTickets(rooms, sizes, gap, marker) {
    const parts = [];
    let column = 0;
    let used = 0;   // height taken in the column, 0 while it is empty
    for (let ticket = 0; column < rooms.length; ticket++) {
        const size = sizes(ticket);
        if (size === null) {
            return { parts, started: ticket };
        }
        const lines = size.lines;
        let from = 0;
        for (;;) {
            const lastColumn = column === rooms.length - 1;
            const room = rooms[column] - used - (used > 0 ? gap : 0);
            // The lines from `from` that fit under a header, with the footer
            // if they are the ticket's last.
            let take = 0;
            let height = size.header;
            while (from + take < lines.length) {
                const next = height + lines[from + take];
                if (next + (from + take + 1 === lines.length ? size.footer : 0) > room) {
                    break;
                }
                height = next;
                take++;
            }
            // A ticket of no lines, too tall for an empty column, goes in
            // anyway: the column cuts what it cannot show.
            if ((from + take === lines.length && height + size.footer <= room) || (lines.length === 0 && used === 0)) {
                parts.push({ ticket, column, from, to: lines.length, continued: from > 0, last: true, cut: 0 });
                used += (used > 0 ? gap : 0) + height + size.footer;
                break;
            }
            if (lastColumn) {
                // Cut here, header, "+N more" and footer in view. A ticket
                // whose cut does not fit, or that would show no line here
                // while others stand in the column, waits.
                take = 0;
                height = size.header + marker + size.footer;
                while (from + take < lines.length && height + lines[from + take] <= room) {
                    height += lines[from + take];
                    take++;
                }
                if (from === 0 && (height > room || (take === 0 && used > 0))) {
                    return { parts, started: ticket };
                }
                parts.push({ ticket, column, from, to: from + take, continued: from > 0, last: true,
                    cut: lines.length - from - take });
                return { parts, started: ticket + 1 };
            }
            if (take === 0 && used > 0) {
                // Not one line fits under its header here: the next column.
                column++;
                used = 0;
                continue;
            }
            // At least one line goes in each part, so that a line taller than a
            // whole column still moves on (the column cuts what it cannot show).
            take = Math.max(take, 1);
            parts.push({ ticket, column, from, to: from + take, continued: from > 0, last: false, cut: 0 });
            from += take;
            column++;
            used = 0;
        }
    }
    return { parts, started: parts.length === 0 ? 0 : parts[parts.length - 1].ticket + 1 };
}
