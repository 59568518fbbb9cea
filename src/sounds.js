// The page's sounds: the chime of a new order, the sound of an order turned
// late, and the refusal sound. They play through one audio context, each
// from a buffer decoded when the page starts: a sound is a buffer played
// from its start, never a media pipeline of its own, and the first after a
// start comes as quickly as any other. (A media element per sound took the
// engine a pipeline each, and one reused stalled for seconds at its first
// play and now and then ended at once without a sound.) This module keeps
// the context and the buffers.

import { DEFAULT_VOLUME, volume } from './station-config.js';

// The context runs from the page's start, and after each sound, for a
// minute: a sound in a busy kitchen comes at once (about 0.11 s from a key
// to the speaker, measured), where one after a context at rest takes 0.06 s
// more. An idle page keeps no audio running: running, it costs the web
// process about 2.5 % of a core.
const IDLE_AFTER_MS = 60000;

let context = null;
const buffers = new Map();   // file -> Promise of its AudioBuffer
let playing = 0;
let lastSoundAt = 0;         // Date.now() when the last sound ended, or the page started

export function startSounds() {
    context = new AudioContext();
    for (const file of ['denied.mp3', 'firstitem.mp3', 'late.mp3']) {
        // The engine cannot fetch media from the app's own scheme by itself;
        // the page fetches the file and decodes it once.
        const decoded = fetch(file).then(response => response.arrayBuffer()).then(data => context.decodeAudioData(data));
        decoded.catch(() => {});
        buffers.set(file, decoded);
    }
    lastSoundAt = Date.now();
}

// The clock's tick lets the context rest once no sound has played for
// IDLE_AFTER_MS: no timer of its own.
export function restSoundsIfIdle(now) {
    if (context !== null && context.state === 'running' && playing === 0 && now - lastSoundAt >= IDLE_AFTER_MS) {
        context.suspend().catch(() => {});
    }
}

// `file` from its start at `level`; one sound does not cut another short.
function play(file, level) {
    const buffer = buffers.get(file);
    if (context === null || buffer === undefined) {
        return;
    }
    context.resume().catch(() => {});
    buffer.then(decoded => {
        const source = context.createBufferSource();
        const gain = context.createGain();
        source.buffer = decoded;
        gain.gain.value = level;
        source.connect(gain).connect(context.destination);
        playing += 1;
        source.onended = () => {
            playing -= 1;
            lastSoundAt = Date.now();
        };
        source.start();
    }).catch(() => {});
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
