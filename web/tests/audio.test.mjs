// The game's sound on the real page, as a phone's browser plays it: nothing before the first
// touch (a phone's browser refuses sound until a gesture; headless Chromium does not, so the
// game's own waiting is what is checked: a reload by the R key, which answers with a tap sound,
// plays nothing while no finger has touched the page), a running audio context with sounds
// scheduled after the first touch, and a suspended one while the page is hidden; with the
// sound switched off, the game runs and nothing sounds. The music streams through the same
// OpenAL: none before the first touch, queued after it, none more while hidden, none at all
// switched off. Read through the sound side's own read-only view, globalThis.stairrunAudio
// (state(): the audio context's state; plays(): the sounds handed to the browser's OpenAL;
// musicBlocks(): the blocks of music queued on it).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Finger, hidePage, loadGame, phone, sampleFrames, showPage, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';

const centre = { x: phone.width / 2, y: phone.height * 0.6 };
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function audio(page) {
    return page.evaluate(() => (globalThis.stairrunAudio
        ? {
            state: globalThis.stairrunAudio.state(),
            plays: globalThis.stairrunAudio.plays(),
            musicBlocks: globalThis.stairrunAudio.musicBlocks(),
        }
        : null));
}

async function waitForAudio(page, predicateSource, what, timeoutMs = 10000) {
    try {
        await page.waitForFunction(
            `globalThis.stairrunAudio && (${predicateSource})({ state: globalThis.stairrunAudio.state(), `
                + 'plays: globalThis.stairrunAudio.plays(), musicBlocks: globalThis.stairrunAudio.musicBlocks() })',
            null, { timeout: timeoutMs });
    } catch (error) {
        throw new Error(`${what}: never within ${timeoutMs} ms; last: ${JSON.stringify(await audio(page).catch(() => null))}`);
    }
    return audio(page);
}

describe('the game page sounds', () => {
    let phonePage;
    let page;
    let cdp;

    before(async () => {
        phonePage = await openPhonePage();
        ({ page, cdp } = phonePage);
        await loadGame(page, phonePage.url());
    });

    after(() => phonePage?.close());

    test('waits for the first tap, then plays; a hidden page is suspended and comes back', async () => {
        assert.ok(await audio(page), 'the page has an audio output');
        await page.keyboard.press('r');
        await sampleFrames(page, 10);
        await waitForState(page, (s) => s.state === 'MENU');
        assert.equal((await audio(page)).plays, 0, 'no sound is handed to the browser before the first touch');
        assert.equal((await audio(page)).musicBlocks, 0, 'and no music');

        const finger = new Finger(cdp);
        await finger.press(centre.x, centre.y);
        await waitForState(page, (s) => s.state === 'PLAYING');
        const playing = await waitForAudio(page, (a) => a.state === 'running' && a.plays >= 2,
            'after the tap the context runs and the tap and the first footsteps are scheduled');
        assert.ok(playing.plays >= 2);
        await waitForAudio(page, (a) => a.musicBlocks >= 6, 'the music is queued');

        await hidePage(page);
        await finger.cancel();
        await waitForAudio(page, (a) => a.state === 'suspended', 'hidden, the output is suspended');
        const hidden = await audio(page);
        await pause(400);
        assert.equal((await audio(page)).plays, hidden.plays, 'hidden, nothing more is played');
        assert.equal((await audio(page)).musicBlocks, hidden.musicBlocks, 'hidden, no more music is queued');

        await showPage(page);
        await waitForAudio(page, (a) => a.state === 'running', 'shown again, the output runs');
        await waitForAudio(page, `(a) => a.musicBlocks > ${hidden.musicBlocks}`, 'shown again, the music goes on');
        assert.deepEqual(phonePage.pageErrors(), []);
    });

    test('with the sound switched off the game starts and plays, and nothing sounds', async () => {
        await page.evaluate(() => localStorage.setItem('stairrun:prefs:Sound', 'i:0'));
        await loadGame(page, phonePage.url());
        const finger = new Finger(cdp);
        try {
            await finger.press(centre.x, centre.y);
            await waitForState(page, (s) => s.state === 'PLAYING');
            await sampleFrames(page, 20);
            assert.equal((await audio(page)).plays, 0, 'switched off, no sound is handed to the browser');
            assert.equal((await audio(page)).musicBlocks, 0, 'and no music');
        } finally {
            await finger.release();
            await page.evaluate(() => localStorage.removeItem('stairrun:prefs:Sound'));
        }
        assert.deepEqual(phonePage.pageErrors(), []);
    });
});
