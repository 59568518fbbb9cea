// The served list: the last orders served, newest first, in the board's
// place while it is open, each row its order's number, when this display
// served it and how long it ran, the first nine with the card key that
// recalls them. Rebuilt whole by the board's redraw while it shows.

import { recentOpen, recentServed } from './display-state.js';
import { listInBoardsPlace, makeElement } from './elements.js';
import { shownText } from './items.js';
import { orderElapsedNow } from './records.js';
import { CARD_KEYS } from './station-config.js';
import { minutesSecondsText, timeOfDayText } from './time-text.js';

const drawList = listInBoardsPlace('recentBtn', 'recentServed');

export function renderRecentServed() {
    const list = drawList(recentOpen);
    if (list === null) {
        return;
    }
    list.appendChild(makeElement('div', 'recent-title', 'Served'));
    const served = recentServed();
    if (served.length === 0) {
        list.appendChild(makeElement('div', 'recent-empty', 'Nothing served yet'));
    }
    served.forEach((order, position) => {
        const row = list.appendChild(makeElement('div', 'recent-item'));
        row.append(
            makeElement('span', 'recent-number', order.orderNum == null ? '' : shownText(order.orderNum)),
            makeElement('span', 'recent-time', typeof order.servedAt === 'number' ? 'served ' + timeOfDayText(new Date(order.servedAt)) : ''),
            makeElement('span', 'recent-service', minutesSecondsText(orderElapsedNow(order))),
            makeElement('span', 'recent-key', position < CARD_KEYS ? String(position + 1) : ''));
    });
}
