// Injected by the page tests ahead of the page script: records what the page
// logs, which errors escape it, which sounds it plays, when it opens links
// and how many server messages it has handled, for the test to read from
// window.__observed.
(() => {
    const observed = window.__observed = { console: [], errors: [], sounds: [], linksOpened: [], messagesHandled: 0,
        // What `afterEachMessage()` read right after each message's handler
        // returned, in the same task: before any frame or later task.
        afterEachMessage: null, seenAfterMessages: [] };

    // Link openings, and when each of those links closed (null while it has
    // not), at the page's (possibly controlled) clock. The close is seen
    // ahead of the page's own handler, in the same task: at the moment the
    // page starts its delay to the next try.
    const NativeWebSocket = WebSocket;
    observed.linksClosed = [];
    window.WebSocket = new Proxy(NativeWebSocket, {
        construct(target, args) {
            const index = observed.linksOpened.push(Date.now()) - 1;
            observed.linksClosed[index] = null;
            const link = new target(...args);
            link.addEventListener('close', () => { observed.linksClosed[index] = Date.now(); });
            return link;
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

    // The page plays its sounds as buffers decoded from its own files: keep
    // which file each buffer came from, and the gain each source plays
    // through, so a played sound can be named with its volume. A sound is
    // 'started' when its source starts, and 'playing' once the context runs.
    observed.soundsDecoded = 0;
    observed.audioContexts = [];
    const NativeAudioContext = AudioContext;
    window.AudioContext = class extends NativeAudioContext {
        constructor(...args) {
            super(...args);
            observed.audioContexts.push(this);
        }
    };
    const fileOfData = new WeakMap();
    const fileOfBuffer = new WeakMap();
    const gainOf = new WeakMap();
    const arrayBuffer = Response.prototype.arrayBuffer;
    Response.prototype.arrayBuffer = async function () {
        const data = await arrayBuffer.call(this);
        fileOfData.set(data, new URL(this.url).pathname);
        return data;
    };
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = async function (data, ...rest) {
        const file = fileOfData.get(data);
        const buffer = await decode.call(this, data, ...rest);
        fileOfBuffer.set(buffer, file);
        observed.soundsDecoded += 1;
        return buffer;
    };
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
        if (target instanceof GainNode) {
            gainOf.set(this, target);
        }
        return connect.call(this, target, ...rest);
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when, offset, ...rest) {
        const gain = gainOf.get(this);
        const sound = { file: fileOfBuffer.get(this.buffer) || null, volume: gain ? gain.gain.value : 1,
            from: offset || 0, state: 'started' };
        observed.sounds.push(sound);
        const running = () => {
            if (this.context.state === 'running' && sound.state === 'started') {
                sound.state = 'playing';
            }
        };
        this.context.addEventListener('statechange', running);
        this.addEventListener('ended', () => { sound.state = 'ended'; });
        running();
        return start.call(this, when, offset, ...rest);
    };
})();
