// A completed level on the page saves the next level and the diamond total together. Local
// storage has no transaction, so the page writes them through one journal item first: here the
// browser's storage throws QuotaExceededError on one key of that save, each key in turn, from
// the moment the runner crosses the finish line. After a reload the two values are both what
// they were or both what the completion made, never the level without its diamonds, and the
// journal is gone. The page folder comes from STAIRRUN_PAGE_DIR (web/tests/run sets it).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { gameState, launchPhone, loadGame, openPage, waitForHook, waitForState } from './lib/browser.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const pageDir = process.env.STAIRRUN_PAGE_DIR;
const prefsPrefix = 'stairrun:prefs:';
// The bot plays level 1 of this seed to completion (the golden run level1-win).
const query = 'seed=9&autoplay&levels=1';

// Runs in the page before its scripts: setItem of the key named in sessionStorage throws, as a
// full quota makes it, once the test arms it.
function installThrowingStorage() {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
        if (this === window.localStorage && window.__throwOnKey && key === window.__throwOnKey) {
            throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
        }
        return setItem.call(this, key, value);
    };
}

describe('a completed level saved on the page', () => {
    let server;
    let browser;
    let page;
    let log;

    before(async () => {
        assert.ok(pageDir, 'STAIRRUN_PAGE_DIR must name the page folder');
        server = await startStaticServer(pageDir);
        browser = await launchPhone();
        await browser.context.addInitScript(installThrowingStorage);
        ({ page, log } = await openPage(browser.context));
    });

    after(async () => {
        if (log?.length) console.log(`the page's errors (last 20):\n  ${log.slice(-20).join('\n  ')}`);
        await browser?.close();
        await server?.close();
    });

    const stored = (key) => page.evaluate((k) => localStorage.getItem(k), key);

    for (const key of ['\\journal', 'Level', 'Diamond']) {
        test(`is saved whole when storage throws on ${key}`, async () => {
            // A player at level 1 with 3 diamonds (whose first visit is behind him).
            await loadGame(page, `${server.url}index.html?seed=9`);
            await page.evaluate((prefix) => {
                for (const k of Object.keys(localStorage)) if (k.startsWith(prefix)) localStorage.removeItem(k);
                localStorage.setItem(`${prefix}Level`, 'i:1');
                localStorage.setItem(`${prefix}Diamond`, 'i:3');
                localStorage.setItem(`${prefix}FirstLaunch`, 'i:0');
            }, prefsPrefix);

            await loadGame(page, `${server.url}index.html?${query}`);
            await waitForState(page, (s) => s.state === 'LEVELEND' || s.state === 'COMPLETE', 120000);
            // What is saved as the runner crosses the line: the level, and the diamonds with
            // every pick-up (each is saved as it lands on the counter).
            const before = await page.evaluate((k) => {
                window.__throwOnKey = k.throwOn;
                return { level: localStorage.getItem(k.level), diamonds: localStorage.getItem(k.diamonds) };
            }, { throwOn: prefsPrefix + key, level: `${prefsPrefix}Level`, diamonds: `${prefsPrefix}Diamond` });
            const completed = await waitForState(page, (s) => s.state === 'COMPLETE', 60000);

            await page.evaluate(() => { window.__throwOnKey = null; });
            await page.reload();
            await waitForHook(page);
            const after = await gameState(page);
            const kept = { level: after.level, diamonds: after.diamonds };
            const was = { level: Number(before.level.slice(2)), diamonds: Number(before.diamonds.slice(2)) };
            const completion = { level: was.level + 1, diamonds: completed.diamonds };
            assert.ok(completion.diamonds > was.diamonds, `the completion adds diamonds: ${JSON.stringify(completed)}`);
            const same = (a, b) => a.level === b.level && a.diamonds === b.diamonds;
            assert.ok(same(kept, was) || same(kept, completion),
                `both as they were ${JSON.stringify(was)} or both as completed ${JSON.stringify(completion)}, not ${JSON.stringify(kept)}`);
            assert.equal(await stored(`${prefsPrefix}\\journal`), null, 'no journal is left behind');
        });
    }
});
