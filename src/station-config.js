// The station configuration: where it is read from, the link it names, and
// the station's own settings, the key map, the late threshold, how long
// before its due time an order for later comes onto the board, the board's
// layout and look, where the all-day counts go, the marks of changed lines
// and the sounds, which this module alone sets. No DOM.

import { isRecord } from './records.js';

// The host reads the same file for the settings it takes itself
// (kStationConfigPath, host/src/lib/station_screen.h); a page test holds the
// two to one path.
export const CONFIG_PATH = '../src/config.json';

// A board on a large screen holds more than four cards: the first nine
// have keys of their own, `card1` to `card9`.
export const CARD_KEYS = 9;
const CARD_ACTIONS = Array.from({ length: CARD_KEYS }, (_, index) => 'card' + (index + 1));

// The actions a key can be mapped to in "Keys".
const ACTIONS = ['serve', 'next', 'previous', 'recall', ...CARD_ACTIONS, 'expand', 'allday', 'recent', 'upcoming'];

const DEFAULT_LATE_AFTER_SECONDS = 90;
// An order for later comes onto the board this long before it is due,
// unless the server says when.
const DEFAULT_RELEASE_BEFORE_SECONDS = 900;
const DEFAULT_KEYS = {
    'Enter': 'serve', ' ': 'serve',
    'ArrowRight': 'next', 'ArrowDown': 'next', '+': 'next',
    'ArrowLeft': 'previous', 'ArrowUp': 'previous',
    'Backspace': 'recall', '-': 'recall',
    ...Object.fromEntries(CARD_ACTIONS.map((action, index) => [String(index + 1), action])),
    '*': 'expand',
    '/': 'allday',
    // The keypad's decimal point.
    '.': 'recent',
    'u': 'upcoming',
};

// The sounds' volume unless the station sets one.
export const DEFAULT_VOLUME = 0.2;
const CHIMES = ['first', 'every', 'off'];

// How a setting's value is named in a line about it, as the host names
// the values of its own settings (describe_json_type, host/src/lib/
// read_file.h); a page test holds the two to the same texts. Exported for
// that test; the page itself uses it only here.
export function describe(value) {
    if (value === null) {
        return 'null';
    }
    switch (typeof value) {
    case 'boolean':
        return 'boolean `' + value + '`';
    case 'number':
        if (!Number.isFinite(value)) {
            return 'a number too large to hold';
        }
        return (Number.isInteger(value) ? 'integer `' : 'floating point `') + value + '`';
    case 'string':
        return 'string ' + JSON.stringify(value);
    default:
        return Array.isArray(value) ? 'sequence' : 'map';
    }
}

// The key map of a station configuration's "Keys": an object replaces the
// defaults whole, so a station can take a key away; members that name no
// action are skipped.
function stationKeyMap(keys, report) {
    if (keys === undefined) {
        return new Map(Object.entries(DEFAULT_KEYS));
    }
    if (!isRecord(keys)) {
        report('"Keys" is ' + describe(keys) + ', not a map of keys to actions; the display uses its default keys');
        return new Map(Object.entries(DEFAULT_KEYS));
    }
    const map = new Map();
    const skipped = [];
    for (const [key, action] of Object.entries(keys)) {
        if (typeof action === 'string' && ACTIONS.includes(action)) {
            map.set(key, action);
        } else {
            skipped.push(JSON.stringify(key) + ' is ' + describe(action));
        }
    }
    if (skipped.length > 0) {
        report('"Keys": ' + skipped.join(', ') + ', not ' + (skipped.length > 1 ? 'actions' : 'an action') +
            ' (' + ACTIONS.join(', ') + '); ' + (skipped.length > 1 ? 'those keys do' : 'that key does') + ' nothing');
    }
    return map;
}

function stationLateAfterMs(seconds, report) {
    if (seconds === undefined) {
        return DEFAULT_LATE_AFTER_SECONDS * 1000;
    }
    if (typeof seconds !== 'number' || !(seconds > 0) || !Number.isFinite(seconds)) {
        report('"LateAfterSeconds" is ' + describe(seconds) + ', not a number above 0; a card turns late after ' +
            DEFAULT_LATE_AFTER_SECONDS + ' seconds');
        return DEFAULT_LATE_AFTER_SECONDS * 1000;
    }
    return seconds * 1000;
}

