// Starts Debian's Chromium headless as a phone (390x844 CSS pixels at 3x, touch, mobile
// viewport) with a fresh profile folder of its own, and offers the few driving helpers the
// browser tests share: touches through the DevTools protocol, the hook's state, the canvas's
// pixels.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { colourSummary, decodePng, gridSamplesOffColour } from './png.mjs';

export const phone = { width: 390, height: 844, deviceScaleFactor: 3 };

// The browser to drive: STAIRRUN_CHROMIUM when set (it must be an executable), else
// `chromium` on PATH. Returns null when there is none, with the reason.
export function findChromium(env = process.env) {
    if (env.STAIRRUN_CHROMIUM) {
        try {
            accessSync(env.STAIRRUN_CHROMIUM, constants.X_OK);
            return { path: env.STAIRRUN_CHROMIUM };
        } catch {
            return { path: null, why: `STAIRRUN_CHROMIUM=${env.STAIRRUN_CHROMIUM} is not an executable file` };
        }
    }
    try {
        const found = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
        if (found) return { path: found };
    } catch {
        // not on PATH: said below
    }
    return { path: null, why: 'chromium is not on PATH (apt-get install chromium, or set STAIRRUN_CHROMIUM)' };
}

export function chromiumArgs(extra = []) {
    const args = [...extra,
        // WebGL2 without a GPU: SwiftShader, which Chromium only uses headless when told to.
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
    ];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return args;
}

