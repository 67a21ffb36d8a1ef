#!/usr/bin/env node
// The web build's figures, measured in the same phone-like headless Chromium as the tests:
//   - the download: every file the page asked our server for, raw and gzipped (zlib's default
//     level, what a static server's on-the-fly compression gives);
//   - navigation to the first drawn frame and to the menu, from window.stairrun.timings;
//   - frame times during play: a finger held and weaving for a while, requestAnimationFrame
//     deltas sampled in the page, median and 95th percentile;
//   - a screenshot of the menu.
// usage: node web/tests/measure.mjs <page-folder> [--screenshot FILE] [--play-seconds S]
//                                   [--device-scale R] [--json]
// --device-scale changes the phone's pixel ratio (3 by default): SwiftShader draws on the CPU,
// so comparing 3 with 1 tells how much of a frame is filling pixels.
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { Finger, describePicture, canvasPicture, gameState, launchPhone, loadGame, openPage, phone, waitForState } from './lib/browser.mjs';
import { startStaticServer } from './lib/static-server.mjs';

function parseArguments(argv) {
    const options = { pageDir: null, screenshot: '/tmp/stairrun-web.png', playSeconds: 8, deviceScale: phone.deviceScaleFactor, json: false };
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
        } else if (arg === '--json') options.json = true;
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
        files.push({ file: relative, raw: bytes, gzip: gzipSync(body).length });
    }
    const total = files.reduce((sum, f) => ({ raw: sum.raw + f.raw, gzip: sum.gzip + f.gzip }), { raw: 0, gzip: 0 });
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
                record.deltas.push(now - last);
                record.states.push(window.stairrun.state().state);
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
        restarts,
    };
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
        const play = await playAndSampleFrames(page, finger, options.playSeconds);
        await finger.release();
        const after = await gameState(page);
        const sorted = [...play.deltas].sort((a, b) => a - b);
        const figures = {
            download,
            timings,
            menuState: menu.state,
            frames: {
                deviceScale: options.deviceScale,
                seconds: options.playSeconds,
                count: play.deltas.length,
                medianMs: percentile(sorted, 0.5),
                p95Ms: percentile(sorted, 0.95),
                worstMs: sorted[sorted.length - 1],
                statesSeen: play.states,
                restartsAfterGameOver: play.restarts,
                runnerAfter: after.runner,
            },
            missingFiles: server.missing,
            screenshot: { file: options.screenshot, bytes: screenshot.length, summary: describePicture(picture) },
            pageErrors: log,
        };
        if (options.json) {
            console.log(JSON.stringify(figures, null, 2));
            return;
        }
        console.log('download (every file the page loaded)');
        for (const f of download.files) console.log(`  ${f.file.padEnd(46)} ${megabytes(f.raw).padStart(10)} raw ${megabytes(f.gzip).padStart(10)} gzip`);
        console.log(`  ${'total'.padEnd(46)} ${megabytes(download.total.raw).padStart(10)} raw ${megabytes(download.total.gzip).padStart(10)} gzip`);
        console.log(`navigation to first frame: ${timings.navigationToFirstFrameMs.toFixed(0)} ms`);
        console.log(`navigation to menu:        ${timings.navigationToMenuMs.toFixed(0)} ms (state ${menu.state})`);
        console.log(`frames at ${phone.width}x${phone.height} CSS pixels x${options.deviceScale}, over ${options.playSeconds} s of running (${play.restarts} restarts after a game over): ${play.deltas.length}, median ${figures.frames.medianMs.toFixed(1)} ms, `
            + `95th percentile ${figures.frames.p95Ms.toFixed(1)} ms, worst ${figures.frames.worstMs.toFixed(1)} ms; states seen ${play.states.join(', ')}`);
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
