// The clock on screen and the one tick, at every turn of the wall-clock
// second, that refreshes it, the footer and the cards' seconds together: the
// view repaints once a second rather than once for each of them. The same
// tick brings the orders for later onto the board at their release and
// counts down the time left to it, hears a paced line start and an order
// turn late, where the station wants a sound for them, lets the sounds rest
// when they have been idle, and tells the host that the page still
// answers.

import { orders } from './display-state.js';
import { lateAfterMs, lateSound, startSound } from './station-config.js';
import { render } from './board.js';
import { refreshCards } from './cards.js';
import { updateFooter } from './footer.js';
import { holdTickingSizes, showTickingText } from './ticking.js';
import { LATE_SOUND_GAP_MS, lateWatch, soundGate } from './alerts.js';
import { playLateSound, playNewOrderChime, restSoundsIfIdle } from './sounds.js';
import { startWatch } from './pacing.js';
import { tellHostAlive } from './health.js';
import { reportStation } from './host.js';
import { clockText } from './time-text.js';
import { releaseHeldOrders } from './messages.js';
import { countUpcomingDown } from './upcoming-list.js';

const turnedLate = lateWatch();
const lateGate = soundGate(LATE_SOUND_GAP_MS);
const linesStarted = startWatch();
// Lines of a rush that start together are one chime.
const START_SOUND_GAP_MS = 5000;
const startGate = soundGate(START_SOUND_GAP_MS);

export function startClock() {
    updateSystemClock();
    holdTickingSizes();
    scheduleTick();
}

// The tick's work, each part on its own: a fault in one (a bad value in a
// record, a fault of the page's own) leaves the others to run, and the
// page still tells the host it answers, so that only a page that truly
// stops is started again.
const TICK_WORK = [
    ['the clock', () => updateSystemClock()],
    // A release redraws the board, and the cards' times then change no shape.
    ['the orders for later', () => {
        if (releaseHeldOrders()) {
            render();
        }
        countUpcomingDown();
    }],
    ['the footer', () => updateFooter()],
    // A line that starts redraws the board: its mark, the all-day counts.
    ['the lines\' starts', () => {
        if (linesStarted(orders, Date.now())) {
            if (startSound && startGate(Date.now())) {
                playNewOrderChime();
            }
            render();
        }
    }],
    ['the cards\' times', () => {
        if (!refreshCards()) {
            render();
        }
    }],
    ['the late sound', () => {
        if (lateSound && turnedLate(orders, lateAfterMs) && lateGate(Date.now())) {
            playLateSound();
        }
    }],
    ['the sounds\' rest', () => restSoundsIfIdle(Date.now())],
];

// A fault of the tick is said at most once a minute: the same fault comes
// back every second.
const TICK_FAULT_GAP_MS = 60000;
let tickFaultSaidAt = -Infinity;

function tickEverySecond() {
    scheduleTick();
    for (const [what, work] of TICK_WORK) {
        try {
            work();
        } catch (error) {
            sayTickFault(what, error);
        }
    }
    tellHostAlive();
}

function sayTickFault(what, error) {
    const now = performance.now();
    if (now - tickFaultSaidAt < TICK_FAULT_GAP_MS) {
        return;
    }
    tickFaultSaidAt = now;
    const line = 'the tick could not refresh ' + what + ': ' + String(error) + ' (said once a minute at most)';
    console.error(line);
    reportStation(line);
}

function scheduleTick() {
    setTimeout(tickEverySecond, 1000 - Date.now() % 1000);
}

// Exported for the tests; the page itself uses it only here.
export function updateSystemClock() {
    // Always of one shape, so its held size always fits.
    showTickingText(document.getElementById('clock'), clockText(new Date()));
}
