// The page as a phone app, on the built page (STAIRRUN_PAGE_DIR): its shell paints before the
// game, it is installable (manifest, icons, service worker) and plays offline, a rebuilt page
// served in place replaces the cached one on the next visit without ever mixing the two, its
// compressed copies are the files, the JSON store survives a reload, and the render scale
// goes down under slow frames and back up under quick ones. A folder that is not a finished page (the stand-in
// fixture has no service worker) skips these, saying so.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { Finger, gameState, loadGame, phone, waitForHook, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const finished = Boolean(pageDir) && existsSync(path.join(pageDir, 'sw.js'));
const skip = finished ? false : `${pageDir} is not a finished page (no sw.js)`;
const finisher = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'build', 'finish-page.mjs');
const centre = { x: phone.width / 2, y: phone.height * 0.6 };
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function pageFiles(dir, under = '') {
    const files = [];
    for (const entry of readdirSync(path.join(dir, under), { withFileTypes: true })) {
        const relative = under ? `${under}/${entry.name}` : entry.name;
        if (entry.isDirectory()) files.push(...pageFiles(dir, relative));
        else if (!/\.(br|gz)$/.test(entry.name)) files.push(relative);
    }
    return files;
}

// Waits until the page is controlled by an active worker whose build's cache is complete.
async function waitForOfflineReady(page) {
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const version = window.stairrun.version;
        for (let i = 0; i < 600; i++) {
            const cache = await caches.open(`stairrun-${version}`);
            if (navigator.serviceWorker.controller && await cache.match('__stairrun-complete__')) return;
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        throw new Error(`build ${version} was never cached whole`);
    });
}

// The SHA-256 of what the page gets when it asks for `file` now.
function fetchedHash(page, file) {
    return page.evaluate(async (name) => {
        const response = await fetch(name);
        if (!response.ok) return `status ${response.status}`;
        const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
        return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    }, file);
}

