import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';

const pageFolder = new URL('../../../../src/', import.meta.url);

// A module the index does not preload is still found by its imports, one
// level after another: the page works, but starts later.
test('the index preloads every module that the start module does not load itself', () => {
    const index = readFileSync(new URL('index.html', pageFolder), 'utf8');
    const preloaded = [...index.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map(match => match[1]).sort();
    const modules = readdirSync(pageFolder).filter(name => name.endsWith('.js') && name !== 'main.js').sort();
    assert.deepEqual(preloaded, modules);
    assert.match(index, /<script type="module" src="\/main.js"><\/script>/);
});
