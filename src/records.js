// Order records: what one order holds, its timer, and the checks that the
// production server's records and updates pass before the display uses them.
// A record is shared by reference between the active list, the served
// history and the recalled card; its fields change only through the
// functions here. No DOM.

// An order may be served once the point of sale has totalled it, or when it
// is void.
const SERVABLE_STATUSES = ['Total', 'Paid', 'Void'];

export function isRecord(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Lists from a snapshot keep only what the display can use: records that
// are objects.
export function recordList(value) {
    return Array.isArray(value) ? value.filter(isRecord) : [];
}

// Records come from the production server as they are; a field of the wrong
// type counts as nothing rather than poisoning the sums that use it.
export function orderElapsedNow(order) {
    const elapsed = typeof order.elapsed === 'number' ? order.elapsed : 0;
    return typeof order.runningSince === 'number' ? elapsed + (Date.now() - order.runningSince) : elapsed;
}

// Whether an order of `status` is ready to serve: totalled or paid.
export function isReady(status) {
    return status === 'Total' || status === 'Paid';
}

// Whether an order of `status` that has run `elapsed` ms is late: it has
// run the station's `lateAfterMs` or longer and is still to be made (no one
// makes a void order). Every mark of late follows this one rule: the card,
// the pace strip, the late sound and the health file.
export function isLate(status, elapsed, lateAfterMs) {
    return status !== 'Void' && elapsed >= lateAfterMs;
}

// The time on `order`'s timer from which it is late: for an order promised
// for a time (`dueAt`), whose timer runs from its release (`timedFrom`),
// its due time; for any other, the station's `lateAfterMs`.
export function lateAfterOf(order, lateAfterMs) {
    return typeof order.dueAt === 'number' && typeof order.timedFrom === 'number'
        ? order.dueAt - order.timedFrom : lateAfterMs;
}

// Whether `order` is late now.
export function isLateNow(order, lateAfterMs) {
    return isLate(order.status, orderElapsedNow(order), lateAfterOf(order, lateAfterMs));
}

// The time on `order`'s timer from which it is warned as close to late:
// the station's `warnAfterMs` (null: never), or, for an order promised
// for a time, as long before its due time as the station warns before its
// late time.
export function warnAfterOf(order, lateAfterMs, warnAfterMs) {
    return warnAfterMs === null ? null : lateAfterOf(order, lateAfterMs) - (lateAfterMs - warnAfterMs);
}

// Whether an order of `status` that has run `elapsed` ms is warned: from
// `warnAfter` (null: never) until it turns late at `lateAfter`, which
// replaces the warning. A void order is never warned, as it is never late.
export function isWarned(status, elapsed, warnAfter, lateAfter) {
    return warnAfter !== null && elapsed >= warnAfter && !isLate(status, elapsed, lateAfter) && status !== 'Void';
}

// Whether `order` is warned now.
export function isWarnedNow(order, lateAfterMs, warnAfterMs) {
    return isWarned(order.status, orderElapsedNow(order), warnAfterOf(order, lateAfterMs, warnAfterMs),
        lateAfterOf(order, lateAfterMs));
}

// Whether `order` is a rush: its `priority` says "rush", in any case.
export function isRush(order) {
    return typeof order.priority === 'string' && order.priority.toLowerCase() === 'rush';
}

// What kind of order it is ("Dine in", "Takeout", "Delivery"...), as the
// server names it, or null where it names none.
export function orderTypeOf(order) {
    return typeof order.orderType === 'string' && order.orderType.trim() !== '' ? order.orderType : null;
}

export function pauseOrderTimer(order) {
    if (order.runningSince == null) {
        return;
    }
    order.elapsed = orderElapsedNow(order);
    order.runningSince = null;
}

// Exported for the tests; the page itself uses it only here.
export function resumeOrderTimer(order) {
    if (order.runningSince == null) {
        order.runningSince = Date.now();
    }
}

// An order update names its order and carries its items; anything else is
// dropped without a word.
export function isUsableUpdate(update) {
    const number = update.orderId;
    if (number === undefined || number === null || number === false || number === 0 || number === '') {
        return false;
    }
    return isRecord(update.items);
}

// The times of an order for now: it is promised for no time, and wanted
// on the board at once.
export const NO_TIMES = Object.freeze({ dueAt: null, releaseAt: null });

// The record of an order that an update brings, its timer running from
// now, with the times it is promised for and wanted on the board at
// (`times`, of orderTimes() in releases.js).
export function newOrderRecord(update, times = NO_TIMES) {
    return setKind(setOrderTimes({
        orderNum: update.orderId,
        orderId: update.orderHash,
        items: update.items,
        elapsed: 0,
        runningSince: Date.now(),
        served: false,
        status: update.orderStatus,
    }, times), update);
}

export function updateOrderRecord(order, update, times = NO_TIMES) {
    order.items = update.items;
    order.status = update.orderStatus;
    setOrderTimes(order, times);
    setKind(order, update);
}

// Copies the members `names` of `source` onto `order`, each only where
// `source` has one (`none`: its value for having none), as the server
// writes a record.
function copyMembers(order, source, names, none) {
    for (const name of names) {
        if (source[name] === none) {
            delete order[name];
        } else {
            order[name] = source[name];
        }
    }
    return order;
}

// What kind of order an update says it is, and whether it is a rush.
const setKind = (order, update) => copyMembers(order, update, ['orderType', 'priority'], undefined);

// The times an order is promised for and wanted on the board at
// (orderTimes() in releases.js: null where it has none).
export const setOrderTimes = (order, times) => copyMembers(order, times, ['dueAt', 'releaseAt'], null);

export function isServable(order) {
    return SERVABLE_STATUSES.includes(order.status);
}

// A served order keeps when it was served here, for the served list.
export function markServed(order) {
    pauseOrderTimer(order);
    order.served = true;
    order.servedAt = Date.now();
}

// A served order shown again runs on from the time it was served at.
export function markRecalled(order) {
    order.status = 'Recalled';
    resumeOrderTimer(order);
}

// Drops from `byOrder` (a Map by order identity) every order that is no
// longer among `orders`: served, or gone from the station. Whether any was.
export function forgetClosedOrders(byOrder, orders) {
    if (byOrder.size === 0) {
        return false;
    }
    const open = new Set(orders.map(order => order.orderId));
    let dropped = false;
    for (const id of byOrder.keys()) {
        if (!open.has(id)) {
            byOrder.delete(id);
            dropped = true;
        }
    }
    return dropped;
}
