// How many cards the board holds in the space the page has: the board was
// drawn for 1024×768 with two columns and two rows of cards, so each card
// keeps a share of about 512×384 of the page, and a page of another shape
// gets as many columns and rows as hold such shares. No DOM.

const COLUMN_SHARE = 512;
const ROW_SHARE = 384;

// The all-day counts are pinned beside the board (taking the stylesheet's
// --pinned-width of it) on a page at least PINNED_MIN_WIDTH wide (a
// 1920x1080 screen filled at its scale is 1365): on a narrower one they
// open in the board's place instead.
const PINNED_MIN_WIDTH = 1300;

export function pinnedPanelFits(width) {
    return width >= PINNED_MIN_WIDTH;
}

// Columns and rows for a page of `width` × `height` CSS pixels; at least one
// of each, however small the page.
export function boardGrid(width, height) {
    const columns = Math.max(1, Math.round(width / COLUMN_SHARE));
    const rows = Math.max(1, Math.round(height / ROW_SHARE));
    return { columns, rows, cards: columns * rows };
}
