#!/usr/bin/env node
// The web build's figures, measured in the same phone-like headless Chromium as the tests:
//   - the download: the page served by tools/serve-web (the precompressed copies, ETags), every
//     file the page loaded counted once, as it was sent (its .br or .gz copy, by the response's
//     Content-Encoding), beside its raw, .gz and .br sizes; the service worker's own
//     re-requests after the first frame (answered 304) are not the page's download;
//   - navigation to the first drawn frame and to the menu, from window.stairrun.timings;
//   - frame times during play: a finger held and weaving for a while, requestAnimationFrame
//     deltas sampled in the page, median and 95th percentile, the engine's own per-frame
//     simulation and render-submission times (window.stairrun.timings.frame) and the render
//     scale the adaptive resolution settled on; once as the machine runs and once with the
//     CPU throttled 4x (the DevTools protocol's Emulation.setCPUThrottlingRate, as a phone's
//     slower CPU);
//   - with --native BINARY, the simulation's cost per frame on the page against the native
//     build: the same seeded autoplay (?autoplay&seed=5 with frames of exactly 1/60 s and
//     drawing off, so the GPU process does not compete; --headless --autoplay --seed 5), the
//     same frames (FROM to TO), the page's from its running total of simulation time, the
//     native one from two runs (to TO and to FROM frames: the difference of their times leaves
//     the start out); --repeats runs of each, interleaved, and the median of each side;
//   - a screenshot of the menu.
// usage: node web/tests/measure.mjs <page-folder> [--screenshot FILE] [--play-seconds S]
//                                   [--device-scale R] [--throttle R] [--native BINARY]
//                                   [--repeats N] [--frames FROM-TO] [--json]
// --device-scale changes the phone's pixel ratio (3 by default): SwiftShader draws on the CPU,
// so comparing 3 with 1 tells how much of a frame is filling pixels.
import { execFileSync, spawn } from 'node:child_process';
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Finger, describePicture, canvasPicture, gameState, launchPhone, loadGame, openPage, phone, waitForState } from './lib/browser.mjs';

const serveWeb = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'serve-web');

function parseArguments(argv) {
    const options = { pageDir: null, screenshot: '/tmp/stairrun-web.png', playSeconds: 8, deviceScale: phone.deviceScaleFactor, throttle: 4, native: null,
        repeats: 5, frames: [120, 1020], json: false };
    for (let i = 0; i < argv.length; i++) {
        const arg = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
            return argv[++i];
        };
        if (arg === '--screenshot') options.screenshot = value();
        else if (arg === '--play-seconds') {
            options.playSeconds = Number(value());
            if (!(options.playSeconds > 0 && options.playSeconds <= 120)) throw new Error(`--play-seconds must be a number of seconds in (0, 120], not ${argv[i]}`);
        } else if (arg === '--device-scale') {
            options.deviceScale = Number(value());
            if (!(options.deviceScale >= 0.5 && options.deviceScale <= 4)) throw new Error(`--device-scale must be a ratio in [0.5, 4], not ${argv[i]}`);
        } else if (arg === '--throttle') {
            options.throttle = Number(value());
            if (!(options.throttle >= 1 && options.throttle <= 20)) throw new Error(`--throttle must be a CPU slow-down in [1, 20], not ${argv[i]}`);
        } else if (arg === '--native') options.native = value();
        else if (arg === '--repeats') {
            options.repeats = Number(value());
            if (!(Number.isInteger(options.repeats) && options.repeats >= 1 && options.repeats <= 50)) throw new Error(`--repeats must be 1 to 50, not ${argv[i]}`);
        } else if (arg === '--frames') {
            const match = /^(\d+)-(\d+)$/.exec(value());
            if (!match || Number(match[1]) >= Number(match[2])) throw new Error(`--frames must be FROM-TO with FROM < TO, not ${argv[i]}`);
            options.frames = [Number(match[1]), Number(match[2])];
        }
        else if (arg === '--json') options.json = true;
        else if (arg.startsWith('-')) throw new Error(`unknown option ${arg}`);
        else if (options.pageDir) throw new Error(`one page folder only (got ${options.pageDir} and ${arg})`);
        else options.pageDir = arg;
    }
    if (!options.pageDir) throw new Error('the page folder is missing');
    return options;
}