function stationReleaseBeforeMs(seconds, report) {
    if (seconds === undefined) {
        return DEFAULT_RELEASE_BEFORE_SECONDS * 1000;
    }
    if (typeof seconds !== 'number' || !(seconds >= 0) || !Number.isFinite(seconds)) {
        report('"ReleaseBeforeSeconds" is ' + describe(seconds) + ', not a number of 0 or more; an order for later ' +
            'comes onto the board ' + DEFAULT_RELEASE_BEFORE_SECONDS + ' seconds before it is due');
        return DEFAULT_RELEASE_BEFORE_SECONDS * 1000;
    }
    return seconds * 1000;
}

// "AllDay": the all-day counts open in the board's place ("toggle"), or
// stay pinned beside the board on a page wide enough ("pinned").
function stationAllDayPinned(allDay, report) {
    if (allDay === undefined || allDay === 'toggle') {
        return false;
    }
    if (allDay === 'pinned') {
        return true;
    }
    report('"AllDay" is ' + describe(allDay) + ', not "toggle" or "pinned"; the counts open in the board\'s place');
    return false;
}

// "Layout": today's grid of cards ("grid"), or tickets as tall as their
// lines in columns ("flow").
function stationLayout(layout, report) {
    if (layout === undefined || layout === 'grid' || layout === 'flow') {
        return layout || 'grid';
    }
    report('"Layout" is ' + describe(layout) + ', not "grid" or "flow"; the board is a grid of cards');
    return 'grid';
}

// "Look": the board as it always was ("classic"), or one read at a glance
// from across the kitchen ("clear"): minutes and seconds, late in words,
// every state told by a word or a shape as well as by colours that cooks
// with a colour-vision deficiency tell apart, larger lines, the station's
// pace in the footer.
function stationLook(look, report) {
    if (look === undefined || look === 'classic' || look === 'clear') {
        return look || 'classic';
    }
    report('"Look" is ' + describe(look) + ', not "classic" or "clear"; the board keeps its classic look');
    return 'classic';
}

// "MarkChanges", "LateSound", "RushFirst", "Pacing" and "StartSound": true
// or false; `otherwise` (false unless said) when left out or not a switch.
function stationSwitch(name, value, report, without, otherwise = false) {
    if (value === false || value === true) {
        return value;
    }
    if (value !== undefined) {
        report('"' + name + '" is ' + describe(value) + ', not true or false; ' + without);
    }
    return otherwise;
}

// "WarnAfterSeconds": when a card is marked as close to late, a number of
// seconds above 0 and below the late time; none when left out.
function stationWarnAfterMs(seconds, lateMs, report) {
    if (seconds === undefined) {
        return null;
    }
    if (typeof seconds !== 'number' || !(seconds > 0) || !(seconds * 1000 < lateMs)) {
        report('"WarnAfterSeconds" is ' + describe(seconds) + ', not a number above 0 and below "LateAfterSeconds" (' +
            lateMs / 1000 + '); no card is warned before it is late');
        return null;
    }
    return seconds * 1000;
}

// "Chime": the first order on an empty board ("first", the default), every
// new order ("every"), or none ("off").
function stationChime(chime, report) {
    if (chime === undefined) {
        return 'first';
    }
    if (CHIMES.includes(chime)) {
        return chime;
    }
    report('"Chime" is ' + describe(chime) + ', not "first", "every" or "off"; the first order on an empty board chimes');
    return 'first';
}

// "Volume": from 0 (silent) to 1 (the sound as made).
function stationVolume(volume, report) {
    if (volume === undefined) {
        return DEFAULT_VOLUME;
    }
    if (typeof volume !== 'number' || !(volume >= 0 && volume <= 1)) {
        report('"Volume" is ' + describe(volume) + ', not a number from 0 to 1; the sounds play at ' + DEFAULT_VOLUME);
        return DEFAULT_VOLUME;
    }
    return volume;
}

// "Highlight": an ordered list of rules, each { "label": a text of 1 to 24
// characters, "words": a list of texts }, that flag the lines whose item or
// modifier holds one of the words (highlight.js). A rule that cannot be
// used is said and left out; the others apply.
const MAX_LABEL = 24;

