// The game's page in a phone-like headless Chromium: it loads and draws its menu, a touch
// starts and steers the runner without scrolling or zooming the page, a hidden page pauses and
// comes back without a jump, the save survives a reload, R reloads the scene, and a lost GL
// context is reported and recovered. The page folder comes from STAIRRUN_PAGE_DIR (web/tests/run
// sets it); everything is driven through the page's read-only hook, window.stairrun. The page
// address fixes the random seed, so the course is the same every run: running straight ahead,
// the runner meets his first obstacle some 40 units in, so no test keeps him running longer
// than that. STAIRRUN_PAGE_QUERY adds to the address (the stand-in page's faults).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
    Finger, canvasPicture, describePicture, gameState, hidePage, holdFrames, loadGame,
    looksRendered, phone, sampleFrames, showPage, waitForHook, waitForState,
} from './lib/browser.mjs';
import { decodePng, meanDifference } from './lib/png.mjs';
import { openPhonePage } from './lib/phone-page.mjs';

const centre = { x: phone.width / 2, y: phone.height * 0.6 };
const prefsPrefix = 'stairrun:prefs:';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the game page on a phone', () => {
    let phonePage;
    let server;
    let page;
    let cdp;
    let url;

    before(async () => {
        phonePage = await openPhonePage();
        ({ server, page, cdp } = phonePage);
        url = phonePage.url();
    });

    after(() => phonePage?.close());

    // Starts a fresh game with a finger held on the screen; the caller releases it.
    async function startPlaying() {
        await loadGame(page, url);
        const finger = new Finger(cdp);
        await finger.press(centre.x, centre.y);
        await waitForState(page, (s) => s.state === 'PLAYING');
        return finger;
    }

    const pageErrors = () => phonePage.pageErrors();

    test('loads, fills the phone screen and draws the menu', async () => {
        await loadGame(page, url);
        const state = await gameState(page);
        assert.equal(state.state, 'MENU');
        assert.equal(state.contextLost, false);
        const { renderScale } = state.canvas;
        assert.ok(renderScale > 0 && renderScale <= Math.min(2, phone.deviceScaleFactor), `the render scale is capped at 2: ${renderScale}`);
        assert.deepEqual(state.canvas, {
            cssWidth: phone.width,
            cssHeight: phone.height,
            pixelWidth: Math.round(phone.width * renderScale),
            pixelHeight: Math.round(phone.height * renderScale),
            renderScale,
        }, 'the canvas fills the window at the render scale');
        const timings = await page.evaluate(() => window.stairrun.timings);
        for (const name of ['navigationToFirstFrameMs', 'navigationToMenuMs']) {
            assert.ok(Number.isFinite(timings[name]) && timings[name] > 0, `timings.${name} is a time: ${timings[name]}`);
        }
        // A few frames on: a frame that changes the render scale resizes the canvas, which shows
        // black until the next frame is drawn.
        await sampleFrames(page, 3);
        const picture = await canvasPicture(page);
        assert.ok(looksRendered(picture), `the menu is drawn: ${describePicture(picture)}`);
        assert.deepEqual(server.missing, [], 'every file the page asks for is there');
        assert.deepEqual(pageErrors(), []);
    });

    test('a touch press starts the game and the runner runs while the finger is held', async () => {
        await loadGame(page, url);
        const finger = new Finger(cdp);
        try {
            await finger.press(centre.x, centre.y);
            const started = await waitForState(page, (s) => s.state === 'PLAYING');
            // Frames, not wall time, so a slow machine gets as far: forty frames of play are at
            // least half a second of the game's time.
            const later = (await sampleFrames(page, 40)).pop().state;
            assert.equal(later.state, 'PLAYING');
            assert.ok(later.runner.z > started.runner.z + 0.5,
                `the runner moves forward while held: z ${started.runner.z} -> ${later.runner.z}`);
        } finally {
            await finger.release();
        }
    });

    test('a sideways drag steers the runner the way the finger goes', async () => {
        const third = phone.width / 3;
        for (const { name, dx } of [{ name: 'right', dx: third }, { name: 'left', dx: -third }]) {
            const finger = await startPlaying();
            try {
                const before = (await gameState(page)).runner.x;
                await finger.drag(finger.at.x + dx, finger.at.y, 500);
                const after = (await sampleFrames(page, 12)).pop().state;
                const moved = after.runner.x - before;
                assert.ok(Math.sign(moved) === Math.sign(dx) && Math.abs(moved) > 0.2,
                    `a drag ${name} moves the runner ${name}: x ${before} -> ${after.runner.x} (${after.state})`);
            } finally {
                await finger.release();
            }
        }
    });

    test('dragging and pinching on the game neither scroll nor zoom the page', async () => {
        const finger = await startPlaying();
        await page.evaluate(() => {
            const worst = { scrollX: 0, scrollY: 0, scrollTop: 0, scale: 1 };
            window.__stairrunViewportWatch = worst;
            const watch = () => {
                worst.scrollX = Math.max(worst.scrollX, Math.abs(window.scrollX));
                worst.scrollY = Math.max(worst.scrollY, Math.abs(window.scrollY));
                worst.scrollTop = Math.max(worst.scrollTop, Math.abs(document.scrollingElement.scrollTop));
                if (Math.abs(window.visualViewport.scale - 1) > Math.abs(worst.scale - 1)) worst.scale = window.visualViewport.scale;
                if (window.__stairrunViewportWatch === worst) requestAnimationFrame(watch);
            };
            requestAnimationFrame(watch);
        });
        try {
            await finger.drag(centre.x + phone.width / 3, centre.y, 500);
            await finger.drag(centre.x - phone.width / 3, centre.y, 500);
            // A long pull down and a push up: what scrolls a page or pulls it to refresh.
            await finger.drag(finger.at.x, phone.height - 20, 400);
            await finger.drag(finger.at.x, 20, 400);
        } finally {
            await finger.release();
        }
        // Two fingers spreading apart: what zooms a page.
        const points = (spread) => [
            { x: centre.x - spread, y: centre.y, id: 1 },
            { x: centre.x + spread, y: centre.y, id: 2 },
        ];
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(20) });
        for (let spread = 30; spread <= 150; spread += 10) {
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(spread) });
            await pause(16);
        }
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await pause(300);
        const worst = await page.evaluate(() => {
            const seen = window.__stairrunViewportWatch;
            delete window.__stairrunViewportWatch;
            return seen;
        });
        assert.deepEqual(worst, { scrollX: 0, scrollY: 0, scrollTop: 0, scale: 1 });
    });

    // Away long enough for any stall guard to catch, and away for less than a stall: a frame
    // clock that counted the time away shows in the second.
    for (const awayMs of [1500, 150]) {
        test(`a page hidden for ${awayMs} ms pauses the game and its return is not a jump`, async () => {
            const finger = await startPlaying();
            try {
                // How far the runner goes in one ordinary frame, to judge the first frame back by.
                const running = await sampleFrames(page, 6);
                const steps = running.slice(1).map((sample, i) => sample.state.runner.z - running[i].state.runner.z);
                const normalStep = Math.max(...steps);
                assert.ok(normalStep > 0, `the runner runs before the page is hidden: steps ${steps.join(', ')}`);

                // Going to the background takes the finger off the game, as a phone cancels its touches.
                await hidePage(page);
                await finger.cancel();
                const hidden = await sampleFrames(page, 6);
                const first = hidden[0].state;
                const last = hidden[hidden.length - 1].state;
                assert.equal(first.hidden, true, 'the hook reports the page hidden');
                assert.equal(first.timeScale, 0, 'hidden, the game is paused');
                assert.equal(last.runner.z, first.runner.z, 'hidden, the runner stands still');

                // A hidden tab gets no frames: the frame back sees the whole time away at once.
                // The player's finger is already down when it comes, so the runner runs in it.
                await holdFrames(page);
                await pause(awayMs);
                await finger.press(centre.x, centre.y);
                const back = await showPage(page);
                assert.equal(back.hidden, false);
                assert.ok(back.timeScale > 0, 'shown again, the game runs');
                const firstStep = back.runner.z - last.runner.z;
                assert.ok(firstStep <= normalStep * 1.5 + 1e-3,
                    `the first frame back moves the runner ${firstStep}, an ordinary frame at most ${normalStep}`);

                const resumed = (await sampleFrames(page, 4)).pop().state;
                assert.ok(resumed.state === 'PLAYING' && resumed.runner.z > back.runner.z,
                    `the runner runs again: z ${back.runner.z} -> ${resumed.runner.z} (${resumed.state})`);
            } finally {
                await finger.release();
            }
        });
    }

    test('a reload keeps the saved level and diamonds', async () => {
        const storedPrefs = () => page.evaluate((prefix) => Object.fromEntries(Object.keys(localStorage)
            .filter((key) => key.startsWith(prefix)).sort().map((key) => [key, localStorage.getItem(key)])), prefsPrefix);
        await loadGame(page, url);
        await page.evaluate((prefix) => {
            for (const key of Object.keys(localStorage)) if (key.startsWith(prefix)) localStorage.removeItem(key);
        }, prefsPrefix);
        await page.reload();
        await waitForHook(page);
        const fresh = await gameState(page);
        assert.deepEqual({ level: fresh.level, diamonds: fresh.diamonds }, { level: 1, diamonds: 0 }, 'a first visit starts at level 1 with no diamonds');
        const writtenByGame = await storedPrefs();
        assert.ok(Object.keys(writtenByGame).length > 0, 'a first visit saves something of its own (that it has been launched)');

        // A player who got to level 3 with 42 diamonds, in the store's own format.
        await page.evaluate((prefix) => {
            localStorage.setItem(`${prefix}Level`, 'i:3');
            localStorage.setItem(`${prefix}Diamond`, 'i:42');
        }, prefsPrefix);
        for (const visit of ['first reload', 'second reload']) {
            await page.reload();
            await waitForHook(page);
            const state = await gameState(page);
            assert.deepEqual({ level: state.level, diamonds: state.diamonds }, { level: 3, diamonds: 42 }, `after the ${visit}`);
            const stored = await storedPrefs();
            for (const [key, value] of Object.entries(writtenByGame)) {
                if (key === `${prefsPrefix}Level` || key === `${prefsPrefix}Diamond`) continue;
                assert.equal(stored[key], value, `what the game saved itself (${key}) is still there after the ${visit}`);
            }
        }
    });

    test('a tap on the menu\'s vibration button is saved at once and shown the same after a reload', async () => {
        // Canvas/PanelMenu/SettingsButton: 96 units square, 22 in from the top-left corner,
        // which on this phone is about 16 to 86 CSS pixels.
        const button = { x: 51, y: 50 };
        const around = { x: 10, y: 10, width: 84, height: 84 };
        const key = `${prefsPrefix}Vibration`;
        const saved = () => page.evaluate((k) => localStorage.getItem(k), key);
        const picture = async () => decodePng(await page.screenshot({ clip: around, scale: 'css' }));
        // Pictures compare only at one render scale: the adaptive one may differ between visits.
        // The menu fades in over 0.3 s after a load, so the picture waits for it to be whole
        // (a fast machine draws eight frames well inside the fade).
        const settle = async () => {
            await page.evaluate(() => window.stairrun.pinRenderScale(1));
            await pause(600);
            await sampleFrames(page, 8);
        };

        await loadGame(page, url);
        await settle();
        const before = { value: await saved(), picture: await picture() };
        const finger = new Finger(cdp);
        await finger.press(button.x, button.y);
        await pause(100);
        await finger.release();
        await settle();
        const tapped = { value: await saved(), picture: await picture(), state: (await gameState(page)).state };
        assert.equal(tapped.state, 'MENU', 'the button does not start the game');
        assert.ok(['i:0', 'i:1'].includes(tapped.value) && tapped.value !== before.value,
            `the tap flips the saved setting at once: ${before.value} -> ${tapped.value}`);
        assert.ok(meanDifference(before.picture, tapped.picture) > 1, 'the button shows the change');

        await page.reload();
        await waitForHook(page);
        await settle();
        assert.equal(await saved(), tapped.value, 'the reload keeps the setting');
        const reloaded = await picture();
        assert.ok(meanDifference(reloaded, tapped.picture) < 0.5 && meanDifference(reloaded, before.picture) > 1,
            'after the reload the button shows the saved setting');
    });

    test('the R key reloads a running game back to the menu', async () => {
        const finger = await startPlaying();
        try {
            await pause(300);
            await page.keyboard.press('r');
            await waitForState(page, (s) => s.state === 'MENU');
        } finally {
            await finger.release();
        }
        const settled = await sampleFrames(page, 10);
        assert.equal(settled[settled.length - 1].state.state, 'MENU', 'letting go of the old press does not start the new game');
    });

    test('a lost GL context is reported and the game draws again once it is restored', async () => {
        await loadGame(page, url);
        const textBefore = await page.evaluate(() => document.body.innerText.trim());
        const hasExtension = await page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
            window.__stairrunLoseContext = gl && gl.getExtension('WEBGL_lose_context');
            if (!window.__stairrunLoseContext) return false;
            window.__stairrunLoseContext.loseContext();
            return true;
        });
        assert.ok(hasExtension, 'the canvas has a WebGL context with WEBGL_lose_context');
        await waitForState(page, (s) => s.contextLost === true);
        const message = await page.evaluate(() => document.body.innerText.trim());
        assert.notEqual(message, textBefore, 'a message shows over the canvas while the context is lost');
        assert.ok(message.length > textBefore.length, `the message is visible text: ${JSON.stringify(message)}`);

        await page.evaluate(() => window.__stairrunLoseContext.restoreContext());
        const restored = await waitForState(page, (s) => s.contextLost === false);
        await sampleFrames(page, 10);
        const state = await gameState(page);
        assert.ok(state.frame > restored.frame, 'frames go on after the restore');
        const picture = await canvasPicture(page);
        assert.ok(looksRendered(picture), `the game draws again: ${describePicture(picture)}`);
        assert.equal(await page.evaluate(() => document.body.innerText.trim()), textBefore, 'the message is gone');
        assert.deepEqual(pageErrors(), []);
    });
});