export function percentile(sorted, fraction) {
    if (!sorted.length) return NaN;
    const at = Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1));
    return sorted[at];
}

// tools/serve-web on a free port: resolves to { url, close() }.
function serve(pageDir) {
    const server = spawn(serveWeb, [pageDir, '--port', '0'], { env: { ...process.env, STAIRRUN_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
            if (match) resolve({ url: match[0], close: () => server.kill() });
        });
        server.on('exit', (code) => reject(new Error(`tools/serve-web exited with ${code}`)));
    });
}

// What the page's own requests brought, as the network saw them: each file once, with the
// coding it came in. (The service worker's requests are the worker's, not the page's.)
function watchDownload(cdp, serverUrl) {
    const sent = new Map();
    cdp.on('Network.responseReceived', ({ response }) => {
        if (!response.url.startsWith(serverUrl) || response.fromServiceWorker || response.status !== 200) return;
        const file = decodeURIComponent(new URL(response.url).pathname.slice(1)) || 'index.html';
        const headers = Object.fromEntries(Object.entries(response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        if (!sent.has(file)) sent.set(file, headers['content-encoding'] || 'identity');
    });
    return sent;
}

async function downloadFigures(pageDir, sent) {
    const files = [];
    const size = async (file) => (await fs.stat(path.join(pageDir, file))).size;
    for (const [file, coding] of sent) {
        const sizes = { raw: await size(file), gzip: await size(`${file}.gz`), brotli: await size(`${file}.br`) };
        files.push({ file, coding, ...sizes, sent: coding === 'br' ? sizes.brotli : coding === 'gzip' ? sizes.gzip : sizes.raw });
    }
    const total = files.reduce((sum, f) => ({ raw: sum.raw + f.raw, gzip: sum.gzip + f.gzip, brotli: sum.brotli + f.brotli, sent: sum.sent + f.sent }),
        { raw: 0, gzip: 0, brotli: 0, sent: 0 });
    return { files, total };
}

// Plays for `seconds` of running: a finger held and weaving left and right; a game over is
// reloaded with R and started again, so the time counted is time spent running. Every animation
// frame's interval is sampled in the page, with the state it ended in; only frames of play
// count.
async function playAndSampleFrames(page, finger, seconds) {
    await page.evaluate(() => {
        const record = { deltas: [], states: [] };
        window.__stairrunFrameRecord = record;
        let last = null;
        const step = (now) => {
            if (last !== null) {
                const state = window.stairrun.state();
                record.deltas.push(now - last);
                record.states.push(state.state);
                record.lowestScale = Math.min(record.lowestScale ?? Infinity, state.canvas.renderScale);
            }
            last = now;
            if (window.__stairrunFrameRecord === record) requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
    });
    const playingMs = () => page.evaluate(() => {
        const { deltas, states } = window.__stairrunFrameRecord;
        return deltas.reduce((sum, d, i) => sum + (states[i] === 'PLAYING' ? d : 0), 0);
    });
    let restarts = 0;
    for (let side = 1; await playingMs() < seconds * 1000; side = -side) {
        const state = await gameState(page);
        if (state.state !== 'PLAYING') {
            await finger.release();
            await page.keyboard.press('r');
            await waitForState(page, (s) => s.state === 'MENU', 20000);
            await finger.press(phone.width / 2, phone.height * 0.6);
            await waitForState(page, (s) => s.state === 'PLAYING');
            restarts++;
            continue;
        }
        await finger.drag(phone.width / 2 + side * phone.width / 4, finger.at.y, 600);
    }
    const record = await page.evaluate(() => {
        const seen = window.__stairrunFrameRecord;
        delete window.__stairrunFrameRecord;
        return seen;
    });
    return {
        deltas: record.deltas.filter((_, i) => record.states[i] === 'PLAYING'),
        states: [...new Set(record.states)],
        lowestScale: record.lowestScale,
        restarts,
    };
}

// Plays once and sums it up: rAF intervals, the engine's own times and the render scale.
async function measurePlay(page, cdp, finger, seconds, throttle) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    try {
        const play = await playAndSampleFrames(page, finger, seconds);
        const state = await gameState(page);
        const engine = await page.evaluate(() => window.stairrun.timings.frame);
        const sorted = [...play.deltas].sort((a, b) => a - b);
        return {
            cpuThrottle: throttle,
            seconds,
            count: play.deltas.length,
            medianMs: percentile(sorted, 0.5),
            p95Ms: percentile(sorted, 0.95),
            worstMs: sorted[sorted.length - 1],
            renderScaleReached: state.canvas.renderScale,
            renderScaleLowest: play.lowestScale,
            pixels: `${state.canvas.pixelWidth}x${state.canvas.pixelHeight}`,
            engine,
            statesSeen: play.states,
            restartsAfterGameOver: play.restarts,
            runnerAfter: state.runner,
        };
    } finally {
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// The native build's cost per frame over frames FROM to TO of the seeded autoplay, in ms.
function nativeMsPerFrame(nativeBinary, [from, to]) {
    const wall = (frames) => {
        const output = execFileSync(nativeBinary, ['--headless', '--autoplay', '--seed', '5', '--frames', String(frames)],
            { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
        const line = output.trim().split('\n').filter((l) => l.startsWith('result ')).pop();
        if (!line) throw new Error(`${nativeBinary} printed no result line`);
        return JSON.parse(line.slice('result '.length)).wall_seconds * 1000;
    };
    return (wall(to) - wall(from)) / (to - from);
}

// The page's cost per frame of simulation over the same frames, drawing off, in ms.
async function pageMsPerFrame(browserContext, serverUrl, [from, to]) {
    const page = await browserContext.newPage();
    try {
        await loadGame(page, `${serverUrl}index.html?seed=5&autoplay`, 120000);
        await page.evaluate(() => { window.stairrun.setFixedFrames(true); window.stairrun.setDrawing(false); });
        const totalAt = async (frame) => {
            await page.waitForFunction((f) => window.stairrun.timings.frame?.total.frames >= f, frame, { timeout: 600000, polling: 'raf' });
            return page.evaluate(() => window.stairrun.timings.frame.total);
        };
        const start = await totalAt(from);
        const end = await totalAt(to);
        return (end.simulationMs - start.simulationMs) / (end.frames - start.frames);
    } finally {
        await page.close();
    }
}

// Page and native runs taken in turn, so a change of the machine's load falls on both.
async function measureAutoplayRatio(browserContext, serverUrl, nativeBinary, frames, repeats) {
    const page = [], native = [];
    for (let i = 0; i < repeats; i++) {
        native.push(nativeMsPerFrame(nativeBinary, frames));
        page.push(await pageMsPerFrame(browserContext, serverUrl, frames));
    }
    const cpu = (/model name\s*:\s*(.*)/.exec(await fs.readFile('/proc/cpuinfo', 'utf8').catch(() => '')) || [])[1] || os.cpus()[0]?.model;
    return {
        frames, repeats, page, native,
        pageMedianMs: median(page), nativeMedianMs: median(native), ratio: median(page) / median(native),
        cpu: `${cpu}, ${os.cpus().length} logical CPUs, unpinned (load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')})`,
    };
}

function megabytes(bytes) {
    return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(2)} MB` : `${(bytes / 1e3).toFixed(1)} kB`;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const server = await serve(options.pageDir);
    const browser = await launchPhone({ deviceScaleFactor: options.deviceScale });
    try {
        const { page, cdp, log } = await openPage(browser.context);
        await cdp.send('Network.enable');
        const sent = watchDownload(cdp, server.url);
        await loadGame(page, `${server.url}index.html?seed=5`, 120000);
        await page.waitForFunction(() => window.stairrun.timings.navigationToMenuMs !== null, null, { timeout: 60000 });
        const timings = await page.evaluate(() => ({ ...window.stairrun.timings }));
        const menu = await gameState(page);
        // Let the menu settle (fades, the first frames' uploads) before the picture.
        await page.waitForTimeout(1000);
        const screenshot = await page.locator('#canvas').screenshot({ path: options.screenshot });
        const picture = await canvasPicture(page);
        const download = await downloadFigures(options.pageDir, sent);

        const finger = new Finger(cdp);
        await finger.press(phone.width / 2, phone.height * 0.6);
        await waitForState(page, (s) => s.state === 'PLAYING');
        const frames = await measurePlay(page, cdp, finger, options.playSeconds, 1);
        const throttled = await measurePlay(page, cdp, finger, options.playSeconds, options.throttle);
        await finger.release();
        const autoplay = options.native ? await measureAutoplayRatio(browser.context, server.url, options.native, options.frames, options.repeats) : null;
        const figures = {
            download,
            timings,
            menuState: menu.state,
            deviceScale: options.deviceScale,
            frames,
            throttled,
            autoplay,
            screenshot: { file: options.screenshot, bytes: screenshot.length, summary: describePicture(picture) },
            pageErrors: log,
        };
        if (options.json) {
            console.log(JSON.stringify(figures, null, 2));
            return;
        }
        console.log('download (every file the page loaded, once, as tools/serve-web sent it)');
        const row = (name, f) => `  ${name.padEnd(24)} ${megabytes(f.raw).padStart(10)} raw ${megabytes(f.gzip).padStart(10)} gzip `
            + `${megabytes(f.brotli).padStart(10)} brotli ${megabytes(f.sent).padStart(10)} sent${f.coding ? ` (${f.coding})` : ''}`;
        for (const f of download.files) console.log(row(f.file, f));
        console.log(row('total', download.total));
        console.log(`navigation to first frame: ${timings.navigationToFirstFrameMs.toFixed(0)} ms`);
        console.log(`navigation to menu:        ${timings.navigationToMenuMs.toFixed(0)} ms (state ${menu.state})`);
        for (const run of [frames, throttled]) {
            const engine = run.engine ? `engine simulation median ${run.engine.simulation.median.toFixed(2)} / p95 ${run.engine.simulation.p95.toFixed(2)} ms, `
                + `render submission median ${run.engine.render.median.toFixed(2)} / p95 ${run.engine.render.p95.toFixed(2)} ms` : 'no engine timings';
            console.log(`frames at ${phone.width}x${phone.height} CSS pixels x${options.deviceScale}, CPU x${run.cpuThrottle}, over ${run.seconds} s of running `
                + `(${run.restartsAfterGameOver} restarts after a game over): ${run.count}, median ${run.medianMs.toFixed(1)} ms, 95th percentile ${run.p95Ms.toFixed(1)} ms, `
                + `worst ${run.worstMs.toFixed(1)} ms; render scale at the end ${run.renderScaleReached} (${run.pixels}), lowest ${run.renderScaleLowest}; ${engine}`);
        }
        if (autoplay) {
            const list = (values) => values.map((v) => v.toFixed(3)).join(' ');
            console.log(`seeded autoplay, frames ${autoplay.frames[0]} to ${autoplay.frames[1]}, simulation only, ${autoplay.repeats} runs each, interleaved: `
                + `page ${list(autoplay.page)} ms a frame (median ${autoplay.pageMedianMs.toFixed(3)}), native ${list(autoplay.native)} `
                + `(median ${autoplay.nativeMedianMs.toFixed(3)}): ratio ${autoplay.ratio.toFixed(2)}; CPU: ${autoplay.cpu}`);
        }
        console.log(`screenshot: ${options.screenshot} (${describePicture(picture)})`);
        if (log.length) console.log(`page errors:\n  ${log.join('\n  ')}`);
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((error) => {
    console.error(`measure: ${error.message}`);
    process.exit(1);
});
