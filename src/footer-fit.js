// Which flow tickets' footers take a second line, so that the packing
// gives them its height: the clear look's footer holds the status, the
// state's words (ready, selected or refused), the late or warning word and
// the time, and none of them but the status may be cut. The widths of those
// pieces are measured once per sizing; a ticket's footer is then a sum.

import { renderOrder } from './cards.js';
import { cardShows } from './card-shows.js';
import { flashOn, selectedIndex } from './display-state.js';
import { isLateNow, isReady, isWarnedNow, orderElapsedNow } from './records.js';
import { lateAfterMs, look, warnAfterMs } from './station-config.js';
import { textShape } from './ticking.js';
import { minutesSecondsText } from './time-text.js';

// The time's shapes measured: up to a week on the board.
const TIME_SHAPES = ['0:00', '00:00', '000:00', '0000:00', '00000:00'];

// { room, gap, ready, pick, refused, late, warn, continues, times: { shape: width
// } } at the last sizing measured, the room being the footer's inner width;
// null in the classic look, whose footer has no words of state.
let pieces = null;

// Measures the pieces in `host`, a box a column wide; returns the height
// of a footer of two lines (the one-line height where nothing wraps).
export function measureFooterPieces(host) {
    const card = host.appendChild(renderOrder({ items: {}, status: 'Total' },
        { ...cardShows({ items: {}, status: 'Total' }, { to: 0, key: 0, ticks: false, wraps: true }),
            selected: true, lateWord: true }));
    const footer = card.children[2];
    const height = footer.getBoundingClientRect().height;
    if (look !== 'clear') {
        pieces = null;
        card.remove();
        return height;
    }
    const width = className => footer.getElementsByClassName(className)[0].getBoundingClientRect().width;
    const style = getComputedStyle(footer);
    const time = footer.getElementsByClassName('footer-right')[0];
    const times = {};
    for (const shape of TIME_SHAPES) {
        time.textContent = shape;
        times[shape] = time.getBoundingClientRect().width;
    }
    const measured = {
        room: footer.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
        gap: parseFloat(style.columnGap) || 0,
        ready: width('ready-tag'), pick: width('pick-tag'), late: width('late-word'), times,
    };
    const word = footer.getElementsByClassName('late-word')[0];
    word.className = 'warn-word';
    word.textContent = 'SOON';
    measured.warn = width('warn-word');
    card.classList.replace('completed', 'selected');
    card.classList.add('flash-border');
    measured.refused = width('refused-tag');
    card.remove();
    const goesOn = host.appendChild(renderOrder({ items: {} },
        cardShows({ items: {} }, { to: 0, key: 0, ticks: false, last: false })));
    measured.continues = goesOn.getElementsByClassName('continues-mark')[0].getBoundingClientRect().width;
    goesOn.remove();
    pieces = measured;
    return height;
}

// Whether the footers of `order`'s ticket, at `position` on the board,
// take a second line at the sizing last measured: { last, goesOn }, of its
// last part (with the late word and the time) and of a part it goes on
// from. A footer within a pixel of its room counts as two lines: measured
// short, a ticket would run over its column.
export function footerWraps(order, position) {
    if (pieces === null) {
        return NO_WRAP;
    }
    const states = [0];   // the status, which gives way
    if (isReady(order.status)) {
        states.push(pieces.ready);
    }
    if (position === selectedIndex) {
        states.push(flashOn('refusal', order) ? pieces.refused : pieces.pick);
    }
    const shape = textShape(minutesSecondsText(orderElapsedNow(order)));
    const time = pieces.times[shape] ?? pieces.times[TIME_SHAPES.at(-1)];
    const last = isLateNow(order, lateAfterMs) ? [pieces.late, time]
        : isWarnedNow(order, lateAfterMs, warnAfterMs) ? [pieces.warn, time] : [time];
    return { last: overRoom(states.concat(last)), goesOn: overRoom(states.concat(pieces.continues)) };
}

const NO_WRAP = { last: false, goesOn: false };

function overRoom(widths) {
    return widths.reduce((sum, width) => sum + width, 0) + pieces.gap * (widths.length - 1) > pieces.room - 1;
}
