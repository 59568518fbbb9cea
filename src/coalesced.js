// One small scheduling helper, shared by the modules that batch work: the
// board's cut marks, held sizes and the all-day counts' fit (once a frame)
// and the host's copy of the pending serves (once a microtask). No DOM.

// Returns a function that runs `work` once through `schedule`, however often
// it is called before then.
export function coalesced(schedule, work) {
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
