// Injected by the page tests ahead of the page script: records what the page
// logs, which errors escape it, which sounds it plays, when it opens links
// and how many server messages it has handled, for the test to read from
// window.__observed.
(() => {
    const observed = window.__observed = { console: [], errors: [], sounds: [], linksOpened: [], messagesHandled: 0,
        // What `afterEachMessage()` read right after each message's handler
        // returned, in the same task: before any frame or later task.
        afterEachMessage: null, seenAfterMessages: [] };

    // Link openings, at the page's (possibly controlled) clock.
    const NativeWebSocket = WebSocket;
    window.WebSocket = new Proxy(NativeWebSocket, {
        construct(target, args) {
            observed.linksOpened.push(Date.now());
            return new target(...args);
        },
    });
    // A message counts as handled once the page's handler has returned.
    const onmessage = Object.getOwnPropertyDescriptor(NativeWebSocket.prototype, 'onmessage');
    Object.defineProperty(NativeWebSocket.prototype, 'onmessage', {
        configurable: true,
        get() { return onmessage.get.call(this); },
        set(handler) {
            onmessage.set.call(this, handler && (event => {
                try {
                    return handler.call(this, event);
                } finally {
                    observed.messagesHandled++;
                    if (observed.afterEachMessage !== null) {
                        observed.seenAfterMessages.push(observed.afterEachMessage());
                    }
                }
            }));
        },
    });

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
    // The page's own handler of a new size runs after this one, in the same event.
    addEventListener('resize', () => { observed.resizedTo = [innerWidth, innerHeight]; });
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
