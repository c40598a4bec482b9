// Benchmarks of the web build in the system's headless Chromium:
//   node bench/web_bench.mjs [build-web/site] [another build's site]
//   node bench/web_bench.mjs --transfer SITE [ANOTHER SITE]   only the transfer
//     before the first frame, file by file, beside another build's
// - transfer: the bytes of the page, script, WebAssembly and pictures, as a
//   plain static host sends them and gzip-compressed as most hosts do, and
//   everything a whole game fetches on a first visit;
// - first frame: milliseconds from navigation to the first frame on the canvas,
//   on the machine's own loopback and under Fast 3G and Slow 3G, with the
//   music's start after the first key;
// - the board's width on a phone;
// - idle CPU: the tab's CPU while a game waits at the selection, against the
//   same page showing that frame on a static canvas and against that page
//   with only an empty 75 ms timer, interleaved; the GPU process, the whole
//   browser and the busiest threads beside it; another build's waiting game
//   in the same interleaved runs, when one is given (before and after a change).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../tests/web/devtools.mjs';
import { serve } from '../tests/web/server.mjs';
import { busiestRenderer, snapshot, sum, used } from './web_cpu.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const transferOnly = process.argv[2] === '--transfer';
const args = process.argv.slice(transferOnly ? 3 : 2);
const site = args[0] || join(root, 'build-web', 'site');
const otherSite = args[1] || null;
const loads = 7;
const idleSeconds = Number(process.env.TW_IDLE_SECONDS || 20);
const idleRuns = Number(process.env.TW_IDLE_RUNS || 5);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const percent = (ns) => (ns / 1e7 / idleSeconds).toFixed(2);

// What one page costs while it waits, by process kind and thread; the page
// closes afterwards, so every window holds exactly one page.
async function idleCpu(browser, url, settle, prepare = null) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitFor(settle, { timeout: 20000 });
  if (prepare) await prepare(page);
  const spun = snapshot(browser.child.pid);
  await page.evaluate('for (const end = performance.now() + 300; performance.now() < end;);');
  const pagePid = busiestRenderer(spun, snapshot(browser.child.pid));
  await sleep(3000);  // past loading and the engine's optimising compiles
  const before = snapshot(browser.child.pid);
  await sleep(idleSeconds * 1000);
  const after = snapshot(browser.child.pid);
  await browser.send('Target.closeTarget', { targetId: page.targetId });
  await sleep(500);
  return used(before, after, pagePid);
}

// Every file the page fetched before its first frame, as sent and gzipped,
// over `loads` first visits (the sounds come after it).
async function firstVisits(server, dir) {
  const firstFrames = [];
  const shipped = new Set();  // over every load: an icon comes before the frame on some loads only
  for (let i = 0; i < loads; ++i) {
    const mark = server.sent.length;
    const page = await browser.newPage({ isolated: true });
    await page.goto(server.url);
    await page.waitFor('window.tumblewick && tumblewick.frames > 0');
    for (const s of server.sent.slice(mark)) if (!s.path.startsWith('/sound')) shipped.add(s.path);
    firstFrames.push(await page.evaluate('tumblewick.firstFrameAt'));
    await page.close();
  }
  const files = new Map();
  let plain = 0, gzipped = 0;
  for (const path of shipped) {
    const bytes = readFileSync(join(dir, path === '/' ? 'index.html' : path));
    const packed = compressible(path) ? gzipSync(bytes, { level: 9 }).length : bytes.length;
    plain += bytes.length;
    gzipped += packed;
    files.set(path, [bytes.length, packed]);
  }
  return { files, plain, gzipped, firstFrames };
}

const server = await serve(site, {}, { validators: true });
const browser = await launchBrowser({ width: 1280, height: 1000 });
const compressible = (path) => /\.(html|js|wasm|json|webmanifest)$|\/$/.test(path);
const fileOf = (path) => join(site, path === '/' ? 'index.html' : path);

// Fast 3G and Slow 3G as Chromium's DevTools define them.
const networks = {
  'Fast 3G': { latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375 },
  'Slow 3G': { latency: 2000, downloadThroughput: 56250, uploadThroughput: 56250 },
};

