// The web store check in Debian's Chromium, headless, over the browser's real local storage:
// values written, the page reloaded, values read back; storage filled to its quota so that
// the store must fall back to the session; and what a Set, an open and an analytics event
// cost. Uses playwright-core from web/tests (npm ci there); the browser gets a profile folder
// of its own, removed at the end.
//   node chromium_check.mjs PAGE_DIR     (PAGE_DIR holds check_page.html and web_store_check.js)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const pageDir = process.argv[2];
const here = path.dirname(new URL(import.meta.url).pathname);
let chromium;
try {
  ({ chromium } = await import(path.join(here, '../../web/tests/node_modules/playwright-core/index.mjs')));
} catch (error) {
  console.log(`web store check in Chromium skipped: playwright-core is not installed in web/tests (npm ci there): ${error.message}`);
  process.exit(0);
}

const profile = mkdtempSync(path.join(os.tmpdir(), 'stairrun-store-chromium-'));
let context;
let failed = false;
try {
  const args = ['--disable-background-networking', '--disable-component-update', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.STAIRRUN_CHROMIUM ||
        execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    headless: true, args,
  });
  const page = context.pages()[0] ?? await context.newPage();
  const url = pathToFileURL(path.join(pageDir, 'check_page.html')).href;
  await page.goto(url);

  const step = async (name) => {
    const result = await page.evaluate((step) => window.runStep(step), name);
    for (const line of result.lines) console.log(line);
    if (result.code !== 0) {
      console.log(`web store check in Chromium: step '${name}' failed (status ${result.code})`);
      failed = true;
    }
  };

  await page.evaluate(() => localStorage.clear());
  await step('write');
  await page.reload();
  await step('read');

  // The real QuotaExceededError: what is stored stays readable, the rest lives in memory.
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('stairrun:prefs:good', 'i:5');
    // Grow a filler until not one more character fits.
    let size = 1 << 20;
    let filler = '';
    for (; size >= 1; size >>= 1) {
      for (;;) {
        try {
          localStorage.setItem('filler', filler + 'x'.repeat(size));
          filler += 'x'.repeat(size);
        } catch {
          break;
        }
      }
    }
  });
  await step('full');
  await page.evaluate(() => localStorage.clear());

  await step('measure');
} catch (error) {
  console.log(`web store check in Chromium: ${error.stack || error}`);
  failed = true;
} finally {
  await context?.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failed ? 'web store check in Chromium: FAILED' : 'web store check in Chromium: all passed');
process.exit(failed ? 1 : 0);
