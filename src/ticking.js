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

import { coalesced } from './coalesced.js';

const TICKING_TEXTS = '.footer-right, #clock';

// Holds the size of every ticking box on screen that does not hold one yet.
// All sizes are read before any is written: the page is laid out once.
export const scheduleHeldSizes = coalesced(callback => requestAnimationFrame(callback), () => {
    const boxes = [...document.querySelectorAll(TICKING_TEXTS)]
        .filter(box => box.style.width === '' && box.getClientRects().length > 0);
    const sizes = boxes.map(box => box.getBoundingClientRect());
    boxes.forEach((box, i) => {
        box.style.boxSizing = 'border-box';
        box.style.width = sizes[i].width + 'px';
        box.style.height = sizes[i].height + 'px';
        box.style.contain = 'strict';
    });
});

function textShape(text) {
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
