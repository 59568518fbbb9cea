// What only the drawing can tell, once the board is laid out: how many
// tickets the flow board started (the others wait beyond it), and how many
// pages the full view's order takes. The board's redraw writes them at one
// place (render() in board.js, once it has drawn); the actions read them.
// Nothing else writes them. No DOM.

export let shownTickets = 0;
export let fullViewPages = 1;

// `tickets`: how many tickets start on the flow board, or null where the
// drawing did not pack it (the grid, or the flow board hidden); `pages`:
// the full view's page count, or null when it is not shown.
export function recordLayoutFacts({ tickets, pages }) {
    if (tickets !== null) {
        shownTickets = tickets;
    }
    if (pages !== null) {
        fullViewPages = pages;
    }
}
