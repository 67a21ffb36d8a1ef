// Smooth edges on the page: the phone's canvas (390x844 CSS pixels at 3x, where the browser
// is not asked to multisample and the renderer's post-process pass smooths the picture) while
// the runner runs. Of the canvas pixels on a strong edge (their 3x3 neighbourhood spans at
// least 80 of 255 in luma), at least a quarter are mixed (their own luma 20 % to 80 % of the
// way across); the same measure as the native one (src/platform/render/edge_measure.h). The
// render scale is pinned at 1, so the picture's pixels are the canvas's own, not a
// compositor's resampling of them. Needs the game's page (the stand-in fixture draws no scene).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Finger, gameState, launchPhone, loadGame, openPage, phone, waitForState } from './lib/browser.mjs';
import { decodePng } from './lib/png.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const finished = Boolean(pageDir) && existsSync(path.join(pageDir, 'sw.js'));
const skip = finished ? false : `${pageDir} is not the game's page (no sw.js)`;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Of the pixels on a strong edge, how many are mixed.
function measureEdges({ width, height, rgba }) {
    const luma = new Float32Array(width * height);
    for (let i = 0; i < width * height; i++) luma[i] = 0.2126 * rgba[i * 4] + 0.7152 * rgba[i * 4 + 1] + 0.0722 * rgba[i * 4 + 2];
    let strong = 0;
    let mixed = 0;
    for (let y = 1; y < height - 1; y++) {
        for (let x = 1; x < width - 1; x++) {
            let low = 255;
            let high = 0;
            for (let dy = -1; dy <= 1; dy++) {
                for (let dx = -1; dx <= 1; dx++) {
                    const l = luma[(y + dy) * width + x + dx];
                    low = Math.min(low, l);
                    high = Math.max(high, l);
                }
            }
            if (high - low < 80) continue;
            strong++;
            const across = (luma[y * width + x] - low) / (high - low);
            if (across >= 0.2 && across <= 0.8) mixed++;
        }
    }
    return { strong, mixed, fraction: strong ? mixed / strong : 0 };
}

describe('smooth edges on the page', { skip }, () => {
    let server;
    let browser;
    let page;
    let cdp;
    let log;

    before(async () => {
        server = await startStaticServer(pageDir);
        browser = await launchPhone();
        ({ page, cdp, log } = await openPage(browser.context));
    });

    after(async () => {
        if (log?.length) console.log(`the page's errors (last 20):\n  ${log.slice(-20).join('\n  ')}`);
        await browser?.close();
        await server?.close();
    });

    test('a quarter of the running course\'s strong-edge pixels are mixed', async () => {
        await loadGame(page, `${server.url}index.html?seed=5`);
        await page.evaluate(() => window.stairrun.pinRenderScale(1));
        const finger = new Finger(cdp);
        let picture;
        try {
            await finger.press(phone.width / 2, phone.height * 0.6);
            await waitForState(page, (s) => s.state === 'PLAYING');
            // Into the course, short of the first obstacle (some 40 units in).
            await pause(1200);
            const state = await gameState(page);
            assert.equal(state.state, 'PLAYING', `still running when the picture is taken: ${JSON.stringify(state)}`);
            assert.equal(state.canvas.pixelWidth, phone.width, 'the canvas has one pixel a CSS pixel');
            picture = decodePng(await page.locator('#canvas').screenshot({ scale: 'css' }));
        } finally {
            await finger.release();
        }
        const edges = measureEdges(picture);
        const share = `${edges.mixed} of ${edges.strong} strong-edge pixels mixed (${(edges.fraction * 100).toFixed(1)} %)`;
        console.log(`edges on the page: ${share}`);
        assert.ok(edges.strong > 1000, `the picture has edges to measure: ${edges.strong}`);
        assert.ok(edges.fraction >= 0.25, `${share}: fewer than a quarter`);
    });
});
