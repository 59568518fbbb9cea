// A clock the tests set by hand: Date.now(), new Date() and performance.now()
// read it, so that timers and hour buckets can be moved without waiting.
const RealDate = Date;
let now = new RealDate(2026, 11, 17, 12, 0, 0).getTime();

class StubDate extends RealDate {
    constructor(...args) {
        super(...(args.length === 0 ? [now] : args));
    }
    static now() {
        return now;
    }
}

globalThis.Date = StubDate;
performance.now = () => now;

export function setClock(date) {
    now = new RealDate(date).getTime();
}

export function advanceClock(milliseconds) {
    now += milliseconds;
}
