// Our static server: what it maps a request to, the content types the browser insists on, and
// that nothing outside the page folder can be read through it.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { resolveInside, startStaticServer } from './lib/static-server.mjs';

describe('the static server', () => {
    let top;
    let root;
    let server;

    before(async () => {
        top = mkdtempSync(path.join(os.tmpdir(), 'stairrun-server-'));
        root = path.join(top, 'page');
        mkdirSync(path.join(root, 'sub'), { recursive: true });
        writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>page</title>');
        writeFileSync(path.join(root, 'stairrun.js'), 'var x = 1;');
        writeFileSync(path.join(root, 'stairrun.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
        writeFileSync(path.join(root, 'stairrun.data'), Buffer.alloc(3000, 7));
        writeFileSync(path.join(root, 'sub', 'module.js'), 'export {};');
        writeFileSync(path.join(root, 'sub', 'other wasm.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
        writeFileSync(path.join(top, 'secret.txt'), 'outside the page folder');
        server = await startStaticServer(root);
    });

    after(async () => {
        await server?.close();
        rmSync(top, { recursive: true, force: true });
    });

    test('serves each kind of file with the type the browser needs', async () => {
        const cases = [
            { request: '', type: 'text/html; charset=utf-8', bytes: 34 },
            { request: 'index.html', type: 'text/html; charset=utf-8', bytes: 34 },
            { request: 'stairrun.js', type: 'text/javascript; charset=utf-8', bytes: 10 },
            { request: 'stairrun.wasm', type: 'application/wasm', bytes: 8 },
            { request: 'stairrun.data', type: 'application/octet-stream', bytes: 3000 },
            { request: 'sub/module.js', type: 'text/javascript; charset=utf-8', bytes: 10 },
            { request: 'sub/other%20wasm.wasm', type: 'application/wasm', bytes: 4 },
            { request: 'stairrun.wasm?v=2', type: 'application/wasm', bytes: 8 },
        ];
        for (const { request, type, bytes } of cases) {
            const response = await fetch(server.url + request);
            assert.equal(response.status, 200, request);
            assert.equal(response.headers.get('content-type'), type, request);
            assert.equal((await response.arrayBuffer()).byteLength, bytes, request);
        }
    });

    test('answers 404 for what is not in the folder, and lists it', async () => {
        const before = server.missing.length;
        for (const request of ['nothing.js', 'sub/', 'sub/missing.wasm']) {
            const response = await fetch(server.url + request);
            assert.equal(response.status, 404, request);
            await response.arrayBuffer();
        }
        assert.deepEqual(server.missing.slice(before), ['/nothing.js', '/sub/', '/sub/missing.wasm']);
    });

    test('never maps a request outside the page folder', () => {
        // A dot segment the URL parser removes stays inside; one it cannot see (behind an encoded
        // slash) is refused, as is what does not decode.
        const cases = [
            { request: '/../secret.txt', expected: 'secret.txt' },
            { request: '/%2e%2e/secret.txt', expected: 'secret.txt' },
            { request: '/sub/../index.html', expected: 'index.html' },
            { request: '/sub/module.js', expected: 'sub/module.js' },
            { request: '/sub/', expected: 'sub/index.html' },
            { request: '/sub/..%2f..%2fsecret.txt', expected: null },
            { request: '/..%2fsecret.txt', expected: null },
            // A backslash is no separator here: just part of a file name inside the folder.
            { request: '/..%5csecret.txt', expected: '..\\secret.txt' },
            { request: '/%00index.html', expected: null },
            { request: '/%E0%A4%A', expected: null },
        ];
        for (const { request, expected } of cases) {
            const resolved = resolveInside(root, request);
            assert.equal(resolved, expected === null ? null : path.join(root, expected), request);
        }
    });

    test('does not hand out a file above the folder over HTTP', async () => {
        for (const request of ['/../secret.txt', '/%2e%2e/secret.txt', '/sub/..%2f..%2fsecret.txt']) {
            const response = await fetch(server.url.replace(/\/$/, '') + request);
            const text = await response.text();
            assert.notEqual(response.status, 200, request);
            assert.ok(!text.includes('outside the page folder'), request);
        }
    });

    test('counts what it served for the download figures', async () => {
        const before = server.served.length;
        await (await fetch(server.url + 'stairrun.data')).arrayBuffer();
        assert.deepEqual(server.served.slice(before), [{ path: 'stairrun.data', bytes: 3000 }]);
    });

    test('refuses a missing page folder with its name', async () => {
        const missing = path.join(top, 'no-such-page');
        await assert.rejects(startStaticServer(missing), { message: `page folder not found: ${missing}` });
    });
});
