// Kitchen display page: display state, board, service-time figures, clock,
// and the station configuration that names the production server.
// Plain page-wide variables and one function per operation; the board is
// always rebuilt whole by render(), never patched.
'use strict';

// ---- Display state -------------------------------------------------------

let socket = null;              // the link to the production server
let orders = [];                // active orders, in board order
let selectedIndex = 0;          // position in `orders`, may lie past the drawn cards
let recalledOrder = null;       // a record of ordersHistory shown again by Recall
let ordersHistory = [];         // served records, oldest first
let servedTimesThisHour = [];   // service times (ms) recorded in currentHour
let hourlyAverages = [];        // mean service time (ms) of each closed hour
let currentHour = new Date().getHours();
let server = '';

let invoke = null;              // hostBridge.invoke, taken once at start

const MAX_CARDS = 4;
const RED_AFTER_MS = 90000;
const NO_MODIFIERS = '__NO_MODIFIERS__';
const MODIFIER_SEPARATOR = '||';

// Interval ids of the card timers of the cards on screen. A redraw stops
// them all before it builds new cards, so at most five ever run.
let cardTimers = [];

// ---- Order record timers -------------------------------------------------

// Records come from the production server as they are; a field of the wrong
// type counts as nothing rather than poisoning the sums below.
function orderElapsedNow(order) {
    const elapsed = typeof order.elapsed === 'number' ? order.elapsed : 0;
    return typeof order.runningSince === 'number' ? elapsed + (Date.now() - order.runningSince) : elapsed;
}

function pauseOrderTimer(order) {
    if (order.runningSince == null) {
        return;
    }
    order.elapsed = orderElapsedNow(order);
    order.runningSince = null;
}

function resumeOrderTimer(order) {
    if (order.runningSince == null) {
        order.runningSince = Date.now();
    }
}

// ---- Lookups ---------------------------------------------------------------

function findActiveOrder(orderId) {
    return orders.find(order => order.orderId === orderId);
}

function isServedInHistory(orderId) {
    return ordersHistory.some(order => order.orderId === orderId && order.served === true);
}

function lastServedOrder() {
    for (let i = ordersHistory.length - 1; i >= 0; i--) {
        if (ordersHistory[i].served === true) {
            return ordersHistory[i];
        }
    }
    return null;
}

// ---- Board -------------------------------------------------------------------

function makeElement(tag, className, text) {
    const element = document.createElement(tag);
    if (className) {
        element.className = className;
    }
    if (text !== undefined) {
        element.textContent = text;
    }
    return element;
}

function statusLabel(status) {
    return status === undefined || status === null || status === '' ? 'In Progress' : String(status);
}

function render() {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    cardTimers.forEach(clearInterval);
    cardTimers = [];
    board.replaceChildren();
    recalledBox.replaceChildren();

    const shown = orders.slice(0, MAX_CARDS);
    shown.forEach((order, position) => board.appendChild(renderOrder(order, position)));

    if (recalledOrder) {
        const card = renderOrder(recalledOrder);
        card.querySelector('.order-header').className = 'recalled-header';
        card.querySelector('.order-content').className = 'recalled-content';
        card.querySelector('.order-footer').className = 'recalled-footer';
        card.className = 'recalled';
        recalledBox.appendChild(card);
    }

    const hidden = orders.length - shown.length;
    const pendingBox = document.getElementById('pendingBox');
    if (hidden > 0) {
        pendingBox.style.display = 'block';
        document.getElementById('pendingCount').textContent = String(hidden);
    } else {
        pendingBox.style.display = 'none';
    }
}

