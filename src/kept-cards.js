// The cards a redraw keeps: a card that would show what it showed at the
// last drawing stays on screen as it is, so that an update, a new order or
// a key lays out only the cards that changed, where a board drawn anew lays
// out every line of every card. What a card shows is its description
// (card-shows.js); a card whose description is the same is the same
// picture.

import { PUT_RIGHT_IN_PLACE, keepCard, putRight, renderOrder } from './cards.js';

// The cards in `containers` now, by their order, that a card to draw may
// be.
export function cardsOnScreen(containers) {
    const shown = new Map();
    for (const container of containers) {
        for (const card of container.children) {
            if (card.shows !== undefined) {
                shown.set(card.order, [...(shown.get(card.order) || []), card]);
            }
        }
    }
    return shown;
}

// The card of `order` with description `shows`: one of `shown` (which it
// leaves) that shows the same, or a new one. A card whose description
// differs only in what changes no size is kept too, put right in place.
export function drawCard(shown, order, shows) {
    const candidates = shown.get(order) || [];
    const alike = (card, except) => Object.keys(shows).every(name => except(name) || card.shows[name] === shows[name]);
    const kept = candidates.find(card => alike(card, () => false)) ||
        candidates.find(card => alike(card, name => Object.hasOwn(PUT_RIGHT_IN_PLACE, name)));
    if (kept === undefined || !keepCard(kept)) {
        return renderOrder(order, shows);
    }
    shown.set(order, candidates.filter(other => other !== kept));
    putRight(kept, shows, kept.shows);
    return kept;
}

// Makes `container`'s children `cards`, in order, moving as few as it can:
// a container whose cards stay as they were is not laid out again.
export function placeChildren(container, cards) {
    cards.forEach((card, i) => {
        const at = container.children[i];
        if (at !== card) {
            container.insertBefore(card, at || null);
        }
    });
    while (container.children.length > cards.length) {
        container.lastElementChild.remove();
    }
}