// A phone-like browser with its own profile folder; close() shuts it and removes the folder.
// extraOptions are playwright's, but for extraArgs: more of Chromium's flags.
export async function launchPhone({ extraArgs = [], ...extraOptions } = {}) {
    const found = findChromium();
    if (!found.path) throw new Error(found.why);
    const profile = mkdtempSync(path.join(os.tmpdir(), 'stairrun-chromium-'));
    let context;
    try {
        context = await chromium.launchPersistentContext(profile, {
            executablePath: found.path,
            headless: true,
            args: chromiumArgs(extraArgs),
            viewport: { width: phone.width, height: phone.height },
            deviceScaleFactor: phone.deviceScaleFactor,
            hasTouch: true,
            isMobile: true,
            ...extraOptions,
        });
    } catch (error) {
        rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    return {
        context,
        profile,
        close: async () => {
            await context.close().catch(() => {});
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// A page of the context, with the console and page errors collected so a failure can show them.
export async function openPage(context) {
    const page = context.pages()[0] ?? await context.newPage();
    const log = [];
    page.on('console', (message) => {
        // The browser's own guess at a favicon is no fault of the page.
        if (message.type() === 'error' && !message.location().url?.endsWith('/favicon.ico')) log.push(`console.error: ${message.text()}`);
    });
    page.on('pageerror', (error) => log.push(`page error: ${error.message}`));
    const cdp = await context.newCDPSession(page);
    return { page, log, cdp };
}

// Loads the page and waits for the hook's first drawn frame.
export async function loadGame(page, url, timeoutMs = 60000) {
    await page.goto(url, { waitUntil: 'load' });
    await waitForHook(page, timeoutMs);
}

export async function waitForHook(page, timeoutMs = 60000) {
    await page.waitForFunction(() => window.stairrun && window.stairrun.ready, null, { timeout: timeoutMs });
    await page.evaluate((ms) => Promise.race([
        window.stairrun.ready,
        new Promise((_, reject) => setTimeout(() => reject(new Error(`stairrun.ready did not resolve in ${ms} ms`)), ms)),
    ]), timeoutMs);
}

export function gameState(page) {
    return page.evaluate(() => window.stairrun.state());
}

// Waits until the hook's state satisfies `predicate` (a function source run in the page on
// the state object); on timeout the error carries the last state seen.
export async function waitForState(page, predicateSource, timeoutMs = 10000) {
    try {
        await page.waitForFunction(`(${predicateSource})(window.stairrun.state())`, null, { timeout: timeoutMs, polling: 'raf' });
    } catch (error) {
        const last = await gameState(page).catch(() => 'unavailable');
        throw new Error(`state never satisfied ${predicateSource} within ${timeoutMs} ms; last state: ${JSON.stringify(last)}`);
    }
    return gameState(page);
}

// Runs `count` animation frames in the page and returns the hook's state after each.
export function sampleFrames(page, count) {
    return page.evaluate((n) => new Promise((resolve) => {
        const samples = [];
        const step = () => {
            samples.push({ now: performance.now(), state: window.stairrun.state() });
            if (samples.length >= n) resolve(samples);
            else requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
    }), count);
}

// One finger through the DevTools protocol, in CSS pixels: press, move, release, as a phone's
// touch screen reports them (playwright's touchscreen only taps).
export class Finger {
    constructor(cdp) {
        this.cdp = cdp;
        this.at = null;
    }

    point(x, y) {
        return [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    }

    async press(x, y) {
        this.at = { x, y };
        await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.point(x, y) });
    }

    async moveTo(x, y) {
        this.at = { x, y };
        await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: this.point(x, y) });
    }

    // Moves along a straight line over about durationMs of wall time, a step every ~16 ms; the
    // position follows the clock, so a slow page gets fewer, longer steps, not a longer drag.
    async drag(toX, toY, durationMs) {
        const from = this.at;
        const start = Date.now();
        for (let t = 0; t < 1;) {
            await new Promise((resolve) => setTimeout(resolve, 16));
            t = Math.min(1, (Date.now() - start) / durationMs);
            await this.moveTo(from.x + (toX - from.x) * t, from.y + (toY - from.y) * t);
        }
    }

    async release() {
        if (!this.at) return;
        this.at = null;
        await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }

    // What a phone does to a finger on the screen when the page goes to the background.
    async cancel() {
        this.at = null;
        await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    }
}

// The canvas as the compositor shows it, summarised: distinct colours, the dominant colour and
// how many of an 8x8 grid of samples differ from it.
export async function canvasPicture(page, options = {}) {
    const png = await page.locator('#canvas').screenshot({ scale: 'css', ...options });
    const image = decodePng(png);
    const summary = colourSummary(image);
    return { png, width: image.width, height: image.height, ...summary, gridOff: gridSamplesOffColour(image, summary.dominantColour) };
}

// A picture of a scene rather than a cleared canvas: several colours, a fair share of pixels
// away from the background and some of the sampled grid too (the menu's course is mostly
// one white, so the grid asks little).
export function looksRendered(picture) {
    return picture.distinctColours >= 8 && picture.gridOff >= 4 && picture.shareNotDominant >= 0.05;
}

export function describePicture(picture) {
    return `${picture.width}x${picture.height}, ${picture.distinctColours} colours, dominant rgb(${picture.dominantColour.join(',')}), `
        + `${(picture.shareNotDominant * 100).toFixed(1)}% of pixels and ${picture.gridOff}/64 grid samples off it`;
}

// Hiding the page. Headless Chromium driven by playwright keeps every page visible (playwright
// turns on focus emulation for its pages, and minimising the window or bringing another tab to
// the front leaves document.visibilityState at "visible"), so the page is hidden from inside:
// document.hidden and document.visibilityState are shadowed on the document and a
// visibilitychange event is dispatched, which is what the game's visibility callback reads.
// With `holdFrames`, animation frames are also held back as a hidden tab's are, so the frame
// after the return sees the whole time away as one long gap, as it would on a phone.
export function hidePage(page) {
    return page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
    });
}

export function holdFrames(page) {
    return page.evaluate(() => {
        const held = [];
        const original = window.requestAnimationFrame;
        window.__stairrunHeldFrames = { held, original };
        window.requestAnimationFrame = (callback) => {
            held.push(callback);
            return held.length;
        };
    });
}

// Shows the page again and runs the first frame after the return; resolves to the hook's state
// right after that frame (with the held frames, if any, run in it).
export function showPage(page) {
    return page.evaluate(() => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
        const holding = window.__stairrunHeldFrames;
        delete window.__stairrunHeldFrames;
        const requestFrame = holding ? holding.original : window.requestAnimationFrame;
        if (holding) window.requestAnimationFrame = holding.original;
        return new Promise((resolve) => {
            requestFrame.call(window, (now) => {
                for (const callback of holding ? holding.held : []) callback(now);
                resolve(window.stairrun.state());
            });
        });
    });
}
