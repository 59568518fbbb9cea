// The service-time figures of the footer: the service times of the current
// hour, the mean of each closed hour, and which hour is current. This module
// alone changes them. No DOM.

// Exported for the tests, as are the two below; the page itself uses them only here.
export let servedTimesThisHour = [];    // service times (ms) recorded in currentHour
export let hourlyAverages = [];         // mean service time (ms) of each closed hour
export let currentHour = new Date().getHours();

function timeList(value) {
    return Array.isArray(value) ? value.filter(time => typeof time === 'number') : [];
}

// Takes the figures of a snapshot, keeping only times that are numbers.
export function replaceFigures(snapshot) {
    servedTimesThisHour = timeList(snapshot.servedTimesThisHour);
    hourlyAverages = timeList(snapshot.hourlyAverages);
    // Hour 0 is midnight, a real hour: only a missing or impossible hour
    // gives way to the local clock.
    const hour = snapshot.currentHour;
    currentHour = Number.isInteger(hour) && hour >= 0 && hour <= 23 ? hour : new Date().getHours();
}

function mean(values) {
    return values.length === 0 ? 0 : values.reduce((sum, value) => sum + value, 0) / values.length;
}

// Whole seconds, a half going away from zero; a negative figure keeps its
// sign down to "-0".
function secondsText(milliseconds) {
    const seconds = milliseconds / 1000;
    const rounded = Math.sign(seconds) * Math.round(Math.abs(seconds));
    return Object.is(rounded, -0) ? '-0' : String(rounded);
}

// Adds a service time (none for a void order) to the hour bucket, closing
// the bucket first when the local hour has changed since it opened.
export function recordServiceTime(milliseconds) {
    if (typeof milliseconds === 'number') {
        servedTimesThisHour.push(milliseconds);
    }
    const hour = new Date().getHours();
    if (hour === currentHour) {
        return;
    }
    if (servedTimesThisHour.length > 0) {
        hourlyAverages.push(mean(servedTimesThisHour));
    }
    servedTimesThisHour = [];
    currentHour = hour;
}

// The footer's figures: this hour's mean and the mean of the closed hours,
// in whole seconds.
export function averagesText() {
    return secondsText(mean(servedTimesThisHour)) + ' / ' + secondsText(mean(hourlyAverages));
}
