// The footer line: the link's status light and the service-time figures.
// Refreshed every second by the clock's tick, and after every snapshot.

import { averagesText } from './figures.js';
import { openLinkNow } from './link.js';

// Runs every second, but writes only what has changed: a text written again,
// even the same, is laid out and painted again.
export function updateFooter() {
    const light = document.getElementById('statusLight');
    const open = openLinkNow() !== null;
    setTextIfChanged(light, open ? 'ON' : 'PRODUCTION IS OFFLINE');
    light.classList.toggle('on', open);
    setTextIfChanged(document.getElementById('avgTimes'), averagesText());
}

function setTextIfChanged(element, text) {
    if (element.textContent !== text) {
        element.textContent = text;
    }
}