// From navigation to the first frame, then Space twice at once (a one-player
// game; its music is the first sound), to the music starting.
async function throttledLoad(conditions) {
  const page = await browser.newPage({ isolated: true });
  await page.send('Network.enable');
  await page.send('Network.emulateNetworkConditions', { offline: false, ...conditions });
  await page.goto(server.url + '?no-offline');
  await page.waitFor('window.tumblewick && tumblewick.frames > 0', { timeout: 180000 });
  await page.press('Space');
  await page.press('Space');
  await page.waitFor('tumblewick.musicStartedAt > 0', { timeout: 180000 });
  const t = await page.evaluate('({ frame: tumblewick.firstFrameAt, key: tumblewick.firstKeyAt, music: tumblewick.musicStartedAt })');
  await page.close();
  return t;
}

try {
  // Transfer and first frame, each load in a browser context of its own:
  // nothing cached, no offline copy yet, as a first visit.
  const here = await firstVisits(server, site);
  if (transferOnly) {
    const other = otherSite ? await serve(otherSite).then(async (s) => {
      try { return await firstVisits(s, otherSite); } finally { await s.close(); }
    }) : null;
    const paths = [...new Set([...here.files.keys(), ...(other ? other.files.keys() : [])])];
    const cell = (files, path, i) => (files.has(path) ? kb(files.get(path)[i]) : '-').padStart(12);
    console.log('Transfer before the first frame (path; as sent, gzip' + (other ? '; the other build\'s as sent,' +
      ' gzip; gzip difference' : '') + '):');
    for (const path of paths) {
      let line = `  ${path.padEnd(24)}${cell(here.files, path, 0)}${cell(here.files, path, 1)}`;
      if (other) {
        const d = (here.files.get(path) || [0, 0])[1] - (other.files.get(path) || [0, 0])[1];
        line += `${cell(other.files, path, 0)}${cell(other.files, path, 1)}${((d >= 0 ? '+' : '') + kb(d)).padStart(13)}`;
      }
      console.log(line);
    }
    let total = `  ${'total'.padEnd(24)}${kb(here.plain).padStart(12)}${kb(here.gzipped).padStart(12)}`;
    if (other) total += `${kb(other.plain).padStart(12)}${kb(other.gzipped).padStart(12)}` +
      `${(((here.gzipped >= other.gzipped) ? '+' : '') + kb(here.gzipped - other.gzipped)).padStart(13)}`;
    console.log(total);
    console.log(`First frame after navigation: median ${median(here.firstFrames).toFixed(0)} ms of ${loads} loads` +
      (other ? `; the other build ${median(other.firstFrames).toFixed(0)} ms` : ''));
    await browser.close();
    await server.close();
    process.exit(0);
  }
  console.log('Transfer before the first frame (path, as sent, gzip):');
  for (const [path, [bytes, packed]] of here.files)
    console.log(`  ${path.padEnd(22)} ${kb(bytes).padStart(12)} ${kb(packed).padStart(12)}`);
  console.log(`  total ${kb(here.plain)} as a plain static host sends it, ${kb(here.gzipped)} gzip-compressed` +
    ` (limit 4096 KiB)`);
  const firstFrames = here.firstFrames;
  console.log(`First frame after navigation: median ${median(firstFrames).toFixed(0)} ms of ${loads} loads` +
    ` (${firstFrames.map((t) => t.toFixed(0)).join(', ')}; limit 1500 ms)`);

  // A whole game's transfer on a first visit: the page, every sound, the
  // offline copy's install (a host with validators answers its requests for
  // files the browser already holds with 304), a game started and played on.
  {
    const mark = server.sent.length;
    const page = await browser.newPage({ isolated: true });
    await page.goto(server.url);
    await page.waitFor('window.tumblewick && tumblewick.frames > 0');
    await page.press('Space');
    await page.press('Space');
    await page.waitFor('tumblewick.soundsLoaded && navigator.serviceWorker.controller !== null', { timeout: 60000 });
    await sleep(3000);
    const sent = server.sent.slice(mark);
    await page.close();
    const total = sent.reduce((t, s) => t + s.bytes, 0);
    const packed = sent.reduce((t, s) => t + (s.bytes && compressible(s.path)
      ? gzipSync(readFileSync(fileOf(s.path)), { level: 9 }).length : s.bytes), 0);
    const sounds = sent.filter((s) => s.path.startsWith('/sound')).reduce((t, s) => t + s.bytes, 0);
    const again = sent.filter((s) => s.status === 304).length;
    console.log(`A whole game's transfer, first visit: ${kb(total)} as sent (${(total / 1e6).toFixed(3)} MB),` +
      ` ${kb(packed)} (${(packed / 1e6).toFixed(3)} MB) gzip-compressed (limit 1.5 MB); the sounds ${kb(sounds)};` +
      ` ${sent.length} requests, ${again} of them answered 304 (the offline copy's install)`);
  }

  // On slow lines, without the offline copy (its worker fetches outside the page's throttling).
  for (const [name, conditions] of Object.entries(networks)) {
    const runs = [];
    for (let i = 0; i < (name === 'Fast 3G' ? 3 : 1); ++i) runs.push(await throttledLoad(conditions));
    console.log(`${name}: first frame ${runs.map((r) => (r.frame / 1000).toFixed(2) + ' s').join(', ')} after` +
      ` navigation; the music ${runs.map((r) => ((r.music - r.key) / 1000).toFixed(2) + ' s').join(', ')}` +
      ` after the first key, pressed at the first frame`);
  }

  // A phone: the board's width in CSS pixels.
  for (const [width, height] of [[390, 844], [844, 390], [360, 800]]) {
    const page = await browser.newPage({ isolated: true });
    await page.emulate({ width, height, scale: 3, touch: true });
    await page.goto(server.url + '?no-offline');
    await page.waitFor('window.tumblewick && tumblewick.frames > 0');
    const r = await page.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, r.height]; })()");
    console.log(`Phone ${width} x ${height} at 3 device pixels a CSS pixel: the board ${r[0].toFixed(1)} x ${r[1].toFixed(1)} CSS px`);
    await page.close();
  }

  // The static page: the same page, its canvas holding the selection frame, no game.
  const staticDir = mkdtempSync(join(tmpdir(), 'tw-static-'));
  const page = await browser.newPage();
  await page.goto(server.url + '?no-offline');
  await page.waitFor('window.tumblewick && tumblewick.frames > 2');
  const frame = await page.evaluate("document.getElementById('screen').toDataURL('image/png')");
  await browser.send('Target.closeTarget', { targetId: page.targetId });
  const html = readFileSync(join(site, 'index.html'), 'utf8').replace(
    '<script src="tumblewick-page.js"></script>',
    `<script>
      const c = document.getElementById('screen'), i = new Image();
      i.onload = () => { c.getContext('2d').drawImage(i, 0, 0); window.ready = true; };
      i.src = '${frame}';
      const s = document.getElementById('stage');
      const k = Math.max(1, Math.floor(Math.min(s.clientWidth / 640, s.clientHeight / 480)));
      c.style.width = 640 * k + 'px'; c.style.height = 480 * k + 'px';
    </script>`);
  writeFileSync(join(staticDir, 'index.html'), html);
  // The floor of any game loop that wakes every 75 ms: the static page with a timer that does nothing.
  writeFileSync(join(staticDir, 'loop.html'), html.replace('</body>',
    '<script>(function tick() { setTimeout(tick, 75); })();</script></body>'));
  // The same in a worker, off the page's main thread.
  writeFileSync(join(staticDir, 'worker.html'), html.replace('</body>', '<script>new Worker(URL.createObjectURL(' +
    "new Blob(['(function tick() { setTimeout(tick, 75); })();'])));</script></body>"));
  const staticServer = await serve(staticDir);
  const otherServer = otherSite ? await serve(otherSite) : null;
  const game = 'window.tumblewick && tumblewick.frames > 2';
  const variants = [
    ['static', staticServer.url, 'window.ready'],
    ['timer', staticServer.url + 'loop.html', 'window.ready'],
    ['worker', staticServer.url + 'worker.html', 'window.ready'],
    ['game', server.url + '?no-offline', game],
    // Sound allowed by a click and nothing playing, as at the selection after the first key.
    ['clicked', server.url + '?no-offline', game, (p) => p.click(10, 10)],
  ];
  if (otherServer) variants.push(['other', otherServer.url, game]);
  const runs = Object.fromEntries(variants.map(([name]) => [name, []]));
  for (let i = 0; i < idleRuns; ++i)
    for (const [name, url, settle, prepare] of variants) runs[name].push(await idleCpu(browser, url, settle, prepare));
  await staticServer.close();
  if (otherServer) await otherServer.close();
  rmSync(staticDir, { recursive: true, force: true });

  const tab = (name) => runs[name].map((r) => sum(r, (kind) => kind === 'page'));
  const all = (name) => runs[name].map((r) => sum(r));
  const gpu = (name) => runs[name].map((r) => sum(r, (kind) => kind === 'gpu-process'));
  const [g, s, l, c] = ['game', 'static', 'timer', 'clicked'].map((n) => median(tab(n)));
  const paired = median(tab('game').map((v, i) => v / tab('static')[i]));
  console.log(`Idle CPU of the tab (the renderer process of the page, as Chromium's task manager counts a tab),` +
    ` ${idleSeconds} s each, median of ${idleRuns} interleaved runs:`);
  console.log(`  waiting game ${percent(g)} % of a core, static canvas ${percent(s)} %: ${(g / s).toFixed(2)}x` +
    ` (paired runs ${paired.toFixed(2)}x; limit 1.2x: ${g <= 1.2 * s ? 'met' : 'missed'})`);
  console.log(`  the static page with only an empty 75 ms timer ${percent(l)} %, ${(l / s).toFixed(2)}x the static page:` +
    ` the floor of any loop that wakes every 75 ms; the game is ${(g / l).toFixed(2)}x that floor` +
    ` (${((g - l) / 1e3 / (idleSeconds * 1000 / 75)).toFixed(0)} us of work a frame above it)`);
  console.log(`  the same timer in a worker ${percent(median(tab('worker')))} %;` +
    ` the game after a click allowed sound, nothing playing: ${percent(c)} %`);
  if (otherServer) {
    const o = median(tab('other'));
    const pairedOther = median(tab('game').map((v, i) => v / tab('other')[i]));
    console.log(`  the other build's waiting game (${otherSite}) ${percent(o)} %: ${(o / s).toFixed(2)}x the static page,` +
      ` ${(o / l).toFixed(2)}x the timer floor (${((o - l) / 1e3 / (idleSeconds * 1000 / 75)).toFixed(0)} us a frame` +
      ` above it); this build against it ${(g / o).toFixed(2)}x (paired runs ${pairedOther.toFixed(2)}x);` +
      ` runs ${tab('other').map(percent).join(', ')}`);
  }
  const row = (label, f) => console.log(`  ${label.padEnd(30)}` +
    ['game', 'static', 'timer', 'worker', 'clicked'].map((n) => `${n} ${percent(median(f(n)))}`).join(', '));
  row('the GPU process (shared):', gpu);
  row('the whole browser (noisy):', all);
  console.log(`  tab runs: game ${tab('game').map(percent).join(', ')}; static ${tab('static').map(percent).join(', ')};` +
    ` timer ${tab('timer').map(percent).join(', ')}; worker ${tab('worker').map(percent).join(', ')};` +
    ` clicked ${tab('clicked').map(percent).join(', ')}`);
  // The busiest threads of the page and the shared processes.
  const names = new Set();
  for (const list of Object.values(runs)) for (const r of list) for (const name of r.keys()) names.add(name);
  const table = [...names].map((name) => [name, ['game', 'static', 'timer', 'worker', 'clicked'].map((n) =>
    median(runs[n].map((r) => r.get(name) || 0)))]).sort((a, b) => Math.max(...b[1]) - Math.max(...a[1]));
  console.log(`  busiest threads (% of a core, median)    game  static   timer  worker clicked`);
  for (const [name, values] of table.slice(0, 10))
    console.log(`    ${name.padEnd(36).slice(0, 36)}${values.map((v) => percent(v).padStart(8)).join('')}`);
} finally {
  await browser.close();
  await server.close();
}
