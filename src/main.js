// Kitchen display page. Its sections follow the data: the display state, the
// start, the station configuration, the link that brings the orders, the
// board that shows them, the operator's actions on them, the serve notices
// that go back, the service-time figures, and the sounds.
// Plain page-wide variables and one function per operation; the board is
// always rebuilt whole by render(), never patched. All changing state is
// declared in the first section, with the link's timings; each other section
// keeps its own constants.
'use strict';

// ---- Display state ----------------------------------------------------------

let orders = [];                // active orders, in board order
let selectedIndex = 0;          // position in `orders`, may lie past the drawn cards
let recalledOrder = null;       // a record of ordersHistory shown again by Recall
// The order shown whole over the board, by its identity, with the page of
// its lines on screen and how many pages they take; null when none is.
let fullView = null;            // { orderId, page, pages }
let ordersHistory = [];         // served records, oldest first
let servedTimesThisHour = [];   // service times (ms) recorded in currentHour
let hourlyAverages = [];        // mean service time (ms) of each closed hour
let currentHour = new Date().getHours();

// Served records kept: enough for Recall and for telling a late "Paid" of a
// served order from a new order over a whole day of service, without the
// history growing for as long as the link stays up.
const MAX_HISTORY = 3000;

let invoke = null;              // hostBridge.invoke, taken once at start
let refusalPlayer = null;       // the one player of the refusal sound
let lateAfterMs = null;         // a card's footer turns red from here on; set at start
let keyMap = null;              // KeyboardEvent.key value -> action name, set at start

// The refreshers of the cards on screen, run by the tick once a second. A
// redraw drops them all before it builds new cards: a card that left the
// screen is never refreshed again.
let cardRefreshers = [];

// The link to the production server, with the timings it keeps to.
const RECONNECT_FIRST_MS = 1000;
const RECONNECT_MAX_MS = 30000;
const HANDSHAKE_TIMEOUT_MS = 10000;
// A link that stays open this long counts as a working server again.
const STEADY_LINK_MS = 10000;
// A change of the machine's network comes as a burst of events (a link, its
// addresses, its routes); the link is tried again once it has been quiet
// this long.
const NETWORK_QUIET_MS = 300;

let socket = null;              // the link open now, or the last one tried
let server = '';                // the production server's address, from the configuration
let linkUrl = null;             // the link's URL, built once from the configuration
let reconnectDelay = RECONNECT_FIRST_MS;
let snapshotSeen = false;       // whether the current link has had its first snapshot
let retryTimer = null;          // the next try of the link, while the station is offline
let networkQuietTimer = null;   // runs a try once a change of the network has settled

// Serves that the server has not yet been seen to take, oldest first (see
// "Serve notices"): { text, orderId, sentOn }.
let pendingServes = [];

// Why the station is offline goes to the host's standard error (the journal
// of a supervised station), once per change: a server that stays away is
// one line, not one per attempt.
let lastReport = null;

// ---- Order records ----------------------------------------------------------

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

