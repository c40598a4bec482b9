// Benchmarks of the web build in the system's headless Chromium:
//   node bench/web_bench.mjs [build-web/site]
// - transfer: the bytes of the page, script, WebAssembly and pictures, as a
//   plain static host sends them and gzip-compressed as most hosts do;
// - first frame: milliseconds from navigation to the first frame on the canvas;
// - idle CPU: the whole browser's CPU while a game waits at the selection,
//   against the same page showing that frame on a static canvas.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../tests/web/devtools.mjs';
import { serve } from '../tests/web/server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || join(root, 'build-web', 'site');
const loads = 7;
const idleSeconds = Number(process.env.TW_IDLE_SECONDS || 20);
const idleRuns = Number(process.env.TW_IDLE_RUNS || 5);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';

// CPU seconds of a process and all its descendants, from /proc.
function treeCpu(rootPid) {
  const parents = new Map();
  const cpu = new Map();
  const tick = 100;  // USER_HZ on Linux
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
    } catch (e) { /* gone */ }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === rootPid) { total += seconds; break; }
    }
  }
  return total;
}

async function idleCpu(browser, url, settle) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitFor(settle, { timeout: 20000 });
  await new Promise((r) => setTimeout(r, 2000));
  const start = treeCpu(browser.child.pid);
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const used = treeCpu(browser.child.pid) - start;
  await browser.send('Target.closeTarget', { targetId: page.targetId });
  return used / idleSeconds;
}

const server = await serve(site);
const browser = await launchBrowser({ width: 1280, height: 1000 });
try {
  // Transfer and first frame, each load from nothing (the server forbids caching).
  const firstFrames = [];
  let shipped = [];
  for (let i = 0; i < loads; ++i) {
    server.sent.length = 0;
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitFor('window.tumblewick && tumblewick.frames > 0');
    firstFrames.push(await page.evaluate('tumblewick.firstFrameAt'));
    shipped = server.sent.filter((s) => s.path !== '/sounds.pack.gz').map((s) => s.path);
    await browser.send('Target.closeTarget', { targetId: page.targetId });
  }
  let plain = 0, gzipped = 0;
  const rows = [];
  for (const path of [...new Set(shipped)]) {
    const bytes = readFileSync(join(site, path === '/' ? 'index.html' : path));
    const packed = path.endsWith('.gz') ? bytes.length : gzipSync(bytes, { level: 9 }).length;
    plain += bytes.length;
    gzipped += packed;
    rows.push(`  ${path.padEnd(22)} ${kb(bytes.length).padStart(12)} ${kb(packed).padStart(12)}`);
  }
  const sounds = readFileSync(join(site, 'sounds.pack.gz')).length;
  console.log('Transfer before the first frame (path, as sent, gzip):');
  console.log(rows.join('\n'));
  console.log(`  total ${kb(plain)} as a plain static host sends it, ${kb(gzipped)} gzip-compressed` +
    ` (limit 4096 KiB); the sounds follow after the first frame: ${kb(sounds)}`);
  console.log(`First frame after navigation: median ${median(firstFrames).toFixed(0)} ms of ${loads} loads` +
    ` (${firstFrames.map((t) => t.toFixed(0)).join(', ')}; limit 1500 ms)`);

  // The static page: the same page, its canvas holding the selection frame, no game.
  const staticDir = mkdtempSync(join(tmpdir(), 'tw-static-'));
  const page = await browser.newPage();
  await page.goto(server.url);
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
  const staticServer = await serve(staticDir);
  const staticCpu = [], gameCpu = [], loopCpu = [];
  for (let i = 0; i < idleRuns; ++i) {
    staticCpu.push(await idleCpu(browser, staticServer.url, 'window.ready'));
    loopCpu.push(await idleCpu(browser, staticServer.url + 'loop.html', 'window.ready'));
    gameCpu.push(await idleCpu(browser, server.url, 'window.tumblewick && tumblewick.frames > 2'));
  }
  await staticServer.close();
  rmSync(staticDir, { recursive: true, force: true });
  const s = median(staticCpu), g = median(gameCpu), l = median(loopCpu);
  console.log(`Idle CPU, the whole browser, ${idleSeconds} s each, median of ${idleRuns} interleaved:` +
    ` waiting game ${(g * 100).toFixed(2)} % of a core, static canvas ${(s * 100).toFixed(2)} %` +
    ` (${(g / s).toFixed(2)}x; limit 1.2x); the static page with an empty 75 ms timer ${(l * 100).toFixed(2)} %` +
    ` (the game ${(g / l).toFixed(2)}x that floor)`);
  console.log(`  runs: game ${gameCpu.map((v) => (v * 100).toFixed(2)).join(', ')};` +
    ` static ${staticCpu.map((v) => (v * 100).toFixed(2)).join(', ')};` +
    ` timer ${loopCpu.map((v) => (v * 100).toFixed(2)).join(', ')}`);
} finally {
  await browser.close();
  await server.close();
}
