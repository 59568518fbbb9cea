// The page's two sounds: the chime of a first order on an empty board and
// the refusal sound, whose one player this module keeps.

const SOUND_VOLUME = 0.2;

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

// Fetches both sounds ahead of their first use.
export function startSounds() {
    refusalPlayer = new Audio();
    refusalPlayer.volume = SOUND_VOLUME;
    soundUrl('denied.mp3').then(url => { refusalPlayer.src = url; }).catch(() => {});
    soundUrl('firstitem.mp3').catch(() => {});
}

export function playFirstOrderChime() {
    soundUrl('firstitem.mp3').then(url => {
        const player = new Audio(url);
        player.volume = SOUND_VOLUME;
        return player.play();
    }).catch(() => {});
}

// The refusal sound from its start, also while it still plays.
export function playRefusal() {
    if (!refusalPlayer.paused) {
        refusalPlayer.currentTime = 0;
    }
    refusalPlayer.play().catch(() => {});
}
