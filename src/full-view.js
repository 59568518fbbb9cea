// The full view: the selected order whole in place of the board, every line
// and none cut, in as many columns as the board is wide, in pages when even
// that is too little. Keeps where each page starts for the order on view.

import { fullView, orders, selectedIndex } from './display-state.js';
import { CARD_PARTS, renderOrder, renderTicketLine, ticketLineCount } from './cards.js';
import { cardShows, paceMark } from './card-shows.js';
import { orderPacing } from './pacing.js';
import { isLineDone } from './done-lines.js';
import { makeElement } from './elements.js';
import { itemLines } from './items.js';
import { drawnForKey } from './layout-facts.js';

// Draws the full view, or hides it; returns its card and how many pages
// its order takes, or null when it is not shown.
export function renderFullView() {
    const box = document.getElementById('fullOrder');
    box.replaceChildren();
    box.style.display = fullView ? 'flex' : 'none';
    if (!fullView) {
        return null;
    }
    const order = orders[selectedIndex];
    const lines = itemLines(order.items);
    const shows = cardShows(order, { kind: 'full', position: selectedIndex, to: 0 });
    const card = renderOrder(order, shows);
    const footer = card.lastElementChild;
    const pageLabel = footer.insertBefore(makeElement('div', 'full-order-page'), footer.lastElementChild);
    box.appendChild(card);

    const { changes } = shows;
    // The same marks of pacing as the board's ticket.
    const pace = orderPacing(order);
    const now = Date.now();
    const writeLine = (i, target) => renderTicketLine(lines, changes, shows.flags, i,
        i < lines.length && isLineDone(order, lines[i]), target, CARD_PARTS.full.item, undefined,
        pace !== null && i < lines.length ? paceMark(order, pace, i, now) : '');
    const column = card.querySelector('.' + CARD_PARTS.full.lines);
    const starts = fullViewPages(order, ticketLineCount(lines, changes), changes, column, writeLine);
    const pages = starts.length;
    // A page that no longer exists (the order grew shorter) shows as the last.
    const page = Math.min(fullView.page, pages - 1);
    const end = page + 1 < pages ? starts[page + 1] : ticketLineCount(lines, changes);
    for (let i = starts[page]; i < end; i++) {
        writeLine(i, column);
    }
    pageLabel.textContent = pages > 1 ? 'page ' + (page + 1) + ' of ' + pages : '';
    return { card, pages };
}

// Where each page of the full view starts, as indexes into the ticket's
// lines (its item lines, then those its changes removed): lines
// beyond the board's width flow on into further columns, and a page is as
// many columns as the board shows. Found once for the order's items at the
// view's size (and its marks), and kept while they stay the same: a page then holds only its
// own lines, so that turning a page, or a redraw with the view open, costs
// no more than one page. The lines are laid out once, out of sight, in a single column
// of the columns' width, and dealt into columns as the view's column layout
// deals them, each line whole with its modifiers; a column is taken a pixel
// short, so that a page never holds more than its columns show.
let fullViewLayout = { items: null, changes: null, size: '', starts: [0] };

function fullViewPages(order, count, changes, column, writeLine) {
    const size = drawnForKey(column.clientWidth, column.clientHeight);
    if (fullViewLayout.items === order.items && fullViewLayout.changes === changes && fullViewLayout.size === size) {
        return fullViewLayout.starts;
    }
    const style = getComputedStyle(column);
    const gap = parseFloat(style.columnGap);
    const perPage = Math.max(1, Math.floor((column.clientWidth + gap) / (parseFloat(style.columnWidth) + gap)));
    const columnHeight = column.clientHeight - 1;
    const measure = makeElement('div', 'full-order-measure');
    measure.style.width = (column.clientWidth + gap) / perPage - gap + 'px';
    for (let i = 0; i < count; i++) {
        writeLine(i, measure);
    }
    column.appendChild(measure);
    const heights = [...measure.children].map(item => item.getBoundingClientRect().height);
    measure.remove();

    const starts = [0];
    let columnIndex = 0;
    let used = 0;
    heights.forEach((height, index) => {
        if (used > 0 && used + height > columnHeight) {
            columnIndex++;
            used = 0;
        }
        if (Math.floor(columnIndex / perPage) >= starts.length) {
            starts.push(index);
        }
        // A line taller than a column runs on into the next.
        used += height;
        while (used > columnHeight) {
            columnIndex++;
            used -= columnHeight;
        }
    });
    fullViewLayout = { items: order.items, changes, size, starts };
    return starts;
}
