// The orders held for later: the corner's button that counts them (hidden
// while none is), and their list, in the board's place while open, one row
// per order, soonest release first: its number, when it is due, the time
// left to its release and its status when it has one. Rebuilt whole by the
// board's redraw while it shows; the tick counts its times down.

import { upcoming, upcomingOpen } from './display-state.js';
import { listInBoardsPlace, makeElement, showText } from './elements.js';
import { shownText } from './items.js';
import { releaseOf } from './releases.js';
import { dueText, timeLeftText } from './time-text.js';

const drawList = listInBoardsPlace('upcomingButton', 'upcomingList');

const timeLeftUntilRelease = (order, now) => 'in ' + timeLeftText(releaseOf(order) - now);

export function renderUpcoming() {
    const button = document.getElementById('upcomingButton');
    button.style.display = upcoming.length > 0 ? '' : 'none';
    showText(button, 'Upcoming ' + upcoming.length);
    const list = drawList(upcomingOpen);
    if (list === null) {
        return;
    }
    list.appendChild(makeElement('div', 'upcoming-title', 'Upcoming'));
    const now = Date.now();
    for (const order of upcoming) {
        const row = list.appendChild(makeElement('div', 'upcoming-row'));
        row.append(
            makeElement('span', 'upcoming-num', order.orderNum == null ? '' : shownText(order.orderNum)),
            makeElement('span', 'upcoming-due', typeof order.dueAt === 'number' ? dueText(order.dueAt, now) : ''),
            makeElement('span', 'upcoming-in', timeLeftUntilRelease(order, now)));
        if (order.status !== undefined && order.status !== null && order.status !== '') {
            row.appendChild(makeElement('span', 'upcoming-status', shownText(order.status)));
        }
    }
}

// The tick: the time left to each release, as the list stands.
export function countUpcomingDown() {
    if (!upcomingOpen) {
        return;
    }
    const now = Date.now();
    const cells = document.getElementById('upcomingList').getElementsByClassName('upcoming-in');
    upcoming.forEach((order, i) => {
        if (cells[i] !== undefined) {
            showText(cells[i], timeLeftUntilRelease(order, now));
        }
    });
}
