#!/usr/bin/env node
// The web build's figures, measured in the same phone-like headless Chromium as the tests:
//   - the download: every file the page asked our server for, raw, gzipped (zlib's default
//     level, what a static server's on-the-fly compression gives) and brotli-compressed;
//   - navigation to the first drawn frame and to the menu, from window.stairrun.timings;
//   - frame times during play: a finger held and weaving for a while, requestAnimationFrame
//     deltas sampled in the page, median and 95th percentile, the engine's own per-frame
//     simulation and render-submission times (window.stairrun.timings.frame) and the render
//     scale the adaptive resolution settled on; once as the machine runs and once with the
//     CPU throttled 4x (the DevTools protocol's Emulation.setCPUThrottlingRate, as a phone's
//     slower CPU);
//   - with --native BINARY, the engine's simulation per frame on the page against the native
//     build: both play the same seeded autoplay (?autoplay&seed=5, --headless --autoplay
//     --seed 5, both with frames of 1/60 s of game time) for the same number of seconds, and the
//     ratio of their mean times per frame is reported (the native headless run's time per frame
//     is all simulation);
//   - a screenshot of the menu.
// usage: node web/tests/measure.mjs <page-folder> [--screenshot FILE] [--play-seconds S]
//                                   [--device-scale R] [--throttle R] [--native BINARY] [--json]
// --device-scale changes the phone's pixel ratio (3 by default): SwiftShader draws on the CPU,
// so comparing 3 with 1 tells how much of a frame is filling pixels.
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';

import { Finger, describePicture, canvasPicture, gameState, launchPhone, loadGame, openPage, phone, waitForState } from './lib/browser.mjs';
import { startStaticServer } from './lib/static-server.mjs';

function parseArguments(argv) {
    const options = { pageDir: null, screenshot: '/tmp/stairrun-web.png', playSeconds: 8, deviceScale: phone.deviceScaleFactor, throttle: 4, native: null, json: false };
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

async function downloadFigures(pageDir, served) {
    const files = [];
    for (const { path: relative, bytes } of served) {
        const body = await fs.readFile(path.join(pageDir, relative));
        files.push({ file: relative, raw: bytes, gzip: gzipSync(body).length, brotli: brotliCompressSync(body).length });
    }
    const total = files.reduce((sum, f) => ({ raw: sum.raw + f.raw, gzip: sum.gzip + f.gzip, brotli: sum.brotli + f.brotli }), { raw: 0, gzip: 0, brotli: 0 });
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

// The same seeded autoplay natively (headless, fixed 1/60 s frames) and on the page; the
// page's engine times are read every 2 s (the hook keeps the last 5 s) and averaged.
async function measureAutoplayRatio(browserContext, serverUrl, nativeBinary, seconds) {
    const { execFileSync } = await import('node:child_process');
    const output = execFileSync(nativeBinary, ['--headless', '--autoplay', '--seed', '5', '--seconds', String(seconds)], { encoding: 'utf8' });
    const resultLine = output.trim().split('\n').filter((line) => line.startsWith('result ')).pop();
    if (!resultLine) throw new Error(`${nativeBinary} printed no result line`);
    const native = JSON.parse(resultLine.slice('result '.length));
    const nativeMsPerFrame = (native.wall_seconds * 1000) / native.frames;

    const page = await browserContext.newPage();
    try {
        await loadGame(page, `${serverUrl}index.html?seed=5&autoplay`, 120000);
        // The native run's frames: each 1/60 s of game time, however long the page takes.
        await page.evaluate(() => window.stairrun.setFixedFrames(true));
        const means = [];
        const start = Date.now();
        while (Date.now() - start < seconds * 1000) {
            await page.waitForTimeout(2000);
            const frame = await page.evaluate(() => window.stairrun.timings.frame);
            if (frame) means.push(frame.simulation.mean);
        }
        const pageMsPerFrame = means.reduce((a, b) => a + b, 0) / means.length;
        return { seconds, nativeMsPerFrame, nativeFrames: native.frames, pageSimulationMsPerFrame: pageMsPerFrame, ratio: pageMsPerFrame / nativeMsPerFrame };
    } finally {
        await page.close();
    }
}

function megabytes(bytes) {
    return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(2)} MB` : `${(bytes / 1e3).toFixed(1)} kB`;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const server = await startStaticServer(options.pageDir);
    const browser = await launchPhone({ deviceScaleFactor: options.deviceScale });
    try {
        const { page, cdp, log } = await openPage(browser.context);
        await loadGame(page, `${server.url}index.html?seed=5`, 120000);
        await page.waitForFunction(() => window.stairrun.timings.navigationToMenuMs !== null, null, { timeout: 60000 });
        const timings = await page.evaluate(() => ({ ...window.stairrun.timings }));
        const menu = await gameState(page);
        // Let the menu settle (fades, the first frames' uploads) before the picture.
        await page.waitForTimeout(1000);
        const screenshot = await page.locator('#canvas').screenshot({ path: options.screenshot });
        const picture = await canvasPicture(page);
        const download = await downloadFigures(options.pageDir, server.served);

        const finger = new Finger(cdp);
        await finger.press(phone.width / 2, phone.height * 0.6);
        await waitForState(page, (s) => s.state === 'PLAYING');
        const frames = await measurePlay(page, cdp, finger, options.playSeconds, 1);
        const throttled = await measurePlay(page, cdp, finger, options.playSeconds, options.throttle);
        await finger.release();
        const autoplay = options.native ? await measureAutoplayRatio(browser.context, server.url, options.native, Math.max(10, options.playSeconds)) : null;
        const figures = {
            download,
            timings,
            menuState: menu.state,
            deviceScale: options.deviceScale,
            frames,
            throttled,
            autoplay,
            missingFiles: server.missing,
            screenshot: { file: options.screenshot, bytes: screenshot.length, summary: describePicture(picture) },
            pageErrors: log,
        };
        if (options.json) {
            console.log(JSON.stringify(figures, null, 2));
            return;
        }
        console.log('download (every file the page loaded)');
        const row = (name, f) => `  ${name.padEnd(46)} ${megabytes(f.raw).padStart(10)} raw ${megabytes(f.gzip).padStart(10)} gzip ${megabytes(f.brotli).padStart(10)} brotli`;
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
            console.log(`seeded autoplay for ${autoplay.seconds} s: native ${autoplay.nativeMsPerFrame.toFixed(3)} ms a frame (${autoplay.nativeFrames} frames), `
                + `page simulation ${autoplay.pageSimulationMsPerFrame.toFixed(3)} ms a frame: ratio ${autoplay.ratio.toFixed(2)}`);
        }
        console.log(`screenshot: ${options.screenshot} (${describePicture(picture)})`);
        if (server.missing.length) console.log(`files the page asked for that are not there: ${server.missing.join(', ')}`);
        if (log.length) console.log(`page errors:\n  ${log.join('\n  ')}`);
    } finally {
        await browser.close();
        await server.close();
    }
}

main().catch((error) => {
    console.error(`measure: ${error.message}`);
    process.exit(1);
});
