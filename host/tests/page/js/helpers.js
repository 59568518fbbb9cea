// Run by the page tests once the page has loaded, beside page_names.js: the
// helpers that the tests' scripts share, under plain global names: the
// order-record maker, and the page's frames, keys, taps and boxes.
(() => {
    const inside = (r, o) => r.left >= o.left - 0.5 && r.right <= o.right + 0.5 &&
                             r.top >= o.top - 0.5 && r.bottom <= o.bottom + 0.5;
    const page = () => ({ left: 0, top: 0, right: innerWidth, bottom: innerHeight });
    const isMap = value => value !== null && typeof value === 'object' && !Array.isArray(value);
    const entry = modifiers => (Array.isArray(modifiers) ? (modifiers.length ? { modifiers } : {}) : modifiers);
    const shorthand = items => (isMap(items) ? Object.fromEntries(Object.entries(items).map(
        ([name, entries]) => [name, Array.isArray(entries) ? entries.map(entry) : entries])) : items);
    const dishes = (num, lines, line) => Object.fromEntries(Array.from({ length: lines }, (_, i) =>
        ['Dish ' + num + '-' + String(i).padStart(3, '0'), [line(i)]]));
    Object.assign(window, {
        // An order record as the server sends it: order `num` with identity
        // `hash`, its `status`, and `elapsed` ms on its timer, which runs on
        // from now when `running`. `items` maps an item's name to its
        // entries, each written as the server writes it ({} or {modifiers:
        // [...]}) or, shorter, as the list of its modifiers ([] for none);
        // anything else (a broken record's) is sent as it is. A big order
        // gives `lines` in its place: that many items of one each, "Dish
        // <num>-000" on (names that sort in their order), item i with the
        // modifiers `line(i)`, none by default.
        record: ({ num, hash = 'h' + num, items, lines = 0, line = () => [], status, elapsed = 0, running = false }) => ({
            orderNum: num, orderId: hash, items: shorthand(items === undefined ? dishes(num, lines, line) : items),
            elapsed, runningSince: running ? Date.now() : null, served: false, status,
        }),
        // An order update as the server sends it, as its text: order `num`
        // with identity `hash`, `items` as record() takes them (one fries by
        // default), `status` where one is given, and any `members` more (a
        // due time, a kind...).
        update: ({ num, hash = 'h' + num, items = { Fries: [[]] }, status, ...members }) => JSON.stringify({
            orderId: num, orderHash: hash, ...(status === undefined ? {} : { orderStatus: status }),
            items: shorthand(items), ...members,
        }),
        // Once the next frame has started: what a redraw scheduled for it did
        // is done.
        frame: () => new Promise(resolve => requestAnimationFrame(() => resolve())),
        // A key pressed as the engine sends it; whether its default action was
        // prevented.
        press: (key, init = {}) => {
            const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
            document.body.dispatchEvent(event);
            return event.defaultPrevented;
        },
        // A tap at the centre of `element`, on what a finger there touches.
        tap: element => {
            const r = element.getBoundingClientRect();
            const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            document.elementFromPoint(x, y).dispatchEvent(
                new MouseEvent('click', { bubbles: true, cancelable: true, clientX: x, clientY: y }));
        },
        // An element's box on the page, as plain numbers.
        rect: element => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        },
        // Whether box `r` lies within box `o`, to half a pixel.
        inside,
        // Whether `element` lies inside the page and inside `clip` (a box),
        // and is what a finger at its centre would touch: nothing covers it,
        // nothing clips it.
        visible: (element, clip = page()) => {
            const r = element.getBoundingClientRect();
            if (r.width === 0 || r.height === 0 || !inside(r, page()) || !inside(r, clip)) return false;
            const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return hit !== null && element.contains(hit);
        },
    });
})()
