#!/usr/bin/env node
// How far the page and the native build agree: plays native recordings (the golden runs by
// default) on the page and prints, for each, whether the page's result line is the recorded
// one and, where not, which fields part and how far the runner ended from where it did.
// usage: node web/tests/replay-agreement.mjs <page-folder> [REPLAY...] [--json]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchPhone, loadGame, openPage } from './lib/browser.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const goldenDir = path.join(here, '..', '..', 'tests', 'golden');

function parseArguments(argv) {
    const options = { pageDir: null, replays: [], json: false };
    for (const arg of argv) {
        if (arg === '--json') options.json = true;
        else if (arg.startsWith('-')) throw new Error(`unknown option ${arg}`);
        else if (!options.pageDir) options.pageDir = arg;
        else options.replays.push(path.resolve(arg));
    }
    if (!options.pageDir) throw new Error('usage: replay-agreement.mjs <page-folder> [REPLAY...] [--json]');
    if (!options.replays.length) {
        options.replays = fs.readdirSync(goldenDir).filter((name) => name.endsWith('.replay')).sort()
            .map((name) => path.join(goldenDir, name));
    }
    return options;
}

// The fields a replay repeats (the game's own check leaves out the wall time, the bot's list of
// levels and the sounds, which only a headless run counts), less the runner, compared by distance.
function comparable(result) {
    const { wall_seconds: _wall, levels: _levels, sounds: _sounds, runner: _runner, ...rest } = result;
    return rest;
}

export function compareResults(page, native) {
    const a = comparable(page), b = comparable(native);
    const fields = [...new Set([...Object.keys(a), ...Object.keys(b)])].sort()
        .filter((key) => JSON.stringify(a[key]) !== JSON.stringify(b[key]));
    const dx = page.runner.x - native.runner.x, dy = page.runner.y - native.runner.y, dz = page.runner.z - native.runner.z;
    return {
        same: fields.length === 0 && dx === 0 && dy === 0 && dz === 0,
        differingFields: fields,
        runnerApartMetres: Math.sqrt(dx * dx + dy * dy + dz * dz),
        runnerDeadBoth: page.runner.dead === native.runner.dead,
    };
}

// Plays the replay `name`, served at serverUrl, on a page of the context; resolves to the page's
// replayResult() and its errors.
export async function playOnPage(browserContext, serverUrl, name) {
    const { page, log } = await openPage(browserContext);
    try {
        await loadGame(page, `${serverUrl}index.html?replay=${encodeURIComponent(name)}&replay-anyway`, 120000);
        await page.waitForFunction(() => window.stairrun.replayResult && window.stairrun.replayResult() !== null, null,
            { timeout: 300000, polling: 500 });
        const outcome = await page.evaluate(() => window.stairrun.replayResult());
        return { outcome, errors: log.filter((line) => line.startsWith('page error:')) };
    } finally {
        await page.close();
    }
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    // The page and the replays are served from one folder of links.
    const served = fs.mkdtempSync(path.join(os.tmpdir(), 'stairrun-agreement-'));
    const pageDir = path.resolve(options.pageDir);
    for (const name of fs.readdirSync(pageDir)) fs.symlinkSync(path.join(pageDir, name), path.join(served, name));
    for (const replay of options.replays) fs.copyFileSync(replay, path.join(served, path.basename(replay)));
    const server = await startStaticServer(served);
    const browser = await launchPhone();
    const rows = [];
    try {
        for (const replay of options.replays) {
            const name = path.basename(replay);
            const { outcome, errors } = await playOnPage(browser.context, server.url, name);
            const row = { replay: name, frames: outcome.frames, ...compareResults(outcome.result, outcome.recorded),
                page: { state: outcome.result.state, diamonds: outcome.result.diamonds, runner: outcome.result.runner, levels: outcome.result.levels },
                native: { state: outcome.recorded.state, diamonds: outcome.recorded.diamonds, runner: outcome.recorded.runner, levels: outcome.recorded.levels },
                errors };
            rows.push(row);
            if (!options.json) {
                console.log(`${name}: ${row.same ? 'the same result' : `differs in ${row.differingFields.join(', ') || 'the runner only'}`}; `
                    + `runner ${row.runnerApartMetres.toFixed(3)} m apart; page ${JSON.stringify(row.page)} native ${JSON.stringify(row.native)}`
                    + (errors.length ? `; ${errors.join('; ')}` : ''));
            }
        }
    } finally {
        await browser.close();
        await server.close();
        fs.rmSync(served, { recursive: true, force: true });
    }
    if (options.json) console.log(JSON.stringify(rows, null, 2));
    console.log(`${rows.filter((row) => row.same).length} of ${rows.length} native recordings end the same on the page`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    main().catch((error) => {
        console.error(`replay-agreement: ${error.message}`);
        process.exit(1);
    });
}