function isRecord(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// ---- Start ------------------------------------------------------------------

function start() {
    invoke = window.hostBridge.invoke;
    refusalPlayer = makeRefusalPlayer();
    soundUrl('firstitem.mp3').catch(() => {});
    document.getElementById('serveBtn').addEventListener('click', serveSelectedOrder);
    document.getElementById('nextBtn').addEventListener('click', selectNextOrder);
    document.getElementById('recallBtn').addEventListener('click', toggleRecall);
    document.getElementById('ordersContainer').addEventListener('click', tapCard);
    keyMap = stationKeyMap(undefined);
    lateAfterMs = stationLateAfterMs(undefined);
    document.addEventListener('keydown', handleKey);
    window.addEventListener('kettlebay-network-changed', onNetworkChanged);
    connectSocket();
    updateSystemClock();
    scheduleHeldSizes();
    scheduleTick();
}

// ---- Station configuration --------------------------------------------------

const CONFIG_PATH = '../src/config.json';
const DEFAULT_LATE_AFTER_SECONDS = 90;
const DEFAULT_KEYS = {
    'Enter': 'serve', ' ': 'serve',
    'ArrowRight': 'next', 'ArrowDown': 'next', '+': 'next',
    'ArrowLeft': 'previous', 'ArrowUp': 'previous',
    'Backspace': 'recall', '-': 'recall',
    '1': 'card1', '2': 'card2', '3': 'card3', '4': 'card4',
    '*': 'expand',
};

function fetchFileContents(path) {
    return invoke('read_file', { path });
}

// Reads the station configuration once and opens the link it names. A file
// that cannot be read or parsed leaves the display without a link. Serve
// notices that a page before this one could not send, kept by the host when
// the web process had to be started again, go out on the first link.
async function connectSocket() {
    let config;
    try {
        // Both host calls at once: the link waits for neither longer than it must.
        const [text] = await Promise.all([fetchFileContents(CONFIG_PATH), takeKeptServes()]);
        config = JSON.parse(text);
    } catch (error) {
        console.error('Failed to read file:', error);
        reportStation('station configuration ' + CONFIG_PATH + ': Failed to read file: ' + error);
        return;
    }
    console.log(config);
    if (!isRecord(config)) {
        reportStation('station configuration ' + CONFIG_PATH + ': not a JSON object');
        return;
    }
    keyMap = stationKeyMap(config.Keys);
    lateAfterMs = stationLateAfterMs(config.LateAfterSeconds);
    server = config.ServerIP;
    linkUrl = 'ws://' + server + ':' + config.ServerWSPort + '?type=kvs&id=' + config.KVSNum;
    await tellLinkTarget();
    try {
        openLink();
    } catch (error) {
        // Values that make no WebSocket URL: no link, and the rest runs on.
        reportStation('station configuration ' + CONFIG_PATH + ': no server link to ' + linkUrl + ': ' + error);
        linkUrl = null;
    }
}

// The key map of a station configuration's "Keys": an object replaces the
// defaults whole, so a station can take a key away; members that name no
// action are skipped.
function stationKeyMap(keys) {
    if (keys === undefined) {
        return new Map(Object.entries(DEFAULT_KEYS));
    }
    if (!isRecord(keys)) {
        console.error('Keys is not an object; using the default keys:', keys);
        return new Map(Object.entries(DEFAULT_KEYS));
    }
    const map = new Map();
    for (const [key, action] of Object.entries(keys)) {
        if (typeof action === 'string' && Object.hasOwn(KEY_ACTIONS, action)) {
            map.set(key, action);
        } else {
            console.error('Keys: skipping key ' + JSON.stringify(key) + ', no such action:', action);
        }
    }
    return map;
}

function stationLateAfterMs(seconds) {
    if (seconds === undefined) {
        return DEFAULT_LATE_AFTER_SECONDS * 1000;
    }
    if (typeof seconds !== 'number' || !(seconds > 0) || !Number.isFinite(seconds)) {
        console.error('LateAfterSeconds is not a number above 0; using ' + DEFAULT_LATE_AFTER_SECONDS + ':', seconds);
        return DEFAULT_LATE_AFTER_SECONDS * 1000;
    }
    return seconds * 1000;
}

// The host carries the link through its relay, which connects only to the
// server named here, as the engine names it: the host and port of the URL.
// A URL that does not parse makes no link; openLink says why.
async function tellLinkTarget() {
    let target;
    try {
        target = new URL(linkUrl);
    } catch (error) {
        return;
    }
    const port = Number(target.port || 80);
    await invoke('station.link_to', { host: target.hostname, port }).catch(() => {});
}

function reportStation(text) {
    if (text === lastReport) {
        return;
    }
    lastReport = text;
    invoke('station.report', { text }).catch(() => {});
}

// ---- Production-server link -------------------------------------------------

// Opens the link to `linkUrl`. A link that fails to open, does not open
// within 10 s, or closes is opened again after a delay that doubles up to
// 30 s, spread a little so that the displays of a kitchen do not all come
// back at once. The delay starts over only once a link has stayed open a
// while: a server that drops every link at once is not hammered.
function openLink() {
    const link = new WebSocket(linkUrl);
    socket = link;
    snapshotSeen = false;
    let steadyTimer = null;
    let timedOut = false;
    const handshakeTimer = setTimeout(() => {
        if (link.readyState === WebSocket.CONNECTING) {
            timedOut = true;
            link.close();
        }
    }, HANDSHAKE_TIMEOUT_MS);
    let opened = false;
    link.onopen = () => {
        opened = true;
        clearTimeout(handshakeTimer);
        steadyTimer = setTimeout(() => { reconnectDelay = RECONNECT_FIRST_MS; }, STEADY_LINK_MS);
        // Notices kept while offline go first, before anything else.
        sendWaitingServes(link);
    };
    link.onmessage = event => {
        // Linked is said once a frame has come through, not at the opening:
        // a server whose every frame the engine refuses is never linked, and
        // why stays one line however often it is tried.
        reportStation('linked to ' + linkUrl);
        handleMessage(event, link);
    };
    link.onclose = event => {
        clearTimeout(handshakeTimer);
        clearTimeout(steadyTimer);
        // Only the current link is tried again: one chain of retries at a
        // time, whatever a link that was replaced does late.
        if (socket !== link) {
            return;
        }
        reportLinkEnd(opened, timedOut, event);
        // Always tried again: a server restarted in the middle of service
        // finds its displays back without a cook touching them.
        const spread = 0.8 + Math.random() * 0.4;
        retryTimer = setTimeout(() => {
            retryTimer = null;
            openLink();
        }, reconnectDelay * spread);
        reconnectDelay = Math.min(reconnectDelay * 2, RECONNECT_MAX_MS);
    };
}

// A network that comes back is used at once: the waiting try goes now. The
// delay stays as it was, so a server that keeps failing is not hammered by
// a network that keeps changing.
function onNetworkChanged() {
    clearTimeout(networkQuietTimer);
    networkQuietTimer = setTimeout(() => {
        networkQuietTimer = null;
        if (retryTimer === null) {
            return;
        }
        clearTimeout(retryTimer);
        retryTimer = null;
        openLink();
    }, NETWORK_QUIET_MS);
}

// A link that the relay closed because the server stopped answering says
// so; the engine itself only knows that the connection ended.
function reportLinkEnd(opened, timedOut, event) {
    if (!opened || event.wasClean) {
        reportStation(linkUrl + ': ' + linkEndText(opened, timedOut, event));
        return;
    }
    invoke('station.link_end_reason', {}).catch(() => null).then(reason => {
        reportStation(linkUrl + ': ' + (typeof reason === 'string' ? 'link lost: ' + reason
            : linkEndText(opened, timedOut, event)));
    });
}

function linkEndText(opened, timedOut, event) {
    if (timedOut) {
        return 'no answer to the opening handshake within ' + HANDSHAKE_TIMEOUT_MS / 1000 + ' s';
    }
    if (!opened) {
        return 'cannot connect';
    }
    // The code says it, not wasClean: a server's close frame can carry 1000
    // on a link whose end was not clean. Only 1006 means no close frame came.
    const reason = event.reason ? ', ' + event.reason : '';
    return (event.code === 1006 ? 'link lost' : 'link closed by the server') + ' (code ' + event.code + reason + ')';
}

function handleMessage(event, link) {
    let message;
    try {
        if (typeof event.data !== 'string') {
            throw new TypeError('binary frame');
        }
        message = JSON.parse(event.data);
    } catch (error) {
        console.error('Invalid JSON received');
        return;
    }
    if (message === null || typeof message !== 'object' || Array.isArray(message)) {
        return;
    }
    if (message.type === 'init') {
        applyInitSnapshot(message, link);
    } else {
        applyOrderUpdate(message);
    }
}

// Lists from a snapshot keep only what the display can use: records that
// are objects, and times that are numbers.
function recordList(value) {
    return Array.isArray(value) ? value.filter(isRecord) : [];
}

function timeList(value) {
    return Array.isArray(value) ? value.filter(time => typeof time === 'number') : [];
}

// The active orders of a snapshot are shown less those this display served
// and the server has not yet been seen to take.
function applyInitSnapshot(snapshot, link) {
    // A snapshot of a link that was replaced says nothing of the current one.
    const firstOfLink = !snapshotSeen && link === socket;
    snapshotSeen = snapshotSeen || firstOfLink;
    orders = settleServes(recordList(snapshot.activeOrders), link, firstOfLink);
    ordersHistory = recordList(snapshot.servedOrders).slice(-MAX_HISTORY);
    servedTimesThisHour = timeList(snapshot.servedTimesThisHour);
    hourlyAverages = timeList(snapshot.hourlyAverages);
    // Hour 0 is midnight, a real hour: only a missing or impossible hour
    // gives way to the local clock.
    const hour = snapshot.currentHour;
    currentHour = Number.isInteger(hour) && hour >= 0 && hour <= 23 ? hour : new Date().getHours();
    selectedIndex = 0;
    render();
    updateFooter();
}

function applyOrderUpdate(update) {
    const number = update.orderId;
    if (number === undefined || number === null || number === false || number === 0 || number === '') {
        return;
    }
    if (!isRecord(update.items)) {
        return;
    }
    console.log(update);
    if (update.orderStatus === 'Paid' && isServedInHistory(update.orderHash)) {
        return;
    }
    const existing = findActiveOrder(update.orderHash);
    if (existing) {
        existing.items = update.items;
        existing.status = update.orderStatus;
    } else {
        orders.push({
            orderNum: number,
            orderId: update.orderHash,
            items: update.items,
            elapsed: 0,
            runningSince: Date.now(),
            served: false,
            status: update.orderStatus,
        });
        if (orders.length === 1) {
            selectedIndex = 0;
            playFirstOrderChime();
        }
    }
    render();
}

// ---- Board ------------------------------------------------------------------

const MAX_CARDS = 4;

const NO_MODIFIERS = '__NO_MODIFIERS__';
// Longer texts from the server are cut on the card: a card shows far less,
// and laying out megabytes of text would hold up every redraw.
const MAX_SHOWN_TEXT = 200;
const MODIFIER_SEPARATOR = '||';

const VOID_BACKGROUND = '#3b0a44';
const VOID_TEXT = 'white';
const FOOTER_COLOUR = '#3b4460';
const RECALLED_FOOTER_COLOUR = '#9370DB';
const LATE_FOOTER_COLOUR = 'red';

// Class names of a card's parts: a board card, or the recalled card.
const BOARD_CARD = { card: 'order-card', header: 'order-header', content: 'order-content', footer: 'order-footer' };
const RECALLED_CARD = { card: 'recalled', header: 'recalled-header', content: 'recalled-content', footer: 'recalled-footer' };
// The full view is a board card whose lines flow in columns, each line kept
// with its modifiers.
const FULL_CARD = { ...BOARD_CARD, lines: 'full-order-lines', item: 'full-order-item' };

// A card shows at most this many lines, far more than its share of the
// board holds: an order of thousands of lines costs a redraw no more than
// one of thirty, and its marker counts the rest.
const MAX_CARD_LINES = 60;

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

function shownText(value) {
    const text = String(value);
    return text.length > MAX_SHOWN_TEXT ? text.slice(0, MAX_SHOWN_TEXT) + '\u2026' : text;
}

function statusLabel(status) {
    return status === undefined || status === null || status === '' ? 'In Progress' : shownText(status);
}

function render() {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    cardRefreshers = [];
    board.replaceChildren();
    recalledBox.replaceChildren();
    followFullView();

    const shown = orders.slice(0, MAX_CARDS);
    shown.forEach((order, position) => board.appendChild(renderOrder(order, position)));

    recalledBox.style.display = recalledOrder ? 'block' : 'none';
    if (recalledOrder) {
        recalledBox.appendChild(renderOrder(recalledOrder, undefined, RECALLED_CARD));
    }
    scheduleCutMarks();
    renderFullView();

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
// `shown` picks the lines of itemLines() that it holds, at most
// MAX_CARD_LINES from the first by default; the card's item area records
// how many it leaves out (`data-unbuilt`). `all` is itemLines() of the
// order, for a caller that has it already.
function renderOrder(order, position, parts = BOARD_CARD, shown = null, all = itemLines(order.items)) {
    const card = makeElement('div', parts.card);
    const content = makeElement('div', parts.content);

    if (order.status === 'Void') {
        card.classList.add('void');
        content.style.backgroundColor = VOID_BACKGROUND;
        content.style.color = VOID_TEXT;
        content.appendChild(makeElement('div', 'x-overlay'));
    }
    if (position !== undefined && position === selectedIndex) {
        card.classList.add(order.status === 'Total' || order.status === 'Paid' ? 'completed' : 'selected');
    }

    const header = makeElement('div', parts.header);
    header.append(
        makeElement('div', 'header-left', 'Tray'),
        makeElement('div', 'header-center', 'Pickup'),
        makeElement('div', 'header-right', order.orderNum == null ? '' : shownText(order.orderNum)));

    const [from, to] = shown || [0, Math.min(all.length, MAX_CARD_LINES)];
    const lines = parts.lines ? content.appendChild(makeElement('div', parts.lines)) : content;
    for (let i = from; i < to; i++) {
        renderItem(all[i], lines, parts.item);
    }
    if (all.length - (to - from) > 0) {
        content.dataset.unbuilt = String(all.length - (to - from));
    }

    const footer = makeElement('div', parts.footer);
    const seconds = makeElement('div', 'footer-right');
    footer.append(makeElement('div', 'footer-left', statusLabel(order.status)), seconds);

    // Shows the order's seconds and colour now; false when the seconds
    // take another shape, which only a new drawing of the card shows.
    let colour = null;
    const refresh = () => {
        const elapsed = orderElapsedNow(order);
        if (!showTickingText(seconds, String(Math.floor(elapsed / 1000)))) {
            return false;
        }
        const wanted = elapsed >= lateAfterMs ? LATE_FOOTER_COLOUR
            : order.status === 'Recalled' ? RECALLED_FOOTER_COLOUR : FOOTER_COLOUR;
        if (wanted !== colour) {
            colour = wanted;
            footer.style.backgroundColor = colour;
        }
        return true;
    };
    refresh();
    cardRefreshers.push(refresh);
    scheduleHeldSizes();

    card.append(header, content, footer);
    return card;
}

function modifierKey(entry) {
    const modifiers = entry !== null && typeof entry === 'object' ? entry.modifiers : null;
    return Array.isArray(modifiers) && modifiers.length > 0 ? modifiers.join(MODIFIER_SEPARATOR) : NO_MODIFIERS;
}

// The lines of an order: one per distinct modifier list of each item, with
// its count, as { name, count, key }.
function itemLines(items) {
    const lines = [];
    if (items === null || typeof items !== 'object') {
        return lines;
    }
    for (const [name, entries] of Object.entries(items)) {
        const groups = new Map();
        for (const entry of Array.isArray(entries) ? entries : []) {
            const key = modifierKey(entry);
            groups.set(key, (groups.get(key) || 0) + 1);
        }
        for (const [key, count] of groups) {
            lines.push({ name, count, key });
        }
    }
    return lines;
}

// Writes one line of itemLines() with its modifiers; with `itemClass`, the
// two go into an element of that class, so that they stay together.
function renderItem(line, content, itemClass) {
    const target = itemClass ? content.appendChild(makeElement('div', itemClass)) : content;
    target.appendChild(makeElement('div', 'order-item-line', line.count + ' ' + shownText(line.name)));
    if (line.key !== NO_MODIFIERS) {
        const list = makeElement('ul', 'modifiers');
        for (const text of line.key.split(MODIFIER_SEPARATOR)) {
            list.appendChild(makeElement('li', null, shownText(text)));
        }
        target.appendChild(list);
    }
}

// Returns a function that runs `work` once through `schedule`, however often
// it is called before then.
function coalesced(schedule, work) {
    let scheduled = false;
    return () => {
        if (scheduled) {
            return;
        }
        scheduled = true;
        schedule(() => {
            scheduled = false;
            work();
        });
    };
}

// Whether lines are cut is known only once the cards are laid out: that is
// done once before the next frame, however many redraws come before it, so
// that a flood of updates never lays the board out once per update.
const scheduleCutMarks = coalesced(callback => requestAnimationFrame(callback), () => {
    const board = document.getElementById('ordersContainer');
    const recalledBox = document.getElementById('recalledOrder');
    for (const card of [...board.children, ...recalledBox.children]) {
        markCutLines(card);
    }
});

// A card on screen whose item lines do not all fit keeps its header and
// footer; the lines that do not fit whole, with their modifiers, are hidden,
// and a marker on top of the cut says how many there are. A line is shown
// only with all of its modifiers: a cook must never see "1 Burger" without
// its "no onion".
// Every position is read before anything is marked, so the card is laid
// out once, however many lines it has.
function markCutLines(card) {
    const content = card.children[1];
    const unbuilt = Number(content.dataset.unbuilt || 0);
    if (unbuilt === 0 && content.scrollHeight <= content.clientHeight) {
        return;
    }
    const marker = makeElement('div', 'more-lines', '+0 more');
    content.appendChild(marker);
    const limit = marker.getBoundingClientRect().top;
    const lines = [...content.getElementsByClassName('order-item-line')].map(line => {
        const next = line.nextElementSibling;
        return [line, next && next.classList.contains('modifiers') ? next : null];
    });
    let firstCut = lines.findIndex(([line, modifiers]) => (modifiers || line).getBoundingClientRect().bottom > limit);
    if (firstCut < 0) {
        firstCut = lines.length;
    }
    for (const [line, modifiers] of lines.slice(firstCut)) {
        line.classList.add('cut-line');
        if (modifiers) {
            modifiers.classList.add('cut-line');
        }
    }
    marker.textContent = '+' + (lines.length - firstCut + unbuilt) + ' more';
}

// The full view shows the selected order whole in place of the board: every
// line, none cut, in as many columns as the board is wide. It stays with its
// order, which stays the selected one (a snapshot does not move the
// selection away from it), and closes once the order has left the board.
function followFullView() {
    if (fullView === null) {
        return;
    }
    const index = orders.findIndex(order => order.orderId === fullView.orderId);
    if (index < 0) {
        fullView = null;
    } else {
        selectedIndex = index;
    }
}

function renderFullView() {
    const box = document.getElementById('fullOrder');
    box.replaceChildren();
    box.style.display = fullView ? 'flex' : 'none';
    document.getElementById('ordersContainer').style.display = fullView ? 'none' : '';
    if (!fullView) {
        return;
    }
    const order = orders[selectedIndex];
    const lines = itemLines(order.items);
    const card = renderOrder(order, selectedIndex, FULL_CARD, [0, 0], lines);
    const footer = card.lastElementChild;
    const pageLabel = footer.insertBefore(makeElement('div', 'full-order-page'), footer.lastElementChild);
    box.appendChild(card);

    const column = card.querySelector('.' + FULL_CARD.lines);
    const starts = fullViewPages(order.items, lines, column);
    fullView.pages = starts.length;
    fullView.page = Math.min(fullView.page, fullView.pages - 1);
    const end = fullView.page + 1 < fullView.pages ? starts[fullView.page + 1] : lines.length;
    for (let i = starts[fullView.page]; i < end; i++) {
        renderItem(lines[i], column, FULL_CARD.item);
    }
    pageLabel.textContent = fullView.pages > 1 ? 'page ' + (fullView.page + 1) + ' of ' + fullView.pages : '';
}

// Where each page of the full view starts, as indexes into `lines`: lines
// beyond the board's width flow on into further columns, and a page is as
// many columns as the board shows. Found once for the order's items, and
// kept while they stay the same: a page then holds only its own lines, so
// that turning a page, or a redraw with the view open, costs no more than
// one page. The lines are laid out once, out of sight, in a single column
// of the columns' width, and dealt into columns as the view's column layout
// deals them, each line whole with its modifiers; a column is taken a pixel
// short, so that a page never holds more than its columns show.
let fullViewLayout = { items: null, starts: [0] };

function fullViewPages(items, lines, column) {
    if (fullViewLayout.items === items) {
        return fullViewLayout.starts;
    }
    const style = getComputedStyle(column);
    const gap = parseFloat(style.columnGap);
    const perPage = Math.max(1, Math.floor((column.clientWidth + gap) / (parseFloat(style.columnWidth) + gap)));
    const columnHeight = column.clientHeight - 1;
    const measure = makeElement('div', 'full-order-measure');
    measure.style.width = (column.clientWidth + gap) / perPage - gap + 'px';
    for (const line of lines) {
        renderItem(line, measure, FULL_CARD.item);
    }
    column.appendChild(measure);
    const heights = [...measure.children].map(item => item.getBoundingClientRect().height);
    measure.remove();

    const starts = [0];
    let columnIndex = 0;
    let used = 0;
    heights.forEach((height, index) => {
        if (used > 0 && used + height > columnHeight) {
            columnIndex++;
            used = 0;
        }
        if (Math.floor(columnIndex / perPage) >= starts.length) {
            starts.push(index);
        }
        // A line taller than a column runs on into the next.
        used += height;
        while (used > columnHeight) {
            columnIndex++;
            used -= columnHeight;
        }
    });
    fullViewLayout = { items, starts };
    return starts;
}

// ---- Operator actions -------------------------------------------------------

const SERVABLE_STATUSES = ['Total', 'Paid', 'Void'];

const REFUSAL_FLASH_MS = 1800;

function serveSelectedOrder() {
    const order = orders[selectedIndex];
    if (!order) {
        return;
    }
    if (!SERVABLE_STATUSES.includes(order.status)) {
        refuseServe();
        return;
    }
    pauseOrderTimer(order);
    order.served = true;
    ordersHistory.push(order);
    if (ordersHistory.length > MAX_HISTORY) {
        ordersHistory.splice(0, ordersHistory.length - MAX_HISTORY);
    }
    recordServiceTime(order.status === 'Void' ? undefined : order.elapsed);
    orders.splice(selectedIndex, 1);
    selectedIndex = Math.min(selectedIndex, orders.length - 1);
    render();
    sendServeNotice(order);
}

// The refusal sound from its start and a flash of the selected card (the
// full view's, when it is shown); an order without a card on screen is
// refused silently.
function refuseServe() {
    const card = fullView ? document.querySelector('#fullOrder .order-card')
        : document.getElementById('ordersContainer').getElementsByClassName('order-card')[selectedIndex];
    if (!card) {
        return;
    }
    if (!refusalPlayer.paused) {
        refusalPlayer.currentTime = 0;
    }
    refusalPlayer.play().catch(() => {});
    card.classList.add('flash-border');
    setTimeout(() => card.classList.remove('flash-border'), REFUSAL_FLASH_MS);
}

function selectNextOrder() {
    if (recalledOrder || orders.length === 0) {
        return;
    }
    selectOrder((selectedIndex + 1) % orders.length);
}

function selectPreviousOrder() {
    if (recalledOrder || orders.length === 0) {
        return;
    }
    selectOrder((selectedIndex - 1 + orders.length) % orders.length);
}

// Selects the order on the board's card at `position` (0 to 3).
function selectCard(position) {
    if (recalledOrder || position >= Math.min(orders.length, MAX_CARDS)) {
        return;
    }
    selectOrder(position);
}

// A full view that is open follows the selection, from its first page.
function selectOrder(index) {
    selectedIndex = index;
    if (fullView) {
        fullView = { orderId: orders[index].orderId, page: 0, pages: 1 };
    }
    render();
}

// Opens the full view of the selected order; pressed again, shows its next
// page, and closes it after the last.
function expandSelectedOrder() {
    if (fullView) {
        if (fullView.page + 1 < fullView.pages) {
            fullView.page++;
            render();
        } else {
            closeFullView();
        }
        return;
    }
    if (recalledOrder || !orders[selectedIndex]) {
        return;
    }
    fullView = { orderId: orders[selectedIndex].orderId, page: 0, pages: 1 };
    render();
}

function closeFullView() {
    fullView = null;
    render();
}

// A tap on a card selects its order, as its card key does; a tap on its
// "+N more" opens the full view of it. No tap serves: a wet hand brushing
// the screen must not take an order off the board.
function tapCard(event) {
    const card = event.target.closest('.order-card');
    if (!card) {
        return;
    }
    const onMarker = event.target.closest('.more-lines') !== null;
    selectCard(Array.prototype.indexOf.call(card.parentNode.children, card));
    if (onMarker && !fullView) {
        expandSelectedOrder();
    }
}

// Shows the last served order again, or closes the recall shown.
function toggleRecall() {
    if (recalledOrder) {
        // The time recorded is the one the order had when it was recalled.
        recordServiceTime(recalledOrder.elapsed);
        pauseOrderTimer(recalledOrder);
        recalledOrder = null;
        render();
        return;
    }
    const order = lastServedOrder();
    console.log('ordersHistory:', ordersHistory);
    if (order) {
        recalledOrder = order;
        order.status = 'Recalled';
        resumeOrderTimer(order);
    }
    render();
}

// A bump bar or keypad types ordinary keys; a numeric keypad gives the same
// `key` values as the main keys, so a plain keypad works as one.
const KEY_ACTIONS = {
    serve: serveSelectedOrder,
    next: selectNextOrder,
    previous: selectPreviousOrder,
    recall: toggleRecall,
    card1: () => selectCard(0),
    card2: () => selectCard(1),
    card3: () => selectCard(2),
    card4: () => selectCard(3),
    expand: expandSelectedOrder,
};

// A mapped key runs what its button runs. Its default action is prevented,
// so that a button focused by an earlier click is not pressed as well, and
// a held key runs once: it must serve one order, not the queue. Keys with
// Ctrl, Alt or Meta are left to the host and the engine.
function handleKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) {
        return;
    }
    // Escape always closes the full view, whatever the station's key map.
    if (event.key === 'Escape' && fullView) {
        event.preventDefault();
        closeFullView();
        return;
    }
    if (!keyMap.has(event.key)) {
        return;
    }
    event.preventDefault();
    if (!event.repeat) {
        KEY_ACTIONS[keyMap.get(event.key)]();
    }
}

