// Times as the board writes them: the wall clock, a time of day, and a
// span in minutes and seconds. Pure; no DOM.

export function twoDigits(value) {
    return String(value).padStart(2, '0');
}

// Local hours, minutes and seconds, 21:07:05: always of one shape.
export function clockText(date) {
    return twoDigits(date.getHours()) + ':' + twoDigits(date.getMinutes()) + ':' + twoDigits(date.getSeconds());
}

// Local hours and minutes, 21:07.
export function timeOfDayText(date) {
    return twoDigits(date.getHours()) + ':' + twoDigits(date.getMinutes());
}

// A span of `ms` as a cook reads it: whole minutes and seconds, rounded
// down, 4:05, 75:02 past the hour; nothing below 0:00.
export function minutesSecondsText(ms) {
    const seconds = Math.max(0, Math.floor(ms / 1000));
    return Math.floor(seconds / 60) + ':' + twoDigits(seconds % 60);
}
