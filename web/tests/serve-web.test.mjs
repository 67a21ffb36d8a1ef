// tools/serve-web, the server a developer (and Lighthouse's measurement) uses for the page, on
// a small folder made here: it serves regular files inside the folder only (no listings, no
// symbolic links followed, nothing outside), answers nonsense with a 400 rather than a dropped
// connection, and sends a file's .br or .gz copy with Content-Encoding when the browser takes it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const serveWeb = path.join(repo, 'tools', 'serve-web');

// One raw HTTP/1.0 exchange, so the request target goes out exactly as written.
function rawRequest(port, target, { method = 'GET', headers = {} } = {}) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        const chunks = [];
        socket.on('data', (chunk) => chunks.push(chunk));
        socket.on('error', reject);
        socket.on('end', () => {
            const response = Buffer.concat(chunks);
            const split = response.indexOf('\r\n\r\n');
            if (split < 0) {
                resolve({ status: null, headers: {}, body: response, dropped: response.length === 0 });
                return;
            }
            const [statusLine, ...headerLines] = response.subarray(0, split).toString('latin1').split('\r\n');
            const parsed = Object.fromEntries(headerLines.map((line) => {
                const colon = line.indexOf(':');
                return [line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim()];
            }));
            resolve({ status: Number(statusLine.split(' ')[1]), headers: parsed, body: response.subarray(split + 4), dropped: false });
        });
        const headerText = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
        socket.write(`${method} ${target} HTTP/1.0\r\nHost: 127.0.0.1\r\n${headerText}\r\n`);
    });
}

// Starts serve-web on the folder at a free port; resolves once it says where it listens.
async function startServer(folder, options = []) {
    const server = spawn(serveWeb, [folder, '--port', '0', ...options],
        { env: { ...process.env, STAIRRUN_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'pipe'] });
    const port = await new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /127\.0\.0\.1:(\d+)/.exec(text);
            if (match) resolve(Number(match[1]));
        });
        server.on('exit', (code) => reject(new Error(`serve-web exited with ${code}`)));
    });
    return { server, port };
}

