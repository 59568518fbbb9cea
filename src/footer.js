// The footer line: the link's status light, the service-time figures and,
// in the clear look, the strip of the station's pace. Refreshed every
// second by the clock's tick and after every snapshot; the strip also by
// every redraw, so that a serve shows in it at once.

import { averagesText } from './figures.js';
import { openLinkNow } from './link.js';
import { orders } from './display-state.js';
import { lateAfterMs, look, warnAfterMs } from './station-config.js';
import { paceFigures, paceTexts } from './pace.js';
import { showText } from './elements.js';

// Runs every second, but writes only what has changed: a text written again,
// even the same, is laid out and painted again.
export function updateFooter() {
    const light = document.getElementById('statusLight');
    const open = openLinkNow() !== null;
    showText(light, open ? 'ON' : 'PRODUCTION IS OFFLINE');
    light.classList.toggle('on', open);
    showText(document.getElementById('avgTimes'), averagesText());
    updateSpeedStrip();
}

// "Open N", "Late N", "Oldest m:ss", "15 min m:ss" and, where the station
// warns, "Warn N", each in its own element of #speedStrip; the classic
// look has no strip.
export function updateSpeedStrip() {
    if (look !== 'clear') {
        return;
    }
    const parts = document.getElementById('speedStrip').children;
    paceTexts(paceFigures(orders, lateAfterMs, Date.now(), warnAfterMs)).forEach((text, i) => showText(parts[i], text));
}