function stationHighlight(value, report) {
    if (value === undefined) {
        return [];
    }
    if (!Array.isArray(value)) {
        report('"Highlight" is ' + describe(value) + ', not a list of rules; no line is highlighted');
        return [];
    }
    const rules = [];
    value.forEach((rule, i) => {
        let problem = null;
        if (rule === null || typeof rule !== 'object' || Array.isArray(rule)) {
            problem = 'it is ' + describe(rule) + ', not an object';
        } else if (typeof rule.label !== 'string' || rule.label.length < 1 || rule.label.length > MAX_LABEL) {
            problem = '"label" is ' + describe(rule.label) + ', not a text of 1 to ' + MAX_LABEL + ' characters';
        } else if (!Array.isArray(rule.words) || rule.words.length === 0 ||
                !rule.words.every(word => typeof word === 'string' && word.length > 0)) {
            problem = '"words" is ' + describe(rule.words) + ', not a list of texts';
        }
        if (problem !== null) {
            report('"Highlight" rule ' + (i + 1) + ': ' + problem + '; the rule is not used');
        } else {
            rules.push(Object.freeze({ label: rule.label, words: rule.words.map(word => word.toLowerCase()) }));
        }
    });
    return Object.freeze(rules);
}

export let keyMap = stationKeyMap(undefined);       // KeyboardEvent.key value -> action name
export let lateAfterMs = stationLateAfterMs(undefined);  // a card's footer turns red from here on
export let warnAfterMs = null;                           // a card is warned from here on, or never
export let releaseBeforeMs = stationReleaseBeforeMs(undefined);  // an order for later shows this long before it is due
export let server = '';                                  // the production server's address, as configured
export let allDayPinned = false;                         // the all-day counts pinned beside the board
export let layout = 'grid';                              // the board: 'grid' of cards, or 'flow' of tickets
export let look = 'classic';                             // the board's look: 'classic' or 'clear'
export let markChanges = false;                          // an order's changed lines marked on its ticket
export let chime = 'first';                              // which new orders chime: 'first', 'every', 'off'
export let lateSound = false;                            // a sound when an order turns late
export let rushFirst = true;                             // rush orders stand first on the board
export let pacing = true;                                // lines started so that an order's lines finish together
export let startSound = false;                           // the chime when a line waiting to be made starts
export let volume = DEFAULT_VOLUME;                      // the chime's and the late sound's volume
export let highlightRules = Object.freeze([]);           // the rules that flag lines, in their order

// Takes the station's settings from a configuration object and returns the
// URL of the link it names. Each setting that cannot be used is said to
// `report`, one line each, and its default applies; on a reload of the
// settings in place (`reload`), it keeps its running value instead, and its
// line says so.
export function applyStationConfig(config, report, reload = false) {
    const take = (running, read) => {
        let said = false;
        const value = read(line => {
            said = true;
            report(reload ? line.slice(0, line.lastIndexOf('; ')) + '; the running setting stays' : line);
        });
        return reload && said ? running : value;
    };
    keyMap = take(keyMap, say => stationKeyMap(config.Keys, say));
    lateAfterMs = take(lateAfterMs, say => stationLateAfterMs(config.LateAfterSeconds, say));
    warnAfterMs = take(warnAfterMs, say => stationWarnAfterMs(config.WarnAfterSeconds, lateAfterMs, say));
    releaseBeforeMs = take(releaseBeforeMs, say => stationReleaseBeforeMs(config.ReleaseBeforeSeconds, say));
    allDayPinned = take(allDayPinned, say => stationAllDayPinned(config.AllDay, say));
    layout = take(layout, say => stationLayout(config.Layout, say));
    look = take(look, say => stationLook(config.Look, say));
    markChanges = take(markChanges,
        say => stationSwitch('MarkChanges', config.MarkChanges, say, 'changed lines are not marked'));
    chime = take(chime, say => stationChime(config.Chime, say));
    lateSound = take(lateSound, say => stationSwitch('LateSound', config.LateSound, say, 'a late order makes no sound'));
    rushFirst = take(rushFirst,
        say => stationSwitch('RushFirst', config.RushFirst, say, 'rush orders stand first on the board', true));
    pacing = take(pacing, say => stationSwitch('Pacing', config.Pacing, say, 'the lines are paced', true));
    startSound = take(startSound,
        say => stationSwitch('StartSound', config.StartSound, say, 'a line that starts makes no sound'));
    volume = take(volume, say => stationVolume(config.Volume, say));
    highlightRules = take(highlightRules, say => stationHighlight(config.Highlight, say));
    server = config.ServerIP;
    return 'ws://' + config.ServerIP + ':' + config.ServerWSPort + '?type=kvs&id=' + config.KVSNum;
}

// The server a link URL names, as the engine names it: the host and port of
// the URL; null for a URL that does not parse.
export function linkTarget(url) {
    let target;
    try {
        target = new URL(url);
    } catch (error) {
        return null;
    }
    return { host: target.hostname, port: Number(target.port || 80) };
}
