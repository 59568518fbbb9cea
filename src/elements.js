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
