// The host's commands, as the page calls them through the bridge that the
// host injects: the file reader, the station service's report line, the
// relay's target and its reason for a link's end, and the host's copies of
// the pending serves and of the lines marked done. Owns the last report, so that a reason is said once.

const invoke = window.hostBridge.invoke;

export function readFile(path) {
    return invoke('read_file', { path });
}

// Why the station is offline goes to the host's standard error (the journal
// of a supervised station), once per change: a server that stays away is
// one line, not one per attempt.
let lastReport = null;

export function reportStation(text) {
    if (text === lastReport) {
        return;
    }
    lastReport = text;
    invoke('station.report', { text }).catch(() => {});
}

// The host carries the link through its relay, which connects only to the
// server named here.
export function linkTo(target) {
    return invoke('station.link_to', target).catch(() => {});
}

// The relay's reason for the end of the last link, or null if it has none.
export function linkEndReason() {
    return invoke('station.link_end_reason', {}).then(reason => typeof reason === 'string' ? reason : null,
        () => null);
}

// A copy the host refuses leaves the serves in this page only: said on the
// console, since a crash now would lose them.
export function keepServes(serves) {
    invoke('station.keep_serves', { serves }).catch(error => console.error('Serves not kept by the host:', error));
}

export function keptServes() {
    return invoke('station.kept_serves', {});
}

// The item lines marked done, kept beside the serves.
export function keepDoneLines(lines) {
    invoke('station.keep_done_lines', { lines }).catch(error => console.error('Done lines not kept by the host:', error));
}

export function keptDoneLines() {
    return invoke('station.kept_done_lines', {});
}
