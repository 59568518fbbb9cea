// The host's commands, as the page calls them through the bridge that the
// host injects: the file reader, the station service's report line, the
// relay's target and its reason for a link's end, and the host's copies of
// the pending serves, the lines marked done and what the cook has had of
// each ticket. Owns the last report, so that a reason is said once.

const invoke = window.hostBridge.invoke;

export function readFile(path) {
    return invoke('read_file', { path });
}

// Why the station is offline goes to the host's standard error (the journal
// of a supervised station), once per change: a server that stays away is
// one line, not one per attempt. `kind` names the event for the journal
// (host/src/lib/station_log.h), and `order` the order it is about, if any.
let lastReport = null;

export function reportStation(text, kind = 'other', order = undefined) {
    if (text === lastReport) {
        return;
    }
    lastReport = text;
    invoke('station.report', typeof order === 'string' ? { text, kind, order } : { text, kind }).catch(() => {});
}

// The host carries the link through its relay, which connects only to the
// server named here.
export function linkTo(target) {
    return invoke('station.link_to', target).catch(() => {});
}

// The page's tick, with the station's state now and then (health.js). A
// host that cannot take it has nothing to be told.
export function tellAlive(args) {
    invoke('station.alive', args).catch(() => {});
}

// The relay's reason for the end of the last link, or null if it has none.
export function linkEndReason() {
    return invoke('station.link_end_reason', {}).then(reason => typeof reason === 'string' ? reason : null,
        () => null);
}

// A list the host keeps a copy of, so that a page started again after a
// crash finds it: keep(list) hands the host the list as it stands now, and
// kept() gives the copy the host kept for a page before this one. A copy
// the host refuses leaves the list in this page only: said on the console,
// since a crash now would lose it.
function hostCopy(name, member, what) {
    return {
        keep: list => {
            invoke('station.keep_' + name, { [member]: list }).catch(error => console.error(what + ' not kept by the host:', error));
        },
        kept: () => invoke('station.kept_' + name, {}),
    };
}

// The serves the server has not yet been seen to take, and the item lines
// marked done, kept beside them.
export const hostServes = hostCopy('serves', 'serves', 'Serves');
export const hostDoneLines = hostCopy('done_lines', 'lines', 'Done lines');
// What the cook has had of each ticket: its items, for the marks of the
// lines changed since, and its flagged lines.
export const hostHadItems = hostCopy('had_items', 'tickets', 'Items as had');
export const hostFlagsSeen = hostCopy('flags_seen', 'tickets', 'Flags seen');
// The orders for later that came onto the board, each with how late.
export const hostReleased = hostCopy('released', 'orders', 'Released orders');
