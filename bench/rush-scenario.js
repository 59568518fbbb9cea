// The rush's scenario for the simulator, one JSON line each: 300 open
// orders of 20 lines from the start, then RATE order updates a second (each
// changes a line of one order) for LOAD seconds from LEAD seconds on.
//
//   node bench/rush-scenario.js LOAD RATE LEAD
const [load, rate, lead] = process.argv.slice(2).map(Number);
const dishes = ['Burger', 'Fries', 'Shake', 'Soup', 'Salad', 'Wrap', 'Nuggets', 'Pie', 'Tea', 'Rings'];
const modifiers = ['no onion', 'large', 'extra cheese', 'vanilla', 'spicy', 'no salt', 'gluten free'];
// Order n's 20 lines; `turn` changes one line's count.
const items = (n, turn) => {
  const lines = {};
  for (let line = 0; line < 20; line++) {
    const name = dishes[(n + line) % dishes.length] + ' ' + (1 + line % 3);
    const entry = line % 3 ? { modifiers: [modifiers[(n + line) % modifiers.length]] } : {};
    const count = 1 + (line === turn % 20 ? turn % 3 : 0);
    lines[name] = (lines[name] || []).concat(Array(count).fill(entry));
  }
  return lines;
};
const out = [];
for (let n = 1; n <= 300; n++) {
  out.push({ at: 0, order: { number: n, hash: 'rush' + n, status: 'In Progress', items: items(n, 0) } });
}
for (let i = 0; i < load * rate; i++) {
  const n = 1 + i % 300;
  out.push({ at: lead * 1000 + Math.round(i * 1000 / rate),
             order: { number: n, hash: 'rush' + n, status: 'In Progress', items: items(n, 1 + Math.floor(i / 300)) } });
}
console.log(out.map(line => JSON.stringify(line)).join('\n'));
