// Node takes a .js file for CommonJS unless a package.json beside it says
// otherwise (Debian's Node does not guess from the syntax). The page's
// modules are ES modules, as the display serves them; this hook says so for
// the files of the page folder, so that they are tested as they are shipped.
import { register } from 'node:module';

const pageFolder = new URL('../../../../src/', import.meta.url).href;

register('data:text/javascript,' + encodeURIComponent(`
    export async function load(url, context, next) {
        if (url.startsWith(${JSON.stringify(pageFolder)}) && url.endsWith('.js')) {
            return next(url, { ...context, format: 'module' });
        }
        return next(url, context);
    }`));