// ---- Serve notices and the offline queue ------------------------------------
//
// The protocol has no answer to a serve notice. `pendingServes` holds every
// serve that the server has not yet been seen to take, oldest first, as
// { text, orderId, sentOn }: sentOn is the link its notice last went out on,
// EARLIER_LINK for one that went out before this page started (on the link
// of a page that crashed), or null while it waits for a link. Its order
// stays off the board all that time.
//
// A serve is settled, and leaves the list, when a snapshot made after its
// notice went out no longer lists the order. The first snapshot of a link
// may have been made before the server read the notices of an earlier link
// that died, or those this link sent as it opened: it settles the serves
// whose orders it no longer lists, and those it still lists go out again on
// this link if they went out on another. A later snapshot on the same link
// is the server's word on everything sent on it. No notice goes out twice
// on one link.
//
// The host keeps a copy of the list, in memory and on disk, so that neither
// a crash of the web process nor one of the display's main process loses a
// serve: a new page takes the copy over at its start.

const MAX_PENDING_SERVES = 10000;
const EARLIER_LINK = Object.freeze({});

// Serve's last step: the notice goes out now if the link is open, and is
// kept until settled in any case (the order has left the board, and a serve
// made offline must not be lost).
function sendServeNotice(order) {
    // Both identity members always go out, also for an order without one.
    const orderId = order.orderId === undefined ? null : order.orderId;
    const text = JSON.stringify({ type: 'serve', orderId, orderHash: orderId, elapsed: order.elapsed });
    const serve = { text, orderId, sentOn: null };
    pendingServes.push(serve);
    if (socket && socket.readyState === WebSocket.OPEN) {
        socket.send(text);
        serve.sentOn = socket;
    }
    if (pendingServes.length > MAX_PENDING_SERVES) {
        const lost = pendingServes.shift();
        console.error(lost.sentOn === null ? 'Serve notice dropped, too many unsent:'
            : 'Serve no longer followed, too many unsettled:', lost.text);
    }
    keepPendingServes();
}

