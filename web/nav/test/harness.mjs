// Runs one of this folder's programs in node the way the page runs the game: the navigation
// bridge is imported and ready before the program starts.
//   node --no-experimental-fetch harness.mjs <build folder> <program> [arguments...]
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, program, ...rest] = process.argv.slice(2);
if (!folder || !program) {
    console.error('usage: node --no-experimental-fetch harness.mjs <build folder> <program> [arguments...]');
    process.exit(2);
}
const build = resolve(folder);
try {
    await import(pathToFileURL(join(build, 'page', 'nav', 'bridge.js')).href);
    await globalThis.stairrunNav.ready;
} catch (error) {
    console.error(`the navigation bridge in ${join(build, 'page', 'nav')} did not load: ${error && error.stack || error}`);
    process.exit(1);
}
process.argv = [process.argv[0], join(build, `${program}.js`), ...rest];
createRequire(import.meta.url)(join(build, `${program}.js`));
