// The texts that change every second (each card's seconds, the clock), and
// the sizes they hold so that a new second repaints only its digits.
//
// Such a text is cheap to change only if the change lays out nothing but
// itself. The board is a grid whose rows follow its cards' heights: laid out
// again, it lays out every card and repaints each whole, where a new second
// needs a few digits. So each such box has the size it is first drawn at
// written into its style, before that first frame, with containment: it is
// then a layout boundary, and a new text is laid out and repainted inside it
// alone. Nothing moves, since that size is the one the page gave it, and it
// stays right while the text keeps its shape (digits are all of one width).
// A card's seconds of another shape ("9" becoming "10", "-1" becoming "0")
// are shown by a new drawing of the board.

const TICKING_TEXTS = '.footer-right, #clock';

// Reads the size of every box of `boxes` on screen that holds none yet;
// returns the function that holds them at those sizes, for the caller to
// run once every other read of its drawing is done: all sizes are read
// before any is written, so the page is laid out once.
export function measureTickingBoxes(boxes) {
    const unheld = boxes.filter(box => box.style.width === '' && box.getClientRects().length > 0);
    const sizes = unheld.map(box => box.getBoundingClientRect());
    return () => unheld.forEach((box, i) => {
        box.style.boxSizing = 'border-box';
        box.style.width = sizes[i].width + 'px';
        box.style.height = sizes[i].height + 'px';
        box.style.contain = 'strict';
    });
}

// Holds the size of every ticking box on the page that holds none yet.
export function holdTickingSizes() {
    measureTickingBoxes([...document.querySelectorAll(TICKING_TEXTS)])();
}

// A text with each of its digits as 0: texts of one shape take one width.
export function textShape(text) {
    return text.replace(/[0-9]/g, '0');
}

// Shows `text` in a ticking box. False, changing nothing, when the box
// holds its size and the text has another shape.
export function showTickingText(box, text) {
    const shown = box.textContent;
    if (shown === text) {
        return true;
    }
    const held = box.style.width !== '';
    if (held && textShape(shown) !== textShape(text)) {
        return false;
    }
    // Measured: a new text node repaints the whole board, held sizes or
    // not; new data in the node that is there repaints only its box.
    const node = box.firstChild;
    if (node !== null && node.nodeType === Node.TEXT_NODE && node.nextSibling === null) {
        node.data = text;
    } else {
        box.textContent = text;
    }
    if (held) {
        // Laid out now, on its own: boxes left to the next frame together
        // are laid out with the whole page, the grid and every card in it.
        box.getBoundingClientRect();
    }
    return true;
}
