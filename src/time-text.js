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

// A span of `ms` still to come, rounded up to the second so that it reads
// 0:00 only once it is over: 14:05, and 1:02:30 past an hour.
export function timeLeftText(ms) {
    const seconds = Math.max(0, Math.ceil(ms / 1000));
    const hours = Math.floor(seconds / 3600);
    const minutes = Math.floor(seconds % 3600 / 60);
    const rest = ':' + twoDigits(seconds % 60);
    return hours > 0 ? hours + ':' + twoDigits(minutes) + rest : minutes + rest;
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// When an order is due, in local time: "due 18:30" today, "due Sat 4 Jan
// 18:30" on any other day (`now` tells which day is today).
export function dueText(dueAt, now) {
    const due = new Date(dueAt);
    const today = new Date(now);
    const sameDay = due.getFullYear() === today.getFullYear() && due.getMonth() === today.getMonth() &&
        due.getDate() === today.getDate();
    return 'due ' + (sameDay ? '' : WEEKDAYS[due.getDay()] + ' ' + due.getDate() + ' ' + MONTHS[due.getMonth()] + ' ') +
        timeOfDayText(due);
}
