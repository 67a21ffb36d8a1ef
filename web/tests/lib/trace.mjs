// A Chromium performance trace through the DevTools protocol, and the main thread's tasks in
// it: what a profiler's "long tasks" are made of.
const categories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8.execute', 'blink.user_timing', '__metadata'];

export async function startTrace(cdp) {
    await cdp.send('Tracing.start', { traceConfig: { includedCategories: categories, recordMode: 'recordAsMuchAsPossible' }, transferMode: 'ReturnAsStream' });
}

// Ends the trace and resolves to its events.
export async function endTrace(cdp) {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    const { stream } = await complete;
    let text = '';
    for (;;) {
        const chunk = await cdp.send('IO.read', { handle: stream, size: 1 << 20 });
        text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
        if (chunk.eof) break;
    }
    await cdp.send('IO.close', { handle: stream });
    const parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

// The tasks of the renderer's main thread that ran the most, longest first:
// [{ ms, ts, step, what }]: `step` the game's start step that ran in it (if any), `what` the
// longest things inside the task.
export function mainThreadTasks(events) {
    const mainThreads = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
        .map((e) => `${e.pid}:${e.tid}`));
    const byThread = new Map();
    for (const e of events) {
        const thread = `${e.pid}:${e.tid}`;
        if (!mainThreads.has(thread) || e.ph !== 'X' || typeof e.dur !== 'number') continue;
        if (!byThread.has(thread)) byThread.set(thread, []);
        byThread.get(thread).push(e);
    }
    // The page's thread is the busiest one (about:blank's or another frame's do little).
    let busiest = [];
    let most = -1;
    for (const list of byThread.values()) {
        const total = list.filter((e) => e.name === 'RunTask').reduce((sum, e) => sum + e.dur, 0);
        if (total > most) { most = total; busiest = list; }
    }
    const tasks = busiest.filter((e) => e.name === 'RunTask');
    // The game's start steps (performance.measure "stairrun <step>"), by when they began.
    const steps = events.filter((e) => e.cat === 'blink.user_timing' && (e.ph === 'b' || e.ph === 'B') && e.name.startsWith('stairrun '));
    const inner = busiest.filter((e) => !/RunTask|ThreadController/.test(e.name));
    return tasks.map((task) => {
        const end = task.ts + task.dur;
        const children = inner.filter((e) => e.ts >= task.ts && e.ts + e.dur <= end).sort((a, b) => b.dur - a.dur);
        const label = children.slice(0, 3).map((e) => `${e.name}${e.args?.data?.functionName ? ` ${e.args.data.functionName}` : ''}`
            + `${e.args?.data?.url ? ` ${e.args.data.url.split('/').pop().split('?')[0]}` : ''} ${(e.dur / 1000).toFixed(1)}`).join(' > ') || 'no traced child';
        const step = steps.find((e) => e.ts >= task.ts && e.ts <= end);
        return { ms: task.dur / 1000, ts: task.ts, step: step ? step.name.slice('stairrun '.length) : null, what: label };
    }).sort((a, b) => b.ms - a.ms);
}
