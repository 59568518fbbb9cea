// One small scheduling helper, shared by the modules that batch work to the
// end of the task that asked for it, before its frame: the all-day counts'
// fit and the host's copy of the pending serves. No DOM.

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
