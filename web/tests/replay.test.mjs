// Replays on the page: a run recorded with ?record is offered through window.stairrun.replay()
// and a download, and played back with ?replay=URL it ends as it did; a native recording plays
// on the page too (where the two may part: the page's navigation is the WebAssembly port); an
// error nothing caught leaves a crash report on the console and as downloads. The page folder
// comes from STAIRRUN_PAGE_DIR; the replays are served beside it from a folder of links.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchPhone, loadGame, openPage, waitForState } from './lib/browser.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const here = path.dirname(fileURLToPath(import.meta.url));
const goldenLevel = path.join(here, '..', '..', 'tests', 'golden', 'level1-win.replay');
const magic = 'stairrun-replay\n';

// What a replay repeats: all but the wall time and the bot's own list of levels.
function play(result) {
    const { wall_seconds: _wall, levels: _levels, ...rest } = result;
    return rest;
}

async function waitForReplayResult(page, timeoutMs) {
    await page.waitForFunction(() => window.stairrun.replayResult && window.stairrun.replayResult() !== null, null,
        { timeout: timeoutMs, polling: 500 });
    return page.evaluate(() => window.stairrun.replayResult());
}

describe('replays on the page', () => {
    let served;
    let server;
    let browser;

    before(async () => {
        assert.ok(pageDir, 'STAIRRUN_PAGE_DIR must name the page folder');
        served = fs.mkdtempSync(path.join(os.tmpdir(), 'stairrun-replay-page-'));
        for (const name of fs.readdirSync(pageDir)) fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
        server = await startStaticServer(served);
        browser = await launchPhone({ acceptDownloads: true });
    });

    after(async () => {
        await browser?.close();
        await server?.close();
        if (served) fs.rmSync(served, { recursive: true, force: true });
    });

    test('a run recorded with ?record is offered and replays on the page to the same result', async () => {
        const { page, log } = await openPage(browser.context);
        await loadGame(page, `${server.url}index.html?seed=5&autoplay&record`);
        await waitForState(page, '(s) => s.frame >= 150', 60000);
        const [download, bytes] = await Promise.all([
            page.waitForEvent('download'),
            page.evaluate(() => Array.from(window.stairrun.replay())),
        ]);
        assert.equal(download.suggestedFilename(), 'stairrun.replay');
        const recorded = Buffer.from(bytes);
        assert.equal(recorded.subarray(0, magic.length).toString(), magic);
        assert.ok(recorded.length < 40 * 1024, `${recorded.length} bytes`);
        fs.writeFileSync(path.join(served, 'recorded.replay'), recorded);

        await loadGame(page, `${server.url}index.html?replay=recorded.replay`);
        const outcome = await waitForReplayResult(page, 120000);
        assert.equal(outcome.matches, true, `differences: ${JSON.stringify(outcome.differences)}`);
        assert.deepEqual(play(outcome.result), play(outcome.recorded));
        assert.deepEqual(log.filter((line) => line.startsWith('page error:')), []);
        await page.close();
    });

    test('a native recording of a whole level plays out on the page', async () => {
        const { page } = await openPage(browser.context);
        fs.copyFileSync(goldenLevel, path.join(served, 'native.replay'));
        await loadGame(page, `${server.url}index.html?replay=native.replay&replay-anyway`);
        const outcome = await waitForReplayResult(page, 240000);
        // The navigation backends differ, so the page may end elsewhere: the figures go to the log.
        console.log(`a native level-1 win played on the page: ${outcome.matches ? 'the same result' : 'differs'}\n` +
            `  page:   ${JSON.stringify(play(outcome.result))}\n  native: ${JSON.stringify(play(outcome.recorded))}`);
        assert.ok(outcome.frames > 600, `a whole level: ${outcome.frames} frames`);
        assert.equal(outcome.result.frames, outcome.frames);
        assert.equal(outcome.recorded.frames, outcome.frames);
        await page.close();
    });

    test('an error nothing caught leaves a crash report on the console and as downloads', async () => {
        const { page } = await openPage(browser.context);
        // The tests' hidden trigger: no address or option a player could give.
        await page.addInitScript(() => { globalThis.stairrunTestFail = '90:throw'; });
        const reports = [];
        page.on('console', (message) => {
            if (message.text().startsWith('stairrun crash report')) reports.push(message.text());
        });
        const downloads = [];
        page.on('download', (download) => downloads.push(download));
        await page.goto(`${server.url}index.html?seed=5&autoplay`, { waitUntil: 'load' });
        await page.waitForFunction(() => document.getElementById('notice').textContent.includes('failure on purpose'), null,
            { timeout: 60000 });
        await page.waitForTimeout(500);
        assert.equal(reports.length, 1, 'one report on the console');
        assert.match(reports[0], /game version \S+/);
        assert.match(reports[0], /failure .*failure on purpose at frame 90/);
        assert.match(reports[0], /frames recorded 91/);
        const names = downloads.map((d) => d.suggestedFilename()).sort();
        assert.equal(names.length, 2, `downloads: ${names}`);
        assert.match(names[0], /^crash-.*\.replay$/);
        assert.match(names[1], /^crash-.*\.txt$/);
        const replay = fs.readFileSync(await downloads.find((d) => d.suggestedFilename().endsWith('.replay')).path());
        assert.equal(replay.subarray(0, magic.length).toString(), magic);

        // The report's replay plays back on the page up to the failure.
        fs.writeFileSync(path.join(served, 'crash.replay'), replay);
        await page.addInitScript(() => { delete globalThis.stairrunTestFail; });
        await loadGame(page, `${server.url}index.html?replay=crash.replay`);
        const outcome = await waitForReplayResult(page, 60000);
        assert.equal(outcome.frames, 91);
        assert.equal(outcome.matches, null, 'a crashed run has no result to compare with');
        await page.close();
    });
});
