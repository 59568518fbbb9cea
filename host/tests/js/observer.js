// Injected by the page tests ahead of the page script: records what the page
// logs, which errors escape it, and which sounds it plays, for the test to read
// from window.__observed.
(() => {
    const observed = window.__observed = { console: [], errors: [], sounds: [] };

    const describe = value => {
        if (typeof value === 'string') {
            return value;
        }
        try {
            return value instanceof Error ? String(value) : JSON.stringify(value);
        } catch (e) {
            return String(value);
        }
    };
    for (const level of ['log', 'info', 'warn', 'error']) {
        const original = console[level].bind(console);
        console[level] = (...args) => {
            observed.console.push([level, args.map(describe).join(' ')]);
            original(...args);
        };
    }
    addEventListener('error', event => observed.errors.push(String(event.message)));
    addEventListener('unhandledrejection', event => observed.errors.push('unhandled rejection: ' + describe(event.reason)));

    // The page plays its sounds from blob URLs made from its own files; keep
    // which file each URL came from, so a played sound can be named.
    const fileOfBlob = new WeakMap();
    const fileOfUrl = new Map();
    const blob = Response.prototype.blob;
    Response.prototype.blob = async function () {
        const result = await blob.call(this);
        fileOfBlob.set(result, new URL(this.url).pathname);
        return result;
    };
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = function (object) {
        const url = createObjectURL.call(URL, object);
        if (fileOfBlob.has(object)) {
            fileOfUrl.set(url, fileOfBlob.get(object));
        }
        return url;
    };
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
        const sound = { file: fileOfUrl.get(this.src) || this.src, volume: this.volume, from: this.currentTime, state: 'started' };
        observed.sounds.push(sound);
        this.addEventListener('playing', () => {
            if (sound.state === 'started') {
                sound.state = 'playing';
            }
        }, { once: true });
        const result = play.call(this);
        result.catch(error => { sound.state = 'refused ' + error.name; });
        return result;
    };
})();