describe('the page as a phone app', { skip }, () => {
    test('every file has .br and .gz copies that decompress to its bytes', () => {
        const files = pageFiles(pageDir);
        assert.ok(files.includes('stairrun.wasm') && files.includes('index.html'), files.join(', '));
        for (const file of files) {
            const bytes = readFileSync(path.join(pageDir, file));
            assert.deepEqual(brotliDecompressSync(readFileSync(path.join(pageDir, `${file}.br`))), bytes, `${file}.br`);
            assert.deepEqual(gunzipSync(readFileSync(path.join(pageDir, `${file}.gz`))), bytes, `${file}.gz`);
        }
    });

    describe('in a phone browser', () => {
        let phonePage;
        let server;
        let browser;
        let page;
        let cdp;

        before(async () => {
            phonePage = await openPhonePage({ dir: pageDir });
            ({ server, browser, page, cdp } = phonePage);
        });

        after(() => phonePage?.close());

        test('paints its shell, title and progress bar, before the game has downloaded', async () => {
            let release;
            const held = new Promise((resolve) => { release = resolve; });
            await page.route('**/stairrun.wasm', async (route) => {
                await held;
                await route.continue();
            });
            try {
                await page.goto(`${server.url}index.html?seed=5`, { waitUntil: 'domcontentloaded' });
                await page.waitForFunction(() => window.stairrun?.timings.navigationToShellMs !== null);
                const shell = await page.evaluate(() => {
                    const element = document.getElementById('shell');
                    const bar = document.querySelector('#shell [role=progressbar]');
                    return {
                        visible: !element.hidden && getComputedStyle(element).display !== 'none' && element.getBoundingClientRect().height > 0,
                        title: element.querySelector('h1')?.textContent,
                        bar: bar ? Number(bar.getAttribute('aria-valuenow')) : null,
                        state: window.stairrun.state(),
                    };
                });
                assert.deepEqual({ ...shell, bar: shell.bar !== null && shell.bar < 100 }, { visible: true, title: 'stairrun', bar: true, state: null },
                    'the shell shows while the game is held back');
            } finally {
                release();
            }
            await waitForHook(page);
            await page.unroute('**/stairrun.wasm');
            const after = await page.evaluate(() => ({
                hidden: document.getElementById('shell').hidden,
                shellMs: window.stairrun.timings.navigationToShellMs,
                gameMs: window.stairrun.timings.navigationToFirstFrameMs,
            }));
            assert.equal(after.hidden, true, 'the game replaces the shell');
            assert.ok(after.shellMs < after.gameMs, `the shell (${after.shellMs} ms) came before the game (${after.gameMs} ms)`);
        });

        test('loads one WebAssembly module, the game\'s own, and no navigation module beside it', async () => {
            const servedBefore = server.served.length;
            await loadGame(page, `${server.url}index.html?seed=5`);
            await waitForState(page, (s) => s.state === 'MENU');
            const asked = server.served.slice(servedBefore).map((file) => `/${file.path}`);
            const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
            const files = [...new Set([...asked, ...fetched])].filter((file) => file !== '/sw.js');
            assert.deepEqual(files.filter((file) => file.endsWith('.wasm')), ['/stairrun.wasm'], files.join(', '));
            assert.deepEqual(files.filter((file) => file.startsWith('/nav/') || /recast|detour/i.test(file)), [], files.join(', '));
            assert.equal(await page.evaluate(() => typeof globalThis.stairrunNav), 'undefined');
        });

        test('has a valid manifest and a registered service worker, and is installable', async () => {
            await loadGame(page, `${server.url}index.html?seed=5`);
            await waitForOfflineReady(page);
            const registration = await page.evaluate(async () => {
                const found = await navigator.serviceWorker.getRegistration();
                return { script: found?.active?.scriptURL, scope: found?.scope, controlled: Boolean(navigator.serviceWorker.controller) };
            });
            assert.deepEqual(registration, { script: `${server.url}sw.js`, scope: server.url, controlled: true });

            const manifest = JSON.parse(readFileSync(path.join(pageDir, 'manifest.webmanifest'), 'utf8'));
            assert.equal(manifest.name, 'stairrun');
            assert.ok(manifest.short_name && manifest.short_name.length <= 12, manifest.short_name);
            assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
            assert.equal(manifest.orientation, 'portrait');
            for (const colour of [manifest.theme_color, manifest.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/);
            const sizes = new Set();
            for (const icon of manifest.icons) {
                const png = readFileSync(path.join(pageDir, icon.src));
                assert.equal(png.subarray(1, 4).toString(), 'PNG', icon.src);
                const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
                assert.equal(`${width}x${height}`, icon.sizes, `${icon.src} is the size the manifest says`);
                sizes.add(`${icon.sizes} ${icon.purpose}`);
            }
            for (const needed of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.has(needed), `an icon ${needed}`);

            const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
            assert.deepEqual(installabilityErrors, [], 'Chromium finds nothing that keeps the page from being installed');

            // The worker's cache holds this build's files, each as it is on disk.
            const cached = await page.evaluate(async () => {
                const cache = await caches.open(`stairrun-${window.stairrun.version}`);
                const out = {};
                for (const request of await cache.keys()) {
                    const body = await (await cache.match(request)).arrayBuffer();
                    const digest = await crypto.subtle.digest('SHA-256', body);
                    out[new URL(request.url).pathname.slice(1)] = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
                }
                return out;
            });
            for (const file of pageFiles(pageDir).filter((f) => !f.endsWith('LICENSE') && f !== 'sw.js')) {
                assert.equal(cached[file], sha256(readFileSync(path.join(pageDir, file))), `${file} is cached as built`);
            }
        });

        test('a reload with the network cut still plays', async () => {
            await loadGame(page, `${server.url}index.html?seed=5`);
            await waitForOfflineReady(page);
            const servedBefore = server.served.length;
            await browser.context.setOffline(true);
            try {
                await page.reload();
                await waitForHook(page);
                const finger = new Finger(cdp);
                try {
                    await finger.press(centre.x, centre.y);
                    const started = await waitForState(page, (s) => s.state === 'PLAYING');
                    await page.waitForTimeout(600);
                    const later = await gameState(page);
                    assert.ok(later.runner.z > started.runner.z + 0.5, `the runner runs offline: z ${started.runner.z} -> ${later.runner.z}`);
                } finally {
                    await finger.release();
                }
            } finally {
                await browser.context.setOffline(false);
            }
            assert.deepEqual(server.served.slice(servedBefore), [], 'nothing came from the server');
        });

        test('the JSON store\'s files survive a reload', async () => {
            await loadGame(page, `${server.url}index.html?seed=5`);
            const value = { best: 7, name: 'runner', splits: [1.5, 2.25] };
            assert.equal(await page.evaluate((v) => window.stairrun.saveData('records/best', v), value), true);
            assert.deepEqual(await page.evaluate(() => window.stairrun.loadData('records/best')), value);
            // Written back to the browser's storage within a second or so of the change.
            await page.waitForTimeout(1500);
            for (const visit of ['first reload', 'second reload']) {
                await page.reload();
                await waitForHook(page);
                assert.deepEqual(await page.evaluate(() => window.stairrun.loadData('records/best')), value, `after the ${visit}`);
            }
            assert.equal(await page.evaluate(() => window.stairrun.loadData('records/none')), null, 'a name never saved reads as nothing');
        });
    });

    test('a rebuilt page served in place replaces the cached one on the next visit, never mixed with it', async () => {
        const stage = path.join(path.dirname(pageDir), 'stage');
        assert.ok(existsSync(path.join(stage, 'stairrun.data')), `the build's stage folder is beside the page: ${stage}`);
        const work = mkdtempSync(path.join(os.tmpdir(), 'stairrun-rebuild-'));
        const served = path.join(work, 'page');
        cpSync(pageDir, served, { recursive: true });
        const phonePage = await openPhonePage({ dir: served });
        try {
            const { page } = phonePage;
            const url = phonePage.url('seed=5');
            await loadGame(page, url);
            await waitForOfflineReady(page);
            await page.reload();
            await waitForHook(page);
            const oldVersion = await page.evaluate(() => window.stairrun.version);
            const oldData = sha256(readFileSync(path.join(served, 'stairrun.data')));

            // The second build: the same page with a data package that differs (bytes past the
            // package's end, which the game never reads), finished into the served folder.
            const newStage = path.join(work, 'stage');
            cpSync(stage, newStage, { recursive: true });
            appendFileSync(path.join(newStage, 'stairrun.data'), Buffer.from('a second build\n'));
            execFileSync(process.execPath, [finisher, newStage, served, '--version-note', 'second build'], { stdio: 'pipe' });
            const newData = sha256(readFileSync(path.join(served, 'stairrun.data')));
            assert.notEqual(newData, oldData);

            // The open old page learns of the new worker, which caches the new build and takes over.
            // (Chromium takes some 50 s here before it starts the new worker's script.)
            const newVersion = await page.evaluate(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                const taken = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
                await registration.update();
                await taken;
                const names = (await caches.keys()).filter((name) => name !== 'stairrun-clients' && name !== `stairrun-${window.stairrun.version}`);
                if (names.length !== 1) throw new Error(`one new build's cache, not ${names.join(', ')}`);
                if (!await (await caches.open(names[0])).match('__stairrun-complete__')) throw new Error(`${names[0]} is not complete`);
                return names[0].slice('stairrun-'.length);
            });
            assert.notEqual(newVersion, oldVersion);
            assert.equal(await fetchedHash(page, 'stairrun.data'), oldData, 'the old page still gets its own build\'s files');

            await page.reload();
            await waitForHook(page);
            assert.equal(await page.evaluate(() => window.stairrun.version), newVersion, 'the next visit is the new build');
            assert.equal(await fetchedHash(page, 'stairrun.data'), newData, 'with the new build\'s files');
            assert.equal((await gameState(page)).state, 'MENU');
            const left = await page.evaluate(async () => {
                for (let i = 0; i < 50; i++) {
                    const names = (await caches.keys()).filter((name) => name !== 'stairrun-clients');
                    if (names.length === 1) return names;
                    await new Promise((resolve) => setTimeout(resolve, 100));
                }
                return caches.keys();
            });
            assert.deepEqual(left, [`stairrun-${newVersion}`], 'the old build\'s cache goes once no page uses it');
        } finally {
            await phonePage.close();
            rmSync(work, { recursive: true, force: true });
        }
    });

    test('the render scale moves down under slow frames and back up under quick ones', async () => {
        // The frame times reach the scale through the page's hook, so the verdict is the same
        // on a fast machine and a loaded one; only the wait for enough frames differs.
        const phonePage = await openPhonePage({ dir: pageDir });
        try {
            const { page } = phonePage;
            await loadGame(page, phonePage.url('seed=5'));
            const scale = async () => (await gameState(page)).canvas.renderScale;
            const waitForScale = async (predicate, what) => {
                const start = Date.now();
                let last;
                while (Date.now() - start < 180000) {
                    last = await scale();
                    if (predicate(last)) return last;
                    await page.waitForTimeout(100);
                }
                throw new Error(`${what}: the render scale stayed at ${last} (frame ${(await gameState(page)).frame})`);
            };
            await page.evaluate(() => window.stairrun.setFrameRate(60));
            const start = await scale();
            const quick = { intervalMs: 1000 / 60, workMs: 2 };
            const slow = { intervalMs: 50, workMs: 45 };
            await page.evaluate((times) => window.stairrun.injectFrameTimes(times), quick);
            const high = await waitForScale((s) => s > start, 'frames on time with room to spare raise it');
            await page.evaluate((times) => window.stairrun.injectFrameTimes(times), slow);
            const low = await waitForScale((s) => s < high, 'frames missing their time lower it');
            await page.evaluate((times) => window.stairrun.injectFrameTimes(times), quick);
            await waitForScale((s) => s > low, 'on time again, it goes back up');
            await page.evaluate(() => window.stairrun.injectFrameTimes(null));
            assert.deepEqual(phonePage.pageErrors(), []);
        } finally {
            await phonePage.close();
        }
    });
});
