// The menu's finger hint on the page stays where the layout puts it when the render scale
// changes (the canvas's pixels per CSS pixel): the figure it traces is centred on the same CSS
// point before and after. A folder that is not a finished page (the stand-in fixture) skips it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { loadGame, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const skip = Boolean(pageDir) && existsSync(path.join(pageDir, 'sw.js')) ? false : `${pageDir} is not a finished page (no sw.js)`;
const finger = 'Canvas/PanelMenu/Finger';

// The centre of the box the finger's centre sweeps over `frames` frames, in CSS pixels from
// the top-left: the middle of its figure of eight, whichever frame it is at.
function figureCentre(page, frames) {
    return page.evaluate(({ path: elementPath, count }) => new Promise((resolve, reject) => {
        const xs = [], ys = [];
        const step = () => {
            const layout = window.stairrun.uiLayout();
            const scale = window.stairrun.state().canvas.renderScale;
            const element = layout.elements.find((e) => e.path === elementPath);
            if (!element) {
                reject(new Error(`${elementPath} is not drawn: ${layout.elements.map((e) => e.path).join(', ')}`));
                return;
            }
            const [x, y, w, h] = element.rect;
            xs.push((x + w / 2) / scale);
            ys.push((layout.screen[1] - (y + h / 2)) / scale);
            if (xs.length < count) requestAnimationFrame(step);
            else resolve({ x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2 });
        };
        requestAnimationFrame(step);
    }), { path: finger, count: frames });
}

describe('the finger hint on the page', { skip }, () => {
    let phonePage;
    before(async () => { phonePage = await openPhonePage(); });
    after(() => phonePage?.close());

    test('stays in its place across render-scale changes', async () => {
        const { page } = phonePage;
        await loadGame(page, phonePage.url());
        await waitForState(page, (s) => s.state === 'MENU');
        const places = [];
        // A whole figure is 72 game frames; the page may skip a browser frame now and then.
        for (const scale of [1, 2, 0.5, 1]) {
            await page.evaluate((s) => window.stairrun.pinRenderScale(s), scale);
            await page.waitForFunction((s) => window.stairrun.state().canvas.renderScale === s, scale);
            places.push({ scale, ...await figureCentre(page, 100) });
        }
        await page.evaluate(() => window.stairrun.pinRenderScale(0));
        for (const place of places.slice(1)) {
            assert.ok(Math.abs(place.x - places[0].x) < 3 && Math.abs(place.y - places[0].y) < 3,
                `at render scale ${place.scale} the figure is centred at (${place.x.toFixed(1)}, ${place.y.toFixed(1)}) CSS px, `
                + `at ${places[0].scale} at (${places[0].x.toFixed(1)}, ${places[0].y.toFixed(1)})`);
        }
        assert.deepEqual(phonePage.pageErrors(), []);
    });
});
