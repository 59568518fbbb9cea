// The cards a redraw keeps: a card that would show what it showed at the
// last drawing stays on screen as it is, so that an update, a new order or
// a key lays out only the cards that changed, where a board drawn anew lays
// out every line of every card. What a card shows is its look; a card
// whose look is the same is the same picture.

import { selectedIndex } from './display-state.js';
import { keepCard, selectionClass } from './cards.js';
import { changeMarks } from './changed-lines.js';
import { flagsUnseen } from './flags-seen.js';
import { isLineDone } from './done-lines.js';
import { itemLines } from './items.js';

// What the card of `order` at `position` shows, all that tells one drawing
// of it from another: its lines [from, to) of its ticket and the lines its
// marker says are cut (`cut`, null where the card finds it out itself),
// its ticket's last part or not, continued or not, cut within a tall line or
// not, its card key, whether it holds the item marked on the counts, and
// `layout`, the board's size and shape it was drawn for.
export function cardLook(order, {
    position, from, to, cut = null, last = true, continued = false, key = null, tall = false, holds, layout,
}) {
    const lines = itemLines(order.items);
    let done = '';
    for (let i = from; i < Math.min(to, lines.length); i++) {
        done += isLineDone(order, lines[i]) ? '1' : '0';
    }
    return {
        items: order.items, status: order.status, orderNum: order.orderNum, changes: changeMarks(order),
        from, to, cut, last, continued, key, tall, selected: position === selectedIndex, holds, done, layout,
        unseen: flagsUnseen(order),
    };
}

// The cards in `containers` now, by their order, that a card to draw may
// be. One that flashes a refusal is not kept: a redraw ends its flash.
export function cardsOnScreen(containers) {
    const shown = new Map();
    for (const container of containers) {
        for (const card of container.children) {
            if (card.look !== undefined && !card.classList.contains('flash-border')) {
                shown.set(card.order, [...(shown.get(card.order) || []), card]);
            }
        }
    }
    return shown;
}

// The card of `order` with `look` at `position`: one of `shown` (which it
// leaves) that shows the same, or `make()`'s new one.
// A card whose look differs from the one wanted only in its selection and
// in whether its flags are unseen is kept too, those classes put right: a
// key that moves the selection then lays out no card, since the selection's
// border is as wide as any and the banner's flashing changes no size.
const PUT_RIGHT_IN_PLACE = ['selected', 'unseen'];

export function drawCard(shown, order, position, look, make) {
    const candidates = shown.get(order) || [];
    const alike = except => card => Object.keys(look).every(name => except.includes(name) || card.look[name] === look[name]);
    const kept = candidates.find(alike([])) || candidates.find(alike(PUT_RIGHT_IN_PLACE));
    let card;
    if (kept !== undefined && keepCard(kept)) {
        card = kept;
        shown.set(order, candidates.filter(other => other !== kept));
        if (card.look.selected !== look.selected) {
            card.classList.remove('selected', 'completed');
            if (look.selected) {
                card.classList.add(selectionClass(order));
            }
        }
        const banner = card.look.unseen !== look.unseen ? card.querySelector('.flag-banner') : null;
        if (banner !== null) {
            banner.classList.toggle('unseen', look.unseen);
        }
        card.look = look;
    } else {
        card = make();
        card.classList.toggle('holds-item', look.holds);
        card.order = order;
        card.look = look;
    }
    card.position = position;
    return card;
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