describe('tools/serve-web', () => {
    let folder;
    let outside;
    let server;
    let port;
    const script = Buffer.from('console.log("the page\'s script");\n'.repeat(50));

    before(async () => {
        folder = mkdtempSync(path.join(os.tmpdir(), 'stairrun-serve-'));
        outside = mkdtempSync(path.join(os.tmpdir(), 'stairrun-outside-'));
        writeFileSync(path.join(outside, 'secret.txt'), 'not the page\'s\n');
        writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>page</title>\n');
        writeFileSync(path.join(folder, 'game.js'), script);
        writeFileSync(path.join(folder, 'game.js.br'), brotliCompressSync(script));
        writeFileSync(path.join(folder, 'game.js.gz'), gzipSync(script));
        writeFileSync(path.join(folder, 'plain.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
        mkdirSync(path.join(folder, 'folder'));
        writeFileSync(path.join(folder, 'folder', 'inside.txt'), 'inside\n');
        mkdirSync(path.join(folder, 'withindex'));
        writeFileSync(path.join(folder, 'withindex', 'index.html'), 'sub page\n');
        symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'out-link.txt'));
        symlinkSync(outside, path.join(folder, 'out-folder'));
        symlinkSync(path.join(folder, 'game.js'), path.join(folder, 'in-link.js'));
        // A link standing in for a compressed copy must not be sent in its place either.
        writeFileSync(path.join(folder, 'other.js'), script);
        symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'other.js.br'));

        ({ server, port } = await startServer(folder));
    });

    after(() => {
        server?.kill();
        rmSync(folder, { recursive: true, force: true });
        rmSync(outside, { recursive: true, force: true });
    });

    test('answers every bad or outside request with an error status, and never with what is outside', async () => {
        const cases = [
            { target: '/%00', status: 400 },
            { target: '/index.html%00.txt', status: 400 },
            { target: '/../../etc/passwd', status: 400 },
            { target: '/%2e%2e/%2e%2e/etc/passwd', status: 400 },
            { target: '/folder/..%2f..%2fetc/passwd', status: 400 },
            { target: '/%ff%fe', status: 400 },
            { target: '/a\\..\\secret.txt', status: 400 },
            { target: '/folder/', status: 404 }, // a folder without index.html: no listing
            { target: '/folder', status: 404 },
            { target: '/out-link.txt', status: 404 }, // links are not followed, wherever they point
            { target: '/out-folder/secret.txt', status: 404 },
            { target: '/in-link.js', status: 404 },
            { target: '/missing.js', status: 404 },
        ];
        for (const { target, status } of cases) {
            const response = await rawRequest(port, target);
            assert.equal(response.dropped, false, `${target}: the connection gets an answer`);
            assert.equal(response.status, status, `${target}: status`);
            assert.ok(!response.body.toString().includes('not the page'), `${target}: nothing from outside the folder`);
            assert.ok(!response.body.toString().includes('inside.txt'), `${target}: no listing`);
        }
        const post = await rawRequest(port, '/index.html', { method: 'POST' });
        assert.ok(post.status >= 400, `POST is refused: ${post.status}`);
        // Still serving after all that.
        assert.equal((await rawRequest(port, '/')).status, 200);
    });

    test('serves the folder\'s files, a folder\'s index.html, and the types browsers insist on', async () => {
        const cases = [
            { target: '/', type: 'text/html; charset=utf-8', body: '<!doctype html><title>page</title>\n' },
            { target: '/index.html?seed=5', type: 'text/html; charset=utf-8', body: '<!doctype html><title>page</title>\n' },
            { target: '/withindex/', type: 'text/html; charset=utf-8', body: 'sub page\n' },
            { target: '/folder/inside.txt', type: 'text/plain; charset=utf-8', body: 'inside\n' },
            { target: '/plain.wasm', type: 'application/wasm', body: null },
        ];
        for (const { target, type, body } of cases) {
            const response = await rawRequest(port, target);
            assert.equal(response.status, 200, target);
            assert.equal(response.headers['content-type'], type, target);
            assert.equal(response.headers['content-encoding'], undefined, `${target}: no coding without a copy`);
            if (body !== null) assert.equal(response.body.toString(), body, target);
        }
        const head = await rawRequest(port, '/game.js', { method: 'HEAD' });
        assert.equal(head.status, 200);
        assert.equal(head.body.length, 0, 'HEAD sends no body');
    });

    test('sends the compressed copy the browser accepts, which decodes to the file', async () => {
        const decode = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
        const cases = [
            { accept: 'gzip, deflate, br', coding: 'br' },
            { accept: 'br;q=0.5, gzip;q=1', coding: 'br' },
            { accept: 'gzip', coding: 'gzip' },
            { accept: 'br;q=0, gzip', coding: 'gzip' },
            { accept: 'identity', coding: 'none' },
            { accept: null, coding: 'none' },
        ];
        for (const { accept, coding } of cases) {
            const response = await rawRequest(port, '/game.js', { headers: accept ? { 'Accept-Encoding': accept } : {} });
            assert.equal(response.status, 200);
            assert.equal(response.headers['content-encoding'] ?? 'none', coding, `Accept-Encoding: ${accept}`);
            assert.equal(response.headers['content-type'], 'text/javascript; charset=utf-8', 'the type is the file\'s, not the copy\'s');
            assert.equal(response.headers.vary, 'Accept-Encoding');
            assert.equal(Number(response.headers['content-length']), response.body.length);
            assert.deepEqual(decode[coding](response.body), script, `Accept-Encoding: ${accept}`);
        }
        const first = await rawRequest(port, '/game.js', { headers: { 'Accept-Encoding': 'br' } });
        const again = await rawRequest(port, '/game.js', { headers: { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag } });
        assert.equal(again.status, 304, 'a copy the browser has is not sent again');
        assert.equal(again.body.length, 0);
        const otherCoding = await rawRequest(port, '/game.js', { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag } });
        assert.equal(otherCoding.status, 200, 'the brotli copy\'s tag does not stand for the gzip copy');
        const linked = await rawRequest(port, '/other.js', { headers: { 'Accept-Encoding': 'br' } });
        assert.equal(linked.headers['content-encoding'], undefined, 'a linked copy is not used');
        assert.deepEqual(linked.body, script);
    });
});

// A connection that sends what it writes, then waits for the server to answer or close it.
function heldConnection(port, sending = '') {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const closed = new Promise((resolve) => {
        socket.on('data', (chunk) => chunks.push(chunk));
        socket.on('error', () => {});
        socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')));
    });
    if (sending) socket.write(sending);
    return { socket, closed };
}

describe('tools/serve-web under slow and idle clients', () => {
    let folder;
    let server;
    let port;
    const connections = 4;

    before(async () => {
        folder = mkdtempSync(path.join(os.tmpdir(), 'stairrun-serve-slow-'));
        writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>page</title>\n');
        ({ server, port } = await startServer(folder, ['--timeout', '1', '--connections', String(connections)]));
    });

    after(() => {
        server?.kill();
        rmSync(folder, { recursive: true, force: true });
    });

    test('closes a connection that sends nothing, or too slowly, and answers a versionless request at once', async () => {
        const idle = heldConnection(port);
        const versionless = heldConnection(port, 'GET /\r\n');
        // A byte every 200 ms never finishes a request head within the second it has.
        const trickle = heldConnection(port, 'G');
        const timer = setInterval(() => trickle.socket.write('E'), 200);
        assert.equal(await idle.closed, '', 'an idle connection is closed without an answer');
        assert.match(await versionless.closed, /^HTTP\/1\.0 400 /, '"GET /" with no version gets a 400');
        await trickle.closed;
        clearInterval(timer);
    });

    test('serves at most its connections at once, tells one more so, and serves again once they go', async () => {
        const held = Array.from({ length: connections }, () => heldConnection(port));
        await new Promise((resolve) => setTimeout(resolve, 100));
        const refused = await rawRequest(port, '/');
        assert.equal(refused.status, 503, 'one more than it serves is refused, not queued behind the idle ones');
        await Promise.all(held.map((h) => h.closed));
        assert.equal((await rawRequest(port, '/')).status, 200);
    });
});
