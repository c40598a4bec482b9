// Where a waiting game's time goes in the browser, per frame of the game:
//   node bench/web_profile.mjs [build-web/site] [seconds]
// - a trace of the page's renderer (Chromium's own tasks by thread: timers,
//   script, paint, commit, raster), CPU time by event, self time only;
// - a sampling profile of the page's script and WebAssembly, self time by
//   function (names only where the build kept them: --profiling-funcs).
// - phases timed in the page by wrapping what the glue looks up by name:
//   the timer's task, Asyncify's rewind into the game, the game's frame,
//   the unwind out of it, the setTimeout call and the glue around them
//   (the page cross-origin isolated, so performance.now() has 5 us grains).
// All are divided by the frames the game ran meanwhile. Profiling costs
// time of its own: read the shares, not the sum, against the bench.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../tests/web/devtools.mjs';
import { serve } from '../tests/web/server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || join(root, 'build-web', 'site');
const seconds = Number(process.argv[3] || 10);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const categories = ['toplevel', 'blink', 'cc', 'v8', 'devtools.timeline', 'disabled-by-default-devtools.timeline',
  'benchmark', 'viz', 'gpu', 'renderer.scheduler'];

// Installed before the page's scripts run; the game's own code is untouched.
const wrapTimers = `(() => {
  const p = window.twPhases = { tasks: 0, task: 0, set: 0, mains: 0, rewind: 0, frame: 0, unwind: 0 };
  const now = () => performance.now();
  const realSetTimeout = window.setTimeout;
  window.setTimeout = function (f, ms, ...rest) {
    const at = now();
    const id = realSetTimeout.call(window, function () {
      const s = now();
      try { return f.apply(this, arguments); } finally { p.task += now() - s; ++p.tasks; }
    }, ms, ...rest);
    p.set += now() - at;
    return id;
  };
})();`;

// Once the game runs: the export Asyncify rewinds into, and the two calls
// that end a rewind and start an unwind, all looked up by name at each use:
// the engine's own exports where the pause calls them (twExports), else the
// glue's wrapped ones.
const wrapGame = `(() => {
  const p = twPhases, now = () => performance.now();
  let mark = 0;
  const own = Module.twExports;
  const exports = own || Module.asm, name = own ? 'main' : Asyncify.callStackIdToName[0];
  const main = exports[name];
  exports[name] = function () {
    mark = now();
    try { return main.apply(null, arguments); } finally { p.unwind += now() - mark; ++p.mains; }
  };
  const calls = own || Module, prefix = own ? '' : '_';
  const stopRewind = calls[prefix + 'asyncify_stop_rewind'];
  calls[prefix + 'asyncify_stop_rewind'] = function () {
    const r = stopRewind.apply(null, arguments);
    const t = now(); p.rewind += t - mark; mark = t;
    return r;
  };
  const startUnwind = calls[prefix + 'asyncify_start_unwind'];
  calls[prefix + 'asyncify_start_unwind'] = function () {
    const t = now(); p.frame += t - mark; mark = t;
    return startUnwind.apply(null, arguments);
  };
  for (const k of Object.keys(p)) p[k] = 0;
  p.own = !!own;  // the next setTimeout then comes after the unwind starts
})();`;