// A link that opens sends the notices that waited for one first.
function sendWaitingServes(link) {
    if (sendPendingServes(link, serve => serve.sentOn === null) > 0) {
        keepPendingServes();
    }
}

// Takes a snapshot's word on the pending serves (above) and returns its
// active orders less those of the serves still pending.
function settleServes(active, link, firstOfLink) {
    const before = pendingServes.length;
    let resent = 0;
    if (firstOfLink) {
        const listed = new Set(active.map(order => order.orderId));
        pendingServes = pendingServes.filter(serve => serve.sentOn === null || listed.has(serve.orderId));
        resent = sendPendingServes(link, serve => serve.sentOn !== link);
    } else {
        pendingServes = pendingServes.filter(serve => serve.sentOn !== link);
    }
    if (pendingServes.length !== before || resent > 0) {
        keepPendingServes();
    }
    if (pendingServes.length === 0) {
        return active;
    }
    const pending = new Set(pendingServes.map(serve => serve.orderId));
    return active.filter(order => !pending.has(order.orderId));
}

// Sends the pending notices that `which` picks on `link`, in the order of
// the serves; returns how many went out.
function sendPendingServes(link, which) {
    let sent = 0;
    for (const serve of pendingServes) {
        if (which(serve)) {
            link.send(serve.text);
            serve.sentOn = link;
            sent++;
        }
    }
    return sent;
}

