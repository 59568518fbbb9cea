// What only the drawing can tell, once the board is laid out: which order
// the board starts at (the page of cards or tickets it shows), how many
// tickets the flow board started (the others wait beyond it), and how many
// pages the full view's order takes. The board's redraw writes them at one
// place (render() in board.js, once it has drawn); the actions read them.
// Nothing else writes them. No DOM.

// What a drawing was made for, as one text to compare with the next: a box's
// `width` and `height`, and whatever else its look follows. A view keeps what
// it measured while the text stays the same.
export function drawnForKey(width, height, ...more) {
    return [width + 'x' + height, ...more].join(' ');
}

export let boardStart = 0;
export let shownTickets = 0;
export let fullViewPages = 1;

// `start`: the position in the orders of the board's first card, or null
// where the drawing did not lay the board out (the flow board hidden); `tickets`:
// how many tickets start on the flow board, or null where the drawing did
// not pack it (the grid, or the flow board hidden); `pages`: the full
// view's page count, or null when it is not shown.
export function recordLayoutFacts({ start, tickets, pages }) {
    if (start !== null) {
        boardStart = start;
    }
    if (tickets !== null) {
        shownTickets = tickets;
    }
    if (pages !== null) {
        fullViewPages = pages;
    }
}
