// The set-up the browser test files share: a page folder served on 127.0.0.1, a phone-like
// Chromium of its own and one page of it with its console collected, and, when done, the
// page's errors on the log and everything shut. The folder is STAIRRUN_PAGE_DIR (web/tests/run
// sets it) unless given; STAIRRUN_PAGE_QUERY adds to every address (the stand-in page's faults).
import assert from 'node:assert/strict';

import { launchPhone, openPage } from './browser.mjs';
import { startStaticServer } from './static-server.mjs';

// Every test page fixes the random seed, so the course is the same on every run.
export const defaultQuery = ['seed=5', process.env.STAIRRUN_PAGE_QUERY].filter(Boolean).join('&');

// options: dir (the folder to serve), launch (more of launchPhone's options).
// Resolves to { server, browser, page, cdp, log, url(query), pageErrors(), close() }.
export async function openPhonePage({ dir = process.env.STAIRRUN_PAGE_DIR, launch = {} } = {}) {
    assert.ok(dir, 'STAIRRUN_PAGE_DIR must name the page folder');
    const server = await startStaticServer(dir);
    let browser;
    try {
        browser = await launchPhone(launch);
        const { page, cdp, log } = await openPage(browser.context);
        return {
            server,
            browser,
            page,
            cdp,
            log,
            // The game's address with `query` (the seed and STAIRRUN_PAGE_QUERY by default).
            url: (query = defaultQuery) => `${server.url}index.html${query ? `?${query}` : ''}`,
            pageErrors: () => log.filter((line) => line.startsWith('page error:')),
            close: async () => {
                if (log.length) console.log(`the page's errors (last 20):\n  ${log.slice(-20).join('\n  ')}`);
                await browser.close();
                await server.close();
            },
        };
    } catch (error) {
        await browser?.close();
        await server.close();
        throw error;
    }
}
