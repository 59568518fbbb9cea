// One small scheduling helper, shared by the modules that batch work to the
// end of the task that asked for it, before its frame: the all-day counts'
// fit and the host's copies of the pending serves and of what the cook has
// had of each ticket. No DOM.

// Returns a function that runs `work` once in a microtask, however often it
// is called before then.
export function coalesced(work) {
    let scheduled = false;
    return () => {
        if (scheduled) {
            return;
        }
        scheduled = true;
        queueMicrotask(() => {
            scheduled = false;
            work();
        });
    };
}

// A copy of a module's list that the host keeps: `changed()` hands the
// keeper given to `keepWith` the list as `current()` then gives it, once for
// all the changes of one task.
export function keptCopy(current) {
    let keeper = () => {};
    return {
        keepWith: keep => {
            keeper = keep;
        },
        changed: coalesced(() => keeper(current())),
    };
}
