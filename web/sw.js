// The page's service worker. The build puts two constants before this text: VERSION, its
// stamp, and PRECACHE, every file the page loads with its SHA-256.
//
// Each build's files live in a cache of their own, "stairrun-<VERSION>", filled whole when the
// worker installs: a file whose bytes are not the ones the build listed fails the install, so a
// cache is complete and of one build, or there is none. The cache is marked complete last.
// A page that opens is served the newest complete build, and the worker notes which build that
// was for the page (its client id, in the "stairrun-clients" cache, which outlives the worker):
// every later request of that page is answered from that build's cache, even when a newer
// worker has taken over meanwhile. So an old page never gets new files, and a new build shows
// from the next visit on. A build's cache goes once no open page uses it.
/* global VERSION, PRECACHE */
'use strict';

const CACHE_PREFIX = 'stairrun-';
const CLIENTS_CACHE = 'stairrun-clients';
const COMPLETE_MARK = '__stairrun-complete__';
const cacheName = (version) => `${CACHE_PREFIX}${version}`;
const scopeUrl = (file) => new URL(file, self.registration.scope).href;
const clientKey = (id) => scopeUrl(`__stairrun-client__/${encodeURIComponent(id)}`);

async function sha256Hex(buffer) {
    const digest = await crypto.subtle.digest('SHA-256', buffer);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(file, expected) {
    // Revalidated, so a file the page has just loaded is not downloaded twice; the hash below
    // still refuses one of another build.
    const response = await fetch(new Request(scopeUrl(file), { cache: 'no-cache' }));
    if (!response.ok) throw new Error(`${file}: the server answered ${response.status}`);
    const body = await response.arrayBuffer();
    const actual = await sha256Hex(body);
    if (actual !== expected) throw new Error(`${file}: not this build's file (another build is being served)`);
    const headers = { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
    return new Response(body, { headers });
}

async function precache() {
    const name = cacheName(VERSION);
    try {
        const responses = await Promise.all(Object.entries(PRECACHE).map(async ([file, hash]) => [file, await fetchChecked(file, hash)]));
        const cache = await caches.open(name);
        for (const [file, response] of responses) await cache.put(scopeUrl(file), response);
        await cache.put(scopeUrl(COMPLETE_MARK), new Response(VERSION));
    } catch (error) {
        await caches.delete(name);
        throw error;
    }
}

async function completeCache(version) {
    if (!version || !await caches.has(cacheName(version))) return null;
    const cache = await caches.open(cacheName(version));
    return await cache.match(scopeUrl(COMPLETE_MARK)) ? cache : null;
}

async function versionOfClient(id) {
    if (!id) return null;
    const clientsCache = await caches.open(CLIENTS_CACHE);
    const noted = await clientsCache.match(clientKey(id));
    return noted ? noted.text() : null;
}

async function noteClient(id, version) {
    if (!id) return;
    const clientsCache = await caches.open(CLIENTS_CACHE);
    await clientsCache.put(clientKey(id), new Response(version));
}

// Drops the notes of closed pages (`opening` is a page being opened, not listed yet) and every build's cache that neither this worker nor an
// open page uses.
async function tidy(opening = null) {
    const open = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: 'all' })).map((client) => client.id));
    if (opening) open.add(opening);
    const inUse = new Set([cacheName(VERSION)]);
    const clientsCache = await caches.open(CLIENTS_CACHE);
    for (const request of await clientsCache.keys()) {
        const id = decodeURIComponent(request.url.slice(request.url.lastIndexOf('/') + 1));
        if (open.has(id)) inUse.add(cacheName(await (await clientsCache.match(request)).text()));
        else await clientsCache.delete(request);
    }
    for (const name of await caches.keys()) {
        if (name.startsWith(CACHE_PREFIX) && name !== CLIENTS_CACHE && !inUse.has(name)) await caches.delete(name);
    }
}

// The file a request names within the page ('' is index.html), or null for other addresses.
function pageFileOf(url) {
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
    const file = decodeURIComponent(url.pathname.slice(scope.pathname.length));
    return file === '' ? 'index.html' : file;
}

async function openPage(event, file) {
    const cache = await completeCache(VERSION);
    const cached = cache && file === 'index.html' ? await cache.match(scopeUrl(file)) : null;
    if (!cached) return fetch(event.request);
    await noteClient(event.resultingClientId, VERSION);
    event.waitUntil(tidy(event.resultingClientId));
    return cached;
}

async function pageRequest(event, file) {
    const version = await versionOfClient(event.clientId);
    // A page that came from the network, before any build was cached, goes on from there.
    if (!version) return fetch(event.request);
    const cache = await completeCache(version);
    if (!cache) {
        return new Response(`stairrun: build ${version} of this page is no longer stored: reload the page`,
            { status: 503, headers: { 'Content-Type': 'text/plain; charset=utf-8' } });
    }
    return await cache.match(scopeUrl(file)) || fetch(event.request);
}

self.addEventListener('install', (event) => {
    event.waitUntil(precache().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim().then(tidy));
});

// A page that has started says so: the page it replaced (a reload's old document) is gone by
// then, so its build's cache can go if nothing else uses it.
self.addEventListener('message', (event) => {
    if (event.data === 'stairrun-started') event.waitUntil(tidy());
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') return;
    const file = pageFileOf(new URL(event.request.url));
    if (file === null) return;
    if (event.request.mode === 'navigate') event.respondWith(openPage(event, file));
    else event.respondWith(pageRequest(event, file));
});