// Hands the host the list as it stands, once for many changes in one go.
const keepPendingServes = coalesced(callback => queueMicrotask(callback), () => {
    const serves = pendingServes.map(serve => ({ text: serve.text, orderId: serve.orderId, sent: serve.sentOn !== null }));
    invoke('station.keep_serves', { serves }).catch(() => {});
});

// The serves a page before this one kept with the host come first.
async function takeKeptServes() {
    try {
        const kept = await invoke('station.kept_serves', {});
        if (Array.isArray(kept)) {
            pendingServes = kept.filter(serve => isRecord(serve) && typeof serve.text === 'string')
                .map(serve => ({ text: serve.text, orderId: serve.orderId, sentOn: serve.sent === true ? EARLIER_LINK : null }))
                .concat(pendingServes);
        }
    } catch (error) {
        console.error('Kept serve notices not available:', error);
    }
}

// ---- Service-time figures, footer and clock ---------------------------------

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

// Runs every second, but writes only what has changed: a text written again,
// even the same, is laid out and painted again.
function updateFooter() {
    const light = document.getElementById('statusLight');
    const open = socket !== null && socket.readyState === WebSocket.OPEN;
    setTextIfChanged(light, open ? 'ON' : 'PRODUCTION IS OFFLINE');
    light.classList.toggle('on', open);
    setTextIfChanged(document.getElementById('avgTimes'),
        secondsText(mean(servedTimesThisHour)) + ' / ' + secondsText(mean(hourlyAverages)));
}