async function trace(browser) {
  let complete;
  const done = new Promise((resolve) => { complete = resolve; });
  browser.listeners.push((m) => { if (m.method === 'Tracing.tracingComplete') complete(m.params.stream); });
  await browser.send('Tracing.start', { transferMode: 'ReturnAsStream',
    traceConfig: { includedCategories: categories, enableSampling: false } });
  await sleep(seconds * 1000);
  await browser.send('Tracing.end');
  const stream = await done;
  let text = '';
  for (;;) {
    const chunk = await browser.send('IO.read', { handle: stream, size: 1 << 20 });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
    if (chunk.eof) break;
  }
  await browser.send('IO.close', { handle: stream });
  const parsed = JSON.parse(text);
  return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

// Self CPU time (thread time where the trace has it) by thread and event name
// in the process given; nesting by wall-clock times on each thread.
function selfTimes(events, pid) {
  const names = new Map();
  for (const e of events)
    if (e.pid === pid && e.ph === 'M' && e.name === 'thread_name') names.set(e.tid, e.args.name);
  const byThread = new Map();
  for (const e of events) {
    if (e.pid !== pid || e.ph !== 'X' || e.dur === undefined) continue;
    if (!byThread.has(e.tid)) byThread.set(e.tid, []);
    byThread.get(e.tid).push(e);
  }
  const totals = new Map();
  for (const [tid, list] of byThread) {
    list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const stack = [];
    const cost = (e) => (e.tdur !== undefined ? e.tdur : e.dur);
    const self = new Map();
    for (const e of list) {
      while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
      if (stack.length) self.set(stack[stack.length - 1], self.get(stack[stack.length - 1]) - cost(e));
      self.set(e, cost(e));
      stack.push(e);
    }
    const thread = (names.get(tid) || String(tid)).replace(/\d+$/, '');
    for (const [e, us] of self) {
      const key = `${thread} | ${e.name}`;
      totals.set(key, (totals.get(key) || 0) + Math.max(us, 0));
    }
  }
  return totals;
}

function profileSelf(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const totals = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const f = byId.get(profile.samples[i]).callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? f.url.split('/').pop() + ':' + f.lineNumber : ''}`.trim();
    totals.set(name, (totals.get(name) || 0) + (profile.timeDeltas[i + 1] ?? 0));
  }
  return totals;
}

function print(title, totals, frames, limit) {
  const rows = [...totals].filter(([name]) => !name.endsWith('(idle)')).sort((a, b) => b[1] - a[1]);
  const sum = rows.reduce((s, [, us]) => s + us, 0);
  console.log(`${title}: ${(sum / frames).toFixed(1)} us a frame in all`);
  for (const [name, us] of rows.slice(0, limit))
    console.log(`  ${(us / frames).toFixed(1).padStart(7)} us  ${name}`);
}

const server = await serve(site, { 'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp' });
const browser = await launchBrowser({ width: 1280, height: 1000 });
try {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: wrapTimers });
  await page.goto(server.url);
  await page.waitFor('window.tumblewick && tumblewick.frames > 2', { timeout: 20000 });
  await sleep(3000);  // past loading and the engine's optimising compiles
  const url = server.url;

  if (!(await page.evaluate('crossOriginIsolated'))) console.log('(not cross-origin isolated: 100 us grains)');
  await page.evaluate(wrapGame);
  await sleep(seconds * 1000);
  const p = await page.evaluate('twPhases');
  // Each phase holds about one call of performance.now() of the timing itself.
  const clock = await page.evaluate(`(() => {
    let x = 0; const n = 20000, at = performance.now();
    for (let i = 0; i < n; ++i) x += performance.now();
    return (performance.now() - at) / n; })()`);
  const us = (ms, calls = 1) => (1000 * (ms / p.mains - calls * clock)).toFixed(1).padStart(7) + ' us';
  console.log(`Phases of ${p.mains} frames (${p.tasks} timer tasks), a frame, less` +
    ` ${(1000 * clock).toFixed(2)} us for each performance.now() the timing made:`);
  console.log(`  ${us(p.task, 7)}  the timer's task in all, of which:`);
  console.log(`  ${us(p.rewind)}    Asyncify's rewind into the game`);
  console.log(`  ${p.own ? us(p.frame) : us(p.frame - p.set, 2)}    the game's frame (its calls to the page included)`);
  console.log(`  ${us(p.set, 1)}    the next setTimeout call`);
  console.log(`  ${p.own ? us(p.unwind - p.set, 2) : us(p.unwind)}    Asyncify's unwind out of the game`);
  console.log(`  ${us(p.task - p.rewind - p.frame - p.unwind, 2)}    the glue around them`);

  let frames = await page.evaluate('tumblewick.frames');
  let presents = await page.evaluate('tumblewick.presents');
  const events = await trace(browser);
  frames = (await page.evaluate('tumblewick.frames')) - frames;
  presents = (await page.evaluate('tumblewick.presents')) - presents;
  // The page's renderer: the process whose main thread ran the page's timers.
  const pid = events.find((e) => e.name === 'TimerFire' || (e.name === 'FunctionCall' &&
    String(e.args?.data?.url || '').startsWith(url)))?.pid;
  console.log(`Trace of ${seconds} s: ${frames} frames, ${presents} of them shown` +
    ` (${(100 * presents / frames).toFixed(0)} %)`);
  print('The page\'s renderer, self CPU time by thread and event', selfTimes(events, pid), frames, 25);

  await page.send('Profiler.enable');
  await page.send('Profiler.setSamplingInterval', { interval: 50 });
  frames = await page.evaluate('tumblewick.frames');
  await page.send('Profiler.start');
  await sleep(seconds * 1000);
  const { profile } = await page.send('Profiler.stop');
  frames = (await page.evaluate('tumblewick.frames')) - frames;
  print(`Script and WebAssembly over ${seconds} s, ${frames} frames, self time by function`,
    profileSelf(profile), frames, 40);
} finally {
  await browser.close();
  await server.close();
}
