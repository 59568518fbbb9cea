// The one way the page makes an element: texts, which may come from the
// server, are always set as text, never as markup.

export function makeElement(tag, className, text) {
    const element = document.createElement(tag);
    if (className) {
        element.className = className;
    }
    if (text !== undefined) {
        element.textContent = text;
    }
    return element;
}

// Writes `text` into `element` only where it differs: writing the same text
// again still repaints it, and a redraw that repaints two places far apart
// repaints everything between them.
export function showText(element, text) {
    if (element.textContent !== text) {
        element.textContent = text;
    }
}

// The same for an attribute.
export function showAttribute(element, name, value) {
    if (element.getAttribute(name) !== value) {
        element.setAttribute(name, value);
    }
}

// A list drawn whole in the board's place while it is open (the served list,
// the orders for later), and the control that opens it, marked pressed
// while it is. Returns the drawing's step: given whether the list is open
// now, it gives the list emptied for drawing, or null while it is closed.
// A redraw in a flood of updates touches nothing of a list that stays
// hidden.
export function listInBoardsPlace(controlId, listId) {
    let shown = false;
    return open => {
        const control = document.getElementById(controlId);
        control.classList.toggle('open', open);
        showAttribute(control, 'aria-pressed', String(open));
        if (!open && !shown) {
            return null;
        }
        shown = open;
        const list = document.getElementById(listId);
        list.replaceChildren();
        list.style.display = open ? 'block' : 'none';
        return open ? list : null;
    };
}
