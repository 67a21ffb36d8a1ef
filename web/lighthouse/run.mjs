// The body of web/lighthouse/run: serve, score N times, print, take medians.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [root, ...argv] = process.argv.slice(2);
const here = path.join(root, 'web', 'lighthouse');
const options = { page: path.join(root, 'build', 'web', 'page'), runs: 3, json: null };
for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') options.runs = Number(argv[++i]);
    else if (argv[i] === '--json') options.json = argv[++i];
    else if (argv[i].startsWith('-')) throw new Error(`unknown option ${argv[i]}`);
    else options.page = path.resolve(argv[i]);
}
if (!(options.runs >= 1 && options.runs <= 20)) throw new Error('--runs must be 1 to 20');

const lighthouse = path.join(here, 'node_modules', '.bin', 'lighthouse');
if (!existsSync(lighthouse)) {
    console.log('web/lighthouse: installing Lighthouse (npm ci)');
    execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: 'inherit' });
}

function serve() {
    const server = spawn(path.join(root, 'tools', 'serve-web'), [options.page, '--port', '0'], {
        env: { ...process.env, STAIRRUN_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'],
    });
    return new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
            if (match) resolve({ server, url: match[0] });
        });
        server.on('exit', (code) => reject(new Error(`tools/serve-web exited with ${code}`)));
    });
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor((sorted.length - 1) / 2)];
};

const { server, url } = await serve();
const results = [];
try {
    for (let run = 0; run < options.runs; run++) {
        const out = mkdtempSync(path.join(os.tmpdir(), 'stairrun-lighthouse-'));
        try {
            const report = path.join(out, 'report.json');
            // ANGLE on SwiftShader: without it, headless Chromium on a machine with no GPU draws
            // WebGL through a path whose every frame ends in a pixel read-back that waits for the
            // GPU process to finish drawing in software, and most of the main thread's time went
            // there (a trivial full-screen WebGL page scored 0.87 so, 0.95 with the flag). A
            // phone's GPU draws asynchronously; this flag is the closest a GPU-less machine gets.
            const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking'];
            if (process.getuid?.() === 0) flags.push('--no-sandbox');
            execFileSync(lighthouse, [`${url}index.html?seed=5`, '--quiet', '--output=json', `--output-path=${report}`,
                `--chrome-flags=${flags.join(' ')}`, '--only-categories=performance,accessibility,best-practices'], {
                env: { ...process.env, CHROME_PATH: process.env.STAIRRUN_CHROMIUM || '/usr/bin/chromium' }, stdio: ['ignore', 'ignore', 'inherit'],
            });
            const lhr = JSON.parse(readFileSync(report, 'utf8'));
            const audit = (id) => lhr.audits[id]?.numericValue;
            const result = {
                performance: lhr.categories.performance.score,
                accessibility: lhr.categories.accessibility.score,
                bestPractices: lhr.categories['best-practices'].score,
                fcpMs: audit('first-contentful-paint'),
                lcpMs: audit('largest-contentful-paint'),
                tbtMs: audit('total-blocking-time'),
                ttiMs: audit('interactive'),
                cls: audit('cumulative-layout-shift'),
                speedIndexMs: audit('speed-index'),
                transferKiB: audit('total-byte-weight') / 1024,
                // The main thread's tasks over 50 ms, which total blocking time is made of.
                longTasksMs: (lhr.audits['long-tasks']?.details?.items ?? []).map((t) => Math.round(t.duration)),
                failing: Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative'
                    && a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable').map((a) => a.id),
            };
            results.push(result);
            console.log(`run ${run + 1}: performance ${result.performance} accessibility ${result.accessibility} best practices ${result.bestPractices}; `
                + `FCP ${result.fcpMs.toFixed(0)} ms, LCP ${result.lcpMs.toFixed(0)} ms, TBT ${result.tbtMs.toFixed(0)} ms, TTI ${result.ttiMs.toFixed(0)} ms, CLS ${result.cls.toFixed(3)}, `
                + `speed index ${result.speedIndexMs.toFixed(0)} ms, ${result.transferKiB.toFixed(0)} KiB transferred; long tasks ${result.longTasksMs.join(', ') || 'none'} ms; `
                + `below full marks: ${result.failing.join(', ') || 'none'}`);
        } finally {
            rmSync(out, { recursive: true, force: true });
        }
    }
} finally {
    server.kill();
}
const keys = ['performance', 'accessibility', 'bestPractices', 'fcpMs', 'lcpMs', 'tbtMs', 'ttiMs', 'cls', 'speedIndexMs', 'transferKiB'];
const medians = Object.fromEntries(keys.map((key) => [key, median(results.map((r) => r[key]))]));
console.log(`median of ${results.length}: ${JSON.stringify(medians)}`);
if (options.json) (await import('node:fs')).writeFileSync(options.json, JSON.stringify({ runs: results, medians }, null, 2));
