// Sizes that the stylesheet sets and the drawing counts with: each is
// written once, as a custom property of the stylesheet's root, and read
// from there. Read again only when the body's classes change, which a
// look or a layout may size differently.

let read = { classes: null, sizes: null };

const pixels = (style, name) => parseFloat(style.getPropertyValue(name));

// { boardPadding, ticketGap, pinnedWidth, recalledAboveNotes }, in CSS
// pixels.
export function styleSizes() {
    const classes = document.body.className;
    if (read.classes !== classes) {
        const style = getComputedStyle(document.body);
        read = {
            classes,
            sizes: {
                boardPadding: pixels(style, '--board-padding'),
                ticketGap: pixels(style, '--ticket-gap'),
                pinnedWidth: pixels(style, '--pinned-width'),
                recalledAboveNotes: pixels(style, '--recalled-above-notes'),
            },
        };
    }
    return read.sizes;
}
