// Replays on the page: a run recorded with ?record is offered through window.stairrun.replay()
// and a download, and played back with ?replay=URL it ends as it did, on the page and in the
// native game; every golden recording (native ones) ends on the page as it did natively, to the
// bit; an error nothing caught leaves a crash report on the console and as downloads. The page
// folder comes from STAIRRUN_PAGE_DIR; the replays are served beside it from a folder of links.
// The native game is STAIRRUN_NATIVE, else the gcc build's (./test builds it first).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { loadGame, openPage, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';
import { compareResults, playOnPage } from './replay-agreement.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const goldenDir = path.join(root, 'tests', 'golden');
const nativeGame = process.env.STAIRRUN_NATIVE || path.join(root, 'build', 'gcc', 'stairrun');
const magic = 'stairrun-replay\n';

// The native game's result line for a replay. Both builds stamp the commit they were built
// from, and the page's and the native build need not be of the same moment (one may be a
// commit behind, or dirty), so the version check is waived: the result is the verdict.
function replayNatively(file) {
    assert.ok(fs.existsSync(nativeGame), `the native game is not built at ${nativeGame} (cmake --build --preset gcc, or set STAIRRUN_NATIVE)`);
    let output;
    try {
        output = execFileSync(nativeGame, ['--headless', '--replay', file, '--replay-anyway'], {
            encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
        });
    } catch (error) {
        assert.fail(`the native replay of ${file} failed (status ${error.status}): ${error.stderr}`);
    }
    const line = output.trim().split('\n').pop();
    assert.match(line, /^result \{/);
    return JSON.parse(line.slice('result '.length));
}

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
    let phonePage;
    let server;
    let browser;

    before(async () => {
        assert.ok(pageDir, 'STAIRRUN_PAGE_DIR must name the page folder');
        served = fs.mkdtempSync(path.join(os.tmpdir(), 'stairrun-replay-page-'));
        for (const name of fs.readdirSync(pageDir)) fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
        phonePage = await openPhonePage({ dir: served, launch: { acceptDownloads: true } });
        ({ server, browser } = phonePage);
    });

    after(async () => {
        await phonePage?.close();
        if (served) fs.rmSync(served, { recursive: true, force: true });
    });

    test('a run recorded with ?record is offered and replays on the page and natively to the same result', async () => {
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

        const native = replayNatively(path.join(served, 'recorded.replay'));
        const agreement = compareResults(outcome.recorded, native);
        assert.ok(agreement.same, `the native game ends the page's run elsewhere: ${JSON.stringify(agreement)}\n`
            + `  page:   ${JSON.stringify(outcome.recorded)}\n  native: ${JSON.stringify(native)}`);
    });

    test('every golden recording ends on the page as it did natively, to the bit', async () => {
        const replays = fs.readdirSync(goldenDir).filter((name) => name.endsWith('.replay')).sort();
        assert.ok(replays.length >= 4, `the golden recordings: ${replays.join(', ')}`);
        for (const name of replays) fs.copyFileSync(path.join(goldenDir, name), path.join(served, name));
        const parted = [];
        for (const name of replays) {
            const { outcome, errors } = await playOnPage(browser.context, server.url, name);
            assert.deepEqual(errors, [], name);
            assert.ok(outcome.frames > 200 && outcome.result.frames === outcome.frames, `${name}: played out, ${outcome.frames} frames`);
            const agreement = compareResults(outcome.result, outcome.recorded);
            if (!agreement.same) {
                parted.push(`${name}: ${JSON.stringify(agreement)}\n  page:   ${JSON.stringify(outcome.result)}\n`
                    + `  native: ${JSON.stringify(outcome.recorded)}`);
            }
        }
        assert.deepEqual(parted, [], 'recordings that end elsewhere on the page');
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
