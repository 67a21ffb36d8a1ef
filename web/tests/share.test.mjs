// Sharing a run from the page: once a level has ended, "Share this run" (the page's own HTML,
// over the game's panel) hands a link to the Web Share API, or copies it where there is none;
// the link carries the run's replay, compressed, in its fragment, and opening it plays the run
// back to the same end. A link whose run was recorded by another game version is refused with
// a message on the page. A folder that is not a finished page (the stand-in fixture) skips these.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deflateRawSync, inflateRawSync } from 'node:zlib';

import { loadGame, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const skip = Boolean(pageDir) && existsSync(path.join(pageDir, 'sw.js')) ? false : `${pageDir} is not a finished page (no sw.js)`;
const runFragment = '#run=';
const magic = 'stairrun-replay\n';

const replayOfLink = (link) => inflateRawSync(Buffer.from(link.slice(link.indexOf(runFragment) + runFragment.length), 'base64url'));
const linkOfReplay = (base, replay) => `${base}${runFragment}${deflateRawSync(replay).toString('base64url')}`;

// The replay with another game version in its header: after the magic and the format's varint
// comes the version as a varint length and its bytes; its first letter is changed.
function fromAnotherVersion(replay) {
    const copy = Buffer.from(replay);
    const at = magic.length + 1;
    assert.ok(copy[at] > 0 && copy[at] < 128, 'a short version text');
    copy[at + 1] = copy[at + 1] === 0x7a ? 0x79 : 0x7a;  // 'z', or 'y' for a 'z'
    return copy;
}

async function waitForReplayResult(page, timeoutMs) {
    await page.waitForFunction(() => window.stairrun.replayResult && window.stairrun.replayResult() !== null, null,
        { timeout: timeoutMs, polling: 500 });
    return page.evaluate(() => window.stairrun.replayResult());
}

describe('sharing a run', { skip }, () => {
    let phonePage;
    let page;

    before(async () => {
        phonePage = await openPhonePage();
        ({ page } = phonePage);
        // Headless Chromium on Linux has no Web Share: the page's call lands here instead.
        await page.addInitScript(() => {
            navigator.share = async (data) => { window.__sharedRun = data; };
        });
    });

    after(() => phonePage?.close());

    const shareShown = () => page.evaluate(() => !document.getElementById('share').hidden);

    test('after a level, "Share this run" shares a link under 8 KB that plays the run back', async () => {
        await loadGame(page, phonePage.url('seed=9&level=1&autoplay'));
        assert.equal(await shareShown(), false, 'nothing to share before a level has ended');
        await waitForState(page, (s) => s.state === 'COMPLETE' || s.state === 'GAMEOVER', 180000);
        await page.waitForFunction(() => !document.getElementById('share').hidden, null, { timeout: 5000 });
        assert.equal(await page.locator('#share-button').textContent(), 'Share this run');
        await page.locator('#share-button').click();
        const shared = await page.waitForFunction(() => window.__sharedRun, null, { timeout: 10000 }).then((h) => h.jsonValue());
        const link = shared.url;
        console.log(`a shared level-1 run: ${link.length} characters of link, ${replayOfLink(link).length} bytes of replay`);
        assert.ok(link.startsWith(`${phonePage.server.url}index.html${runFragment}`), link.slice(0, 80));
        assert.ok(link.length < 8 * 1024, `the link is ${link.length} characters`);
        assert.equal(replayOfLink(link).subarray(0, magic.length).toString(), magic);

        await page.goto('about:blank');
        await loadGame(page, link);
        assert.equal(await shareShown(), false);
        const outcome = await waitForReplayResult(page, 240000);
        assert.equal(outcome.matches, true, `differences: ${JSON.stringify(outcome.differences)}`);
        assert.ok(['COMPLETE', 'GAMEOVER'].includes(outcome.result.state), outcome.result.state);
        assert.deepEqual(phonePage.pageErrors(), []);
        // Kept for the next test.
        phonePage.sharedLink = link;
    });

    test('a shared run of another game version is refused with a message on the page', async () => {
        assert.ok(phonePage.sharedLink, 'the previous test made a link');
        const replay = fromAnotherVersion(replayOfLink(phonePage.sharedLink));
        await page.goto('about:blank');
        await page.goto(linkOfReplay(`${phonePage.server.url}index.html`, replay), { waitUntil: 'load' });
        const notice = page.locator('#notice');
        await notice.waitFor({ state: 'visible', timeout: 60000 });
        const message = await notice.textContent();
        assert.match(message, /^This run is not played here: it was recorded by game version z?\S+, this is \S+\.$/, message);
        assert.equal(await page.evaluate(() => window.stairrun.state()), null, 'the game did not start');
    });

    test('a damaged link says so', async () => {
        await page.goto('about:blank');
        await page.goto(`${phonePage.server.url}index.html${runFragment}not-a-run`, { waitUntil: 'load' });
        const notice = page.locator('#notice');
        await notice.waitFor({ state: 'visible', timeout: 60000 });
        assert.match(await notice.textContent(), /shared run's link is damaged/);
    });
});
