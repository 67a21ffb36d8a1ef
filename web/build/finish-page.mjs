#!/usr/bin/env node
// Finishes the page: node web/build/finish-page.mjs STAGE_DIR PAGE_DIR [--version-note TEXT]
//
// STAGE_DIR holds what the link wrote (stairrun.js, .wasm, .data). PAGE_DIR gets, from it and from web/:
//   - every script minified (terser), index.html with the build's version stamped in it;
//   - manifest.webmanifest and the icons it lists, drawn here (icons.mjs);
//   - sw.js: web/sw.js after the version and the list of files it precaches, each with its
//     SHA-256, so the worker can refuse a file that is not the one this build made;
//   - a .br (brotli at its best) and a .gz (zopfli) beside every file, for servers that send
//     them as they are.
// The version is a hash of every file the page loads, so an unchanged build keeps it.
// PAGE_DIR is written in a folder beside it and swapped in at the end: a server reading the
// folder sees the old page or the new one, not a half-written one. --version-note is mixed
// into the version (a test's way to make a second build of the same files).
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlibConstants, gzipSync } from 'node:zlib';

import { iconColours, pageIcons } from './icons.mjs';

const webDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));

// What the link writes into the stage; anything else there (left by an older build) is not
// the page's.
const stageFiles = ['stairrun.js', 'stairrun.wasm', 'stairrun.data'];
const isScript = (file) => /\.(m?js)$/.test(file);

function parseArguments(argv) {
    const options = { stage: null, page: null, versionNote: '' };
    const rest = [];
    for (let i = 0; i < argv.length; i++) {
        if (argv[i] === '--version-note') {
            if (i + 1 >= argv.length) throw new Error('--version-note needs a value');
            options.versionNote = argv[++i];
        } else if (argv[i].startsWith('-')) {
            throw new Error(`unknown option ${argv[i]}`);
        } else {
            rest.push(argv[i]);
        }
    }
    if (rest.length !== 2) throw new Error('usage: finish-page.mjs STAGE_DIR PAGE_DIR [--version-note TEXT]');
    [options.stage, options.page] = rest.map((dir) => path.resolve(dir));
    return options;
}

async function minify(file, text) {
    const { minify: terser } = await import('terser');
    const module = file.endsWith('.mjs');
    const result = await terser(text, {
        module,
        ecma: 2020,
        compress: { passes: 2 },
        mangle: true,
        // Licence headers stay with the code they cover.
        format: { comments: /@license|@preserve|^!|Copyright/i },
    });
    if (typeof result.code !== 'string') throw new Error(`${file}: terser gave no code`);
    return result.code;
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function manifestOf(icons) {
    const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
    return JSON.stringify({
        name: 'stairrun',
        short_name: 'stairrun',
        description: 'Run down the stairs, dodge the crowd, collect diamonds.',
        id: './',
        start_url: './',
        scope: './',
        display: 'fullscreen',
        display_override: ['fullscreen', 'standalone'],
        orientation: 'portrait',
        theme_color: hex(iconColours.background),
        background_color: hex(iconColours.background),
        icons: icons.map((icon) => ({ src: icon.file, sizes: `${icon.size}x${icon.size}`, type: 'image/png', purpose: icon.purpose })),
    }, null, 2) + '\n';
}

function stampIndex(html, version) {
    const marker = '<meta name="stairrun-version" content="dev">';
    if (!html.includes(marker)) throw new Error(`web/index.html: the version marker ${marker} is missing`);
    return html.replace(marker, `<meta name="stairrun-version" content="${version}">`);
}

async function serviceWorker(version, precache) {
    const source = await fs.readFile(path.join(webDir, 'sw.js'), 'utf8');
    const head = `const VERSION = ${JSON.stringify(version)};\nconst PRECACHE = ${JSON.stringify(precache)};\n`;
    return minify('sw.js', head + source);
}

// The page's files as { file: bytes }, minified and generated, sw.js and compressed copies aside.
async function pageFiles(stage) {
    const files = new Map();
    for (const file of stageFiles) {
        const bytes = await fs.readFile(path.join(stage, file));
        files.set(file, isScript(file) ? Buffer.from(await minify(file, bytes.toString('utf8'))) : bytes);
    }
    const icons = pageIcons();
    for (const icon of icons) files.set(icon.file, icon.png);
    files.set('manifest.webmanifest', Buffer.from(manifestOf(icons)));
    for (const extra of ['page.css']) {
        const bytes = await fs.readFile(path.join(webDir, extra)).catch(() => null);
        if (bytes) files.set(extra, bytes);
    }
    files.set('index.html', await fs.readFile(path.join(webDir, 'index.html')));
    return files;
}

function versionOf(files, note) {
    const hash = createHash('sha256');
    for (const [file, bytes] of [...files].sort(([a], [b]) => a.localeCompare(b))) hash.update(`${file}\0${sha256(bytes)}\0`);
    hash.update(note);
    return hash.digest('hex').slice(0, 16);
}

// zopfli's gzip is some 5 % smaller than zlib's best and reads the same; without zopfli (Debian
// package zopfli) the copies are zlib's, and the build says so once.
let saidNoZopfli = false;
function gzipped(file, bytes) {
    try {
        return execFileSync('zopfli', ['-c', '--i5', file], { maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
        if (error.code !== 'ENOENT') throw new Error(`zopfli failed on ${file}: ${error.stderr || error.message}`);
        if (!saidNoZopfli) console.warn('finish-page: zopfli is not installed (apt-get install zopfli): the .gz copies are zlib\'s, some 5 % larger');
        saidNoZopfli = true;
        return gzipSync(bytes, { level: 9 });
    }
}

async function writePage(page, files) {
    const fresh = `${page}.new`;
    const old = `${page}.old`;
    await fs.rm(fresh, { recursive: true, force: true });
    for (const [file, bytes] of files) {
        const target = path.join(fresh, file);
        await fs.mkdir(path.dirname(target), { recursive: true });
        await fs.writeFile(target, bytes);
        await fs.writeFile(`${target}.gz`, gzipped(target, bytes));
        await fs.writeFile(`${target}.br`, brotliCompressSync(bytes, {
            params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
        }));
    }
    // Two renames: the page folder is missing for an instant, never half old and half new.
    await fs.rm(old, { recursive: true, force: true });
    await fs.rename(page, old).catch((error) => { if (error.code !== 'ENOENT') throw error; });
    await fs.rename(fresh, page);
    await fs.rm(old, { recursive: true, force: true });
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const stat = await fs.stat(options.stage).catch(() => null);
    if (!stat?.isDirectory()) throw new Error(`${options.stage}: no stage folder (build the web preset first)`);
    for (const needed of stageFiles) {
        if (!await fs.stat(path.join(options.stage, needed)).catch(() => null)) throw new Error(`${options.stage}/${needed} is missing`);
    }
    const files = await pageFiles(options.stage);
    const version = versionOf(files, options.versionNote);
    files.set('index.html', Buffer.from(stampIndex(files.get('index.html').toString('utf8'), version)));
    const precache = {};
    for (const [file, bytes] of files) precache[file] = sha256(bytes);
    files.set('sw.js', Buffer.from(await serviceWorker(version, precache)));
    await writePage(options.page, files);
    console.log(`finish-page: ${options.page} version ${version}, ${files.size} files`);
}

main().catch((error) => {
    console.error(`finish-page: ${error.message}`);
    process.exit(1);
});
