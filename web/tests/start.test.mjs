// The page's start in a performance trace: every step of the start (the game's performance
// measures "stairrun <step>") runs in a browser task of its own, so the page paints and takes
// input between them; the renderer's programs are handed to the driver in one task and the
// renderer is finished in a later animation frame, once the driver is done with them
// (KHR_parallel_shader_compile, polled); and the start's longest task is a small share of the
// whole. The tasks and their lengths go to the log against the 50 ms goal; a verdict on
// milliseconds would be one on the machine's speed, so the checks are on how the start is cut.
// WebGL runs on ANGLE's SwiftShader, as under web/lighthouse/run: without it, every frame's
// compositing waits on the software GPU's drawing and shows as long tasks no phone has.
// A folder that is not a finished page (the stand-in fixture) skips it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { loadGame, waitForState } from './lib/browser.mjs';
import { openPhonePage } from './lib/phone-page.mjs';
import { endTrace, mainThreadTasks, startTrace } from './lib/trace.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const skip = Boolean(pageDir) && existsSync(path.join(pageDir, 'sw.js')) ? false : `${pageDir} is not a finished page (no sw.js)`;
const steps = ['preparing', 'devices', 'engine', 'content files', 'content', 'context', 'first frame', "renderer's programs", 'renderer', 'first drawn frame'];

describe('the page\'s start', { skip }, () => {
    let phonePage;
    before(async () => { phonePage = await openPhonePage({ launch: { extraArgs: ['--use-angle=swiftshader'] } }); });
    after(() => phonePage?.close());

    test('runs its steps as tasks of their own, the programs compiled across frames', async () => {
        const { page, cdp } = phonePage;
        const parallel = await page.evaluate(() => Boolean(document.createElement('canvas').getContext('webgl2')?.getExtension('KHR_parallel_shader_compile')));
        await startTrace(cdp);
        await loadGame(page, phonePage.url());
        await waitForState(page, (s) => s.state === 'MENU' && s.frame > 30, 60000);
        const tasks = mainThreadTasks(await endTrace(cdp));
        const start = tasks.filter((t) => t.step);
        console.log(`the start's tasks, longest first (goal: none over 50 ms; KHR_parallel_shader_compile ${parallel ? 'on' : 'absent'}):\n  `
            + start.map((t) => `${t.ms.toFixed(1)} ms  ${t.step}: ${t.what}`).join('\n  ')
            + `\nthe longest others: ${tasks.filter((t) => !t.step).slice(0, 3).map((t) => `${t.ms.toFixed(1)} ms ${t.what}`).join('; ')}`);

        assert.deepEqual(start.map((t) => t.step).sort(), [...steps].sort(), 'every step of the start, each in a task of its own');
        const programs = start.find((t) => t.step === "renderer's programs");
        const renderer = start.find((t) => t.step === 'renderer');
        assert.ok(renderer.ts > programs.ts, 'the renderer is finished after its programs were handed over');
        if (parallel) assert.match(renderer.what, /FireAnimationFrame/, 'the renderer is finished in a frame that found its programs built');
        const total = start.reduce((sum, t) => sum + t.ms, 0);
        assert.ok(start[0].ms < total / 2, `the longest step, ${start[0].step} (${start[0].ms.toFixed(1)} ms), is under half of the start's ${total.toFixed(1)} ms`);
        assert.deepEqual(phonePage.pageErrors(), []);
    });
});
