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
