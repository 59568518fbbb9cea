// The page's sounds: the chime of a new order, the sound of an order turned
// late, and the refusal sound. They play through one audio context, each
// from a buffer decoded when the page starts: a sound is a buffer played
// from its start, never a media pipeline of its own, and the first after a
// start comes as quickly as any other. (A media element per sound took the
// engine a pipeline each, and one reused stalled for seconds at its first
// play and now and then ended at once without a sound.) This module keeps
// the context and the buffers.

import { DEFAULT_VOLUME, volume } from './station-config.js';

// The context runs while a sound plays, and for a short while after the
// page's start, the last sound and the cook's last key or tap, then rests:
// running, it costs the web process about 1.5 % of a core, three times what
// the rest of an idle page costs, and a station in service chimes every
// few minutes. A sound from a context at rest comes about 0.06 s later
// (0.17 s from a key to the speaker, where a running one takes 0.11 s), so
// a key or a tap wakes it ahead of the refusal that the next press may
// bring, and the refusal at a first press just after a chime finds it
// running.
const AWAKE_AFTER_MS = 10000;

let context = null;
const buffers = new Map();   // file -> Promise of its AudioBuffer
let playing = 0;
let lastAwakeAt = 0;         // Date.now() when the last sound ended, or the page started, or a key or tap came

export function startSounds() {
    context = new AudioContext();
    for (const file of ['denied.mp3', 'firstitem.mp3', 'late.mp3']) {
        // The engine cannot fetch media from the app's own scheme by itself;
        // the page fetches the file and decodes it once.
        const decoded = fetch(file).then(response => response.arrayBuffer()).then(data => context.decodeAudioData(data));
        decoded.catch(() => {});
        buffers.set(file, decoded);
    }
    lastAwakeAt = Date.now();
}

// The clock's tick lets the context rest once no sound has played, and no
// key or tap has come, for AWAKE_AFTER_MS: no timer of its own.
export function restSoundsIfIdle(now) {
    if (context !== null && context.state === 'running' && playing === 0 && now - lastAwakeAt >= AWAKE_AFTER_MS) {
        context.suspend().catch(() => {});
    }
}

// A key or a tap starts: the context runs, ready for a sound.
export function wakeSounds(now) {
    if (context !== null) {
        lastAwakeAt = now;
        if (context.state !== 'running') {
            context.resume().catch(() => {});
        }
    }
}

// `file` from its start at `level`; one sound does not cut another short.
function play(file, level) {
    const buffer = buffers.get(file);
    if (context === null || buffer === undefined) {
        return;
    }
    context.resume().catch(() => {});
    // Playing from the moment it is asked for: the tick that asks for the
    // late sound lets the context rest right after, before the buffer is
    // at hand.
    playing += 1;
    const ended = () => {
        playing -= 1;
        lastAwakeAt = Date.now();
    };
    buffer.then(decoded => {
        const source = context.createBufferSource();
        const gain = context.createGain();
        source.buffer = decoded;
        gain.gain.value = level;
        source.connect(gain).connect(context.destination);
        source.onended = ended;
        source.start();
    }).catch(ended);
}

// The chime and the late sound at the station's volume.
export function playNewOrderChime() {
    play('firstitem.mp3', volume);
}

export function playLateSound() {
    play('late.mp3', volume);
}

export function playRefusal() {
    play('denied.mp3', DEFAULT_VOLUME);
}
