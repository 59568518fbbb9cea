// How two colours stand apart for a cook with full colour vision and for one
// with protanopia, deuteranopia or tritanopia: the colours as each sees
// them, simulated after Machado, Oliveira and Fernandes (2009) at full
// severity, on linear RGB, and their contrast ratio as WCAG 2 defines it.
// Pure. Loaded by the page tests into the page (as `colourVision`), and by
// the Node tables as a CommonJS module.
(() => {
    // Machado et al. 2009, table 1, severity 1.0: rows give R', G', B'.
    const MATRICES = {
        normal: null,
        protanopia: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
        deuteranopia: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.01182, 0.04294, 0.968881]],
        tritanopia: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.3039]],
    };
    const VISIONS = Object.keys(MATRICES);

    const toLinear = c => {
        const v = c / 255;
        return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    const toByte = v => {
        const c = Math.min(1, Math.max(0, v));
        return Math.round(255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055));
    };

    // [r, g, b] (0 to 255) of "#rrggbb", "#rgb" or a computed "rgb(r, g, b)" /
    // "rgba(r, g, b, a)", the last laid over `under` ([r, g, b], black by
    // default) as the engine paints it; null for anything else.
    function parseColour(text, under = [0, 0, 0]) {
        const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text);
        if (hex) {
            const digits = hex[1].length === 3 ? [...hex[1]].map(d => d + d) : hex[1].match(/../g);
            return digits.map(d => parseInt(d, 16));
        }
        const rgb = /^rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)$/.exec(text);
        if (!rgb) {
            return null;
        }
        const alpha = rgb[4] === undefined ? 1 : Number(rgb[4]);
        return [1, 2, 3].map((i, k) => Math.round(Number(rgb[i]) * alpha + under[k] * (1 - alpha)));
    }

    // `colour` as a cook with `vision` (one of VISIONS) sees it.
    function simulate(colour, vision) {
        const matrix = MATRICES[vision];
        if (matrix === undefined) {
            throw new Error('no such vision: ' + vision);
        }
        if (matrix === null) {
            return colour.slice();
        }
        const linear = colour.map(toLinear);
        return matrix.map(row => toByte(row[0] * linear[0] + row[1] * linear[1] + row[2] * linear[2]));
    }

    function luminance(colour) {
        const [r, g, b] = colour.map(toLinear);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }

    // The WCAG contrast ratio of two colours, from 1 to 21.
    function contrast(a, b) {
        const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
    }

    // The contrast of `a` and `b` under each vision, { normal, protanopia, … }.
    function contrasts(a, b) {
        return Object.fromEntries(VISIONS.map(vision => [vision, contrast(simulate(a, vision), simulate(b, vision))]));
    }

    const api = { VISIONS, parseColour, simulate, luminance, contrast, contrasts };
    if (typeof module === 'object' && module.exports) {
        module.exports = api;
    } else {
        window.colourVision = api;
    }
})();
