// The clock on screen and the one tick, at every turn of the wall-clock
// second, that refreshes it, the footer and the cards' seconds together: the
// view repaints once a second rather than once for each of them. The same
// tick hears an order turn late, where the station wants a sound for it,
// lets the sounds rest when they have been idle, and tells the host that the
// page still answers.

import { orders } from './display-state.js';
import { lateAfterMs, lateSound } from './station-config.js';
import { render } from './board.js';
import { refreshCards } from './cards.js';
import { updateFooter } from './footer.js';
import { holdTickingSizes, showTickingText } from './ticking.js';
import { LATE_SOUND_GAP_MS, lateWatch, soundGate } from './alerts.js';
import { playLateSound, restSoundsIfIdle } from './sounds.js';
import { tellHostAlive } from './health.js';
import { clockText } from './time-text.js';

const turnedLate = lateWatch();
const lateGate = soundGate(LATE_SOUND_GAP_MS);

export function startClock() {
    updateSystemClock();
    holdTickingSizes();
    scheduleTick();
}

function tickEverySecond() {
    updateSystemClock();
    updateFooter();
    if (!refreshCards()) {
        render();
    }
    if (lateSound && turnedLate(orders, lateAfterMs) && lateGate(Date.now())) {
        playLateSound();
    }
    restSoundsIfIdle(Date.now());
    tellHostAlive();
    scheduleTick();
}

function scheduleTick() {
    setTimeout(tickEverySecond, 1000 - Date.now() % 1000);
}

// Exported for the tests; the page itself uses it only here.
export function updateSystemClock() {
    // Always of one shape, so its held size always fits.
    showTickingText(document.getElementById('clock'), clockText(new Date()));
}