function setTextIfChanged(element, text) {
    if (element.textContent !== text) {
        element.textContent = text;
    }
}

// One timer, at every turn of the wall-clock second, refreshes the cards'
// seconds, the clock and the footer together: the view repaints once a
// second rather than once for each of them.
function tickEverySecond() {
    updateSystemClock();
    updateFooter();
    if (!cardRefreshers.every(refresh => refresh())) {
        render();
    }
    scheduleTick();
}

// ---- Ticking texts ----------------------------------------------------------

// The texts that change every second (each card's seconds, the clock) are
// cheap to change only if the change lays out nothing but themselves. The
// board is a grid whose rows follow its cards' heights: laid out again, it
// lays out every card and repaints each whole, where a new second needs a
// few digits. So each such box has the size it is first drawn at written
// into its style, before that first frame, with containment: it is then a
// layout boundary, and a new text is laid out and repainted inside it
// alone. Nothing moves, since that size is the one the page gave it, and
// it stays right while the text keeps its shape (digits are all of one
// width). A card's seconds of another shape ("9" becoming "10", "-1"
// becoming "0") are shown by a new drawing of the board.
const TICKING_TEXTS = '.footer-right, #clock';

// Holds the size of every ticking box on screen that does not hold one yet.
// All sizes are read before any is written: the page is laid out once.
const scheduleHeldSizes = coalesced(callback => requestAnimationFrame(callback), () => {
    const boxes = [...document.querySelectorAll(TICKING_TEXTS)]
        .filter(box => box.style.width === '' && box.getClientRects().length > 0);
    const sizes = boxes.map(box => box.getBoundingClientRect());
    boxes.forEach((box, i) => {
        box.style.boxSizing = 'border-box';
        box.style.width = sizes[i].width + 'px';
        box.style.height = sizes[i].height + 'px';
        box.style.contain = 'strict';
    });
});

