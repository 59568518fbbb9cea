// The station's pace, as the clear look's strip in the footer reads it: how
// many orders are open and late (and warned, where the station warns), how
// long the oldest has run, and the mean service time of the orders this
// display served in the last quarter of an hour. This module alone keeps
// those serves. No DOM.

import { isLateNow, isWarnedNow, orderElapsedNow } from './records.js';
import { minutesSecondsText } from './time-text.js';

export const PACE_WINDOW_MS = 15 * 60 * 1000;

// This display's serves in the window: { order, at, ms }, oldest first. A
// page started again (after a crash) begins with none.
let serves = [];

const recent = now => serves.filter(serve => now - serve.at < PACE_WINDOW_MS);

// `order` served at `now` after `ms` (none for a void order, which has no
// service time). An order served again after a recall counts once, with
// the time it was served at last.
export function paceServed(order, ms, now = Date.now()) {
    serves = recent(now).filter(serve => serve.order !== order);
    if (typeof ms === 'number') {
        serves.push({ order, at: now, ms });
    }
}

// A served order recalled: its serve no longer counts.
export function paceRecalled(order) {
    serves = serves.filter(serve => serve.order !== order);
}

// { open, late, oldest, mean, warned }: the counts of `active` orders and
// of those that are late (lateAfterMs, or their due time), the longest
// time one has run and the mean of the serves in the window, each in ms,
// or null when there is none, and of those warned (null where the station
// warns none: `warnAfterMs` null).
export function paceFigures(active, lateAfterMs, now = Date.now(), warnAfterMs = null) {
    const times = active.map(orderElapsedNow);
    const served = recent(now);
    return {
        open: active.length,
        late: active.filter(order => isLateNow(order, lateAfterMs)).length,
        warned: warnAfterMs === null ? null : active.filter(order => isWarnedNow(order, lateAfterMs, warnAfterMs)).length,
        oldest: times.length === 0 ? null : times.reduce((longest, ms) => Math.max(longest, ms)),
        mean: served.length === 0 ? null : served.reduce((sum, serve) => sum + serve.ms, 0) / served.length,
    };
}

// The strip's texts, in its order; the warned count's is empty where the
// station warns no card.
export function paceTexts({ open, late, oldest, mean, warned = null }) {
    const span = ms => (ms === null ? '\u2013' : minutesSecondsText(ms));
    return ['Open ' + open, 'Late ' + late, 'Oldest ' + span(oldest), '15 min ' + span(mean),
        warned === null ? '' : 'Warn ' + warned];
}
