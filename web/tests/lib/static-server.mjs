// A small static file server for the page folder: loopback only, a free port, and the content
// types a browser insists on (WebAssembly streaming compilation refuses anything but
// application/wasm). It also counts what it served, so the download figures come from what the
// page really asked for.
import { createServer } from 'node:http';
import { promises as fs } from 'node:fs';
import path from 'node:path';

const contentTypes = new Map([
    ['.html', 'text/html; charset=utf-8'],
    ['.js', 'text/javascript; charset=utf-8'],
    ['.mjs', 'text/javascript; charset=utf-8'],
    ['.css', 'text/css; charset=utf-8'],
    ['.json', 'application/json'],
    ['.wasm', 'application/wasm'],
    ['.data', 'application/octet-stream'],
    ['.png', 'image/png'],
    ['.svg', 'image/svg+xml'],
    ['.ico', 'image/x-icon'],
    ['.txt', 'text/plain; charset=utf-8'],
]);

export function contentTypeOf(filePath) {
    return contentTypes.get(path.extname(filePath).toLowerCase()) ?? 'application/octet-stream';
}

// Maps a request path onto a file inside root, or null when it would leave root (a "..", an
// encoded slash trick) or cannot be decoded.
export function resolveInside(root, requestUrl) {
    let pathname;
    try {
        pathname = decodeURIComponent(new URL(requestUrl, 'http://127.0.0.1').pathname);
    } catch {
        return null;
    }
    if (pathname.includes('\0')) return null;
    if (pathname.endsWith('/')) pathname += 'index.html';
    const rootResolved = path.resolve(root);
    const resolved = path.resolve(rootResolved, '.' + pathname);
    if (resolved !== rootResolved && !resolved.startsWith(rootResolved + path.sep)) return null;
    return resolved;
}

// Starts serving root; resolves to { url, port, served, missing, close() }. `served` lists every
// successful response as { path, bytes } in the order they went out, `missing` the request
// paths answered 404 (but the browser's own guess at /favicon.ico).
export async function startStaticServer(root) {
    const stat = await fs.stat(root).catch(() => null);
    if (!stat || !stat.isDirectory()) throw new Error(`page folder not found: ${root}`);
    const served = [];
    const missing = [];
    const server = createServer((request, response) => {
        serveOne(root, request, response, served, missing).catch((error) => {
            if (!response.headersSent) response.writeHead(500, { 'Content-Type': 'text/plain' });
            response.end(`server error: ${error.message}\n`);
        });
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
    });
    const { port } = server.address();
    return {
        url: `http://127.0.0.1:${port}/`,
        port,
        served,
        missing,
        close: () => new Promise((resolve) => {
            server.closeAllConnections?.();
            server.close(() => resolve());
        }),
    };
}

async function serveOne(root, request, response, served, missing) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { 'Content-Type': 'text/plain', Allow: 'GET, HEAD' });
        response.end('method not allowed\n');
        return;
    }
    const filePath = resolveInside(root, request.url);
    const stat = filePath ? await fs.stat(filePath).catch(() => null) : null;
    if (!stat || !stat.isFile()) {
        if (request.url !== '/favicon.ico') missing.push(request.url);
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end(`not found: ${request.url}\n`);
        return;
    }
    const body = await fs.readFile(filePath);
    response.writeHead(200, {
        'Content-Type': contentTypeOf(filePath),
        'Content-Length': body.length,
        // Every test run must see the files as they are on disk now.
        'Cache-Control': 'no-store',
    });
    if (request.method === 'HEAD') {
        response.end();
        return;
    }
    response.end(body);
    served.push({ path: path.relative(root, filePath), bytes: body.length });
}