function releaseSize(box) {
    box.style.contain = '';
    box.style.boxSizing = '';
    box.style.width = '';
    box.style.height = '';
}

function textShape(text) {
    return text.replace(/[0-9]/g, '0');
}

// Shows `text` in a ticking box. False, changing nothing, when the box
// holds its size and the text has another shape.
function showTickingText(box, text) {
    const shown = box.textContent;
    if (shown === text) {
        return true;
    }
    const held = box.style.width !== '';
    if (held && textShape(shown) !== textShape(text)) {
        return false;
    }
    // Measured: a new text node repaints the whole board, held sizes or
    // not; new data in the node that is there repaints only its box.
    const node = box.firstChild;
    if (node !== null && node.nodeType === Node.TEXT_NODE && node.nextSibling === null) {
        node.data = text;
    } else {
        box.textContent = text;
    }
    if (held) {
        // Laid out now, on its own: boxes left to the next frame together
        // are laid out with the whole page, the grid and every card in it.
        box.getBoundingClientRect();
    }
    return true;
}

function scheduleTick() {
    setTimeout(tickEverySecond, 1000 - Date.now() % 1000);
}

function updateSystemClock() {
    const now = new Date();
    const twoDigits = value => String(value).padStart(2, '0');
    // Always of one shape, so its held size always fits.
    showTickingText(document.getElementById('clock'),
        twoDigits(now.getHours()) + ':' + twoDigits(now.getMinutes()) + ':' + twoDigits(now.getSeconds()));
}

// ---- Sounds -----------------------------------------------------------------

const SOUND_VOLUME = 0.2;

// The engine cannot play media from the app's own scheme, so each sound is
// fetched once and played from a blob URL. Maps file name → Promise of URL.
const soundUrls = new Map();

function soundUrl(file) {
    if (!soundUrls.has(file)) {
        soundUrls.set(file, fetch(file).then(response => response.blob()).then(blob => URL.createObjectURL(blob)));
    }
    return soundUrls.get(file);
}

function playFirstOrderChime() {
    soundUrl('firstitem.mp3').then(url => {
        const player = new Audio(url);
        player.volume = SOUND_VOLUME;
        return player.play();
    }).catch(() => {});
}

function makeRefusalPlayer() {
    const player = new Audio();
    player.volume = SOUND_VOLUME;
    soundUrl('denied.mp3').then(url => { player.src = url; }).catch(() => {});
    return player;
}

// Last, once every constant above has its value.
start();
