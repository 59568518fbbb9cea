// The page's sounds: the chime of a new order, the sound of an order turned
// late, and the refusal sound, whose one player this module keeps.

import { DEFAULT_VOLUME, volume } from './station-config.js';

// The engine cannot play media from the app's own scheme, so each sound is
// fetched once and played from a blob URL. Maps file name → Promise of URL.
const soundUrls = new Map();

// Exported for the tests; the page itself uses it only here.
export let refusalPlayer = null;

function soundUrl(file) {
    if (!soundUrls.has(file)) {
        soundUrls.set(file, fetch(file).then(response => response.blob()).then(blob => URL.createObjectURL(blob)));
    }
    return soundUrls.get(file);
}

// Fetches the sounds ahead of their first use.
export function startSounds() {
    refusalPlayer = new Audio();
    refusalPlayer.volume = DEFAULT_VOLUME;
    soundUrl('denied.mp3').then(url => { refusalPlayer.src = url; }).catch(() => {});
    soundUrl('firstitem.mp3').catch(() => {});
    soundUrl('late.mp3').catch(() => {});
}

// A sound of its own each time, at the station's volume: a chime does not
// cut the one before it short.
function playAlert(file) {
    soundUrl(file).then(url => {
        const player = new Audio(url);
        player.volume = volume;
        return player.play();
    }).catch(() => {});
}

export function playNewOrderChime() {
    playAlert('firstitem.mp3');
}

export function playLateSound() {
    playAlert('late.mp3');
}

// The refusal sound from its start, also while it still plays.
export function playRefusal() {
    if (!refusalPlayer.paused) {
        refusalPlayer.currentTime = 0;
    }
    refusalPlayer.play().catch(() => {});
}