// Builds the card of `order`; `position` is its place in `orders`, or
// undefined for the recalled card, which is never marked as selected.
function renderOrder(order, position) {
    const card = makeElement('div', 'order-card');
    const content = makeElement('div', 'order-content');

    if (order.status === 'Void') {
        card.classList.add('void');
        content.style.backgroundColor = '#3b0a44';
        content.style.color = 'white';
        content.appendChild(makeElement('div', 'x-overlay'));
    }
    if (position !== undefined && position === selectedIndex) {
        card.classList.add(order.status === 'Total' || order.status === 'Paid' ? 'completed' : 'selected');
    }

    const header = makeElement('div', 'order-header');
    header.append(
        makeElement('div', 'header-left', 'Tray'),
        makeElement('div', 'header-center', 'Pickup'),
        makeElement('div', 'header-right', order.orderNum == null ? '' : String(order.orderNum)));

    if (order.items !== null && typeof order.items === 'object') {
        for (const [name, entries] of Object.entries(order.items)) {
            renderItem(name, entries, content);
        }
    }

    const footer = makeElement('div', 'order-footer');
    const seconds = makeElement('div', 'footer-right');
    footer.append(makeElement('div', 'footer-left', statusLabel(order.status)), seconds);

    const refresh = () => {
        const elapsed = orderElapsedNow(order);
        seconds.textContent = String(Math.floor(elapsed / 1000));
        if (elapsed >= RED_AFTER_MS) {
            footer.style.backgroundColor = 'red';
        } else {
            footer.style.backgroundColor = order.status === 'Recalled' ? '#9370DB' : '#3b4460';
        }
    };
    refresh();
    cardTimers.push(setInterval(refresh, 1000));

    card.append(header, content, footer);
    return card;
}

function modifierKey(entry) {
    const modifiers = entry !== null && typeof entry === 'object' ? entry.modifiers : null;
    return Array.isArray(modifiers) && modifiers.length > 0 ? modifiers.join(MODIFIER_SEPARATOR) : NO_MODIFIERS;
}

// Writes one line per distinct modifier list of the item, with its count.
function renderItem(name, entries, content) {
    const groups = new Map();
    for (const entry of Array.isArray(entries) ? entries : []) {
        const key = modifierKey(entry);
        groups.set(key, (groups.get(key) || 0) + 1);
    }
    for (const [key, count] of groups) {
        content.appendChild(makeElement('div', 'order-item-line', count + ' ' + name));
        if (key !== NO_MODIFIERS) {
            const list = makeElement('ul', 'modifiers');
            for (const text of key.split(MODIFIER_SEPARATOR)) {
                list.appendChild(makeElement('li', null, text));
            }
            content.appendChild(list);
        }
    }
}

// ---- Service-time figures, footer and clock -----------------------------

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
function recordServiceTime(milliseconds) {
    if (milliseconds !== undefined) {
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

function updateFooter() {
    const light = document.getElementById('statusLight');
    if (socket && socket.readyState === WebSocket.OPEN) {
        light.textContent = 'ON';
        light.classList.add('on');
    } else {
        light.textContent = 'PRODUCTION IS OFFLINE';
        light.classList.remove('on');
    }
    document.getElementById('avgTimes').textContent =
        secondsText(mean(servedTimesThisHour)) + ' / ' + secondsText(mean(hourlyAverages));
}

function updateSystemClock() {
    const now = new Date();
    const twoDigits = value => String(value).padStart(2, '0');
    document.getElementById('clock').textContent =
        twoDigits(now.getHours()) + ':' + twoDigits(now.getMinutes()) + ':' + twoDigits(now.getSeconds());
}

// ---- Station configuration ---------------------------------------------------

const CONFIG_PATH = '../src/config.json';

function fetchFileContents(path) {
    return invoke('read_file', { path });
}

// Reads the station configuration once and opens the link it names. A file
// that cannot be read or parsed leaves the display without a link.
async function connectSocket() {
    let config;
    try {
        config = JSON.parse(await fetchFileContents(CONFIG_PATH));
    } catch (error) {
        console.error('Failed to read file:', error);
        return;
    }
    console.log(config);
    if (config === null || typeof config !== 'object') {
        return;
    }
    server = config.ServerIP;
    const url = 'ws://' + config.ServerIP + ':' + config.ServerWSPort + '?type=kvs&id=' + config.KVSNum;
    try {
        socket = new WebSocket(url);
    } catch (error) {
        // Values that make no WebSocket URL: no link, and the rest runs on.
        return;
    }
}

// ---- Start -------------------------------------------------------------------

function start() {
    invoke = window.hostBridge.invoke;
    connectSocket();
    updateSystemClock();
    setInterval(updateSystemClock, 1000);
    setInterval(updateFooter, 1000);
}

start();
