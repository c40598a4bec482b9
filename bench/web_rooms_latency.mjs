// Key to screen through tumblewick-relay on loopback, browser and desktop
// machines in every pairing, all in one run against one relay:
//   node bench/web_rooms_latency.mjs [KEYS]      (KEYS a machine, default 100)
// after scripts/build.sh (the relay, the desktop headless machine) and
// scripts/web.sh (build-web/test, the taped page, which says where the
// selection's cursor stands). Pairs, host first: desktop-desktop,
// browser-browser, browser-desktop, desktop-browser, in turn, twice over.
//
// A probe is the desktop machine's own (tools/netplay --probes): while this
// machine picks, a Right arrow comes down at a random moment of a frame's
// pause, and the time runs until the first frame drawn with the cursor moved.
// In the page the key is a keydown on the window (the page's own listener
// takes it as a real one) and the frame is the one handed to the canvas
// (frameDone, right after its pixels went out); both clocks are the
// machine's own, so no clocks are compared across machines. A joiner's keys
// go to the host and back through the relay before its frame shows them;
// a host's show at its next frame.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../tests/web/devtools.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const keys = Number(process.argv[2] || 100);
const site = join(root, 'build-web', 'test');
const relayExe = join(root, 'build', 'relay', 'tumblewick-relay');
const netplayExe = join(root, 'build', 'tools', 'netplay', 'tumblewick-netplay');
const work = mkdtempSync(join(tmpdir(), 'tw-latency-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startRelay() {
  const portFile = join(work, 'relay.port');
  // Limits opened wide, as the desktop's own relay benchmark does: a probe
  // run is no attack.
  const child = spawn(relayExe, ['--bind', '127.0.0.1', '--port', '0', '--metrics-port', '0', '--port-file', portFile,
    '--web-root', site, '--messages-per-second', '1000000', '--bytes-per-second', '100000000'],
  { stdio: ['ignore', 'ignore', 'ignore'] });
  return (async () => {
    for (let i = 0; i < 400; ++i) {
      try {
        const port = Number(readFileSync(portFile, 'utf8').trim().split(/\s+/)[0]);
        if (port > 0) return { port, child };
      } catch { /* not yet */ }
      await sleep(25);
    }
    child.kill('SIGKILL');
    throw new Error('the relay did not start');
  })();
}

// The desktop headless machine with its probes; resolves with its figures.
function desktop(relayPort, role, code = null) {
  const args = ['--machine', '--bot-seed', '3', '--players', '2', '--input-delay', '-1', '--max-frames', '120000',
    '--link-timeout', '0', '--max-lead', '0', '--real-pause', '--probes', String(keys),
    '--via-relay', `127.0.0.1:${relayPort}`, '--dump', join(work, 'desync')];
  if (role === 'host') args.push('--host', '--port', '0', '--seed', '11', '--frame-ms', '0', '--wait-machines', '2');
  else args.push('--join-code', code, '--secret', '0', '--join-timeout', '20000');
  const child = spawn(netplayExe, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  let codeSeen;
  const gotCode = new Promise((resolve) => { codeSeen = resolve; });
  createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    const m = /^port \d+ code (\S+)/.exec(line);
    if (m) codeSeen(m[1]);
  });
  const timer = setTimeout(() => child.kill('SIGKILL'), (keys * 2 + 120) * 1000);
  const done = new Promise((resolve) => child.on('exit', (status) => {
    clearTimeout(timer);
    const m = lines.map((l) => /^latency machine=\d+ probes=(\d+) mean=([\d.]+) median=([\d.]+) p95=([\d.]+) max=([\d.]+)/
      .exec(l)).find((x) => x);
    resolve(m ? { probes: +m[1], mean: +m[2], median: +m[3], p95: +m[4], max: +m[5] }
      : { failed: `status ${status}: ${lines.slice(-3).join(' | ')}` });
  }));
  return { code: gotCode, done };
}

// What the page runs: the desktop probe's rules, on the page's own frames.
const pageProbe = (count) => `(() => {
  const probe = window.twProbe = { latencies: [], done: false, picked: false };
  let probing = false, pressedAt = 0, before = 0, since = 0, timer = null;
  const selection = () => Module._tw_web_selection();
  const key = (code, key) => {
    window.dispatchEvent(new KeyboardEvent('keydown', { code, key, bubbles: true }));
    window.dispatchEvent(new KeyboardEvent('keyup', { code, key, bubbles: true }));
  };
  const title = () => document.title;
  const me = () => { const m = /machine (\\d) in room/.exec(title()); return m ? Number(m[1]) : 1; };
  const frameDone = Module.tw.frameDone;
  Module.tw.frameDone = function () {
    frameDone.apply(this, arguments);
    const now = performance.now();
    ++since;
    if (probing && (selection() & 255) !== before) {
      probing = false;
      probe.latencies.push(now - pressedAt);
    }
    const picks = /machine (\\d) picks/.exec(title());
    const machines = /machines ([\\d,]+)/.exec(title());
    const mine = picks && Number(picks[1]) === me() && machines && machines[1].split(',').length >= 2;
    if (selection() >> 8 >= 2) probe.done = true;
    if (!mine || probing || timer !== null || probe.picked || since < 60) return;
    if (probe.latencies.length >= ${count}) {
      probe.picked = true;
      key('Space', ' ');
      return;
    }
    // At any moment of the next pause, as a finger comes down.
    timer = setTimeout(() => {
      timer = null;
      before = selection() & 255;
      probing = true;
      pressedAt = performance.now();
      key('ArrowRight', 'ArrowRight');
    }, Math.random() * 75);
  };
})()`;

async function browserMachine(browser, relayPort, role, code = null) {
  const page = await browser.newPage({ isolated: true });
  await page.goto(`http://127.0.0.1:${relayPort}/?no-offline#${role === 'host' ? 'host' : code}`);
  await page.waitFor('window.tumblewickRooms && tumblewickRooms.rooms.last && Module.tw', { timeout: 30000, what: 'the room' });
  const last = JSON.parse(await page.evaluate('JSON.stringify(tumblewickRooms.rooms.last)'));
  if (last.what !== (role === 'host' ? 'hosting' : 'joined')) throw new Error(`the page did not ${role}: ${last.text}`);
  await page.evaluate(pageProbe(keys));
  return { page, code: last.text };
}

function figures(latencies) {
  const l = [...latencies].sort((a, b) => a - b);
  return { probes: l.length, mean: l.reduce((s, v) => s + v, 0) / l.length, median: l[Math.floor(l.length / 2)],
    p95: l[Math.floor(l.length * 95 / 100)], max: l[l.length - 1] };
}

// One game of two machines, host first; the figures of each.
async function pair(browser, relayPort, hostKind, joinerKind) {
  let host, joiner, hostCode;
  if (hostKind === 'desktop') {
    host = desktop(relayPort, 'host');
    hostCode = await host.code;
  } else {
    host = await browserMachine(browser, relayPort, 'host');
    hostCode = host.code;
  }
  if (joinerKind === 'desktop') joiner = desktop(relayPort, 'join', hostCode);
  else joiner = await browserMachine(browser, relayPort, 'join', hostCode);
  const deadline = Date.now() + (keys * 2 + 120) * 1000;
  const pageDone = async (m) => {
    while (!(await m.page.evaluate('twProbe.done'))) {
      if (Date.now() > deadline) throw new Error('the probes did not finish');
      await sleep(200);
    }
    return figures(JSON.parse(await m.page.evaluate('JSON.stringify(twProbe.latencies)')));
  };
  const results = [];
  for (const m of [host, joiner]) results.push(m.page ? await pageDone(m) : null);
  // Both have picked: a page host ends the game as the desktop host does, Escape twice.
  if (host.page) {
    for (let i = 0; i < 2; ++i) {
      await host.page.evaluate("window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Escape', key: 'Escape' }))");
      await sleep(100);
    }
  }
  if (!host.page) results[0] = await host.done;
  if (!joiner.page) results[1] = await joiner.done;
  for (const m of [host, joiner]) if (m.page) await m.page.close();
  return results;
}

const show = (f) => (f.failed ? `failed (${f.failed})`
  : `mean ${f.mean.toFixed(1)}, median ${f.median.toFixed(1)}, p95 ${f.p95.toFixed(1)}, max ${f.max.toFixed(1)} ms` +
    ` (${f.probes} keys)`);

const relay = await startRelay();
const browser = await launchBrowser({ width: 1280, height: 1000 });
try {
  console.log(`Key to screen through tumblewick-relay on loopback, ${keys} keys a machine, each pairing twice:`);
  const pairs = [['desktop', 'desktop'], ['browser', 'browser'], ['browser', 'desktop'], ['desktop', 'browser']];
  for (let round = 0; round < 2; ++round) {
    for (const [h, j] of pairs) {
      const [hf, jf] = await pair(browser, relay.port, h, j);
      console.log(`  ${h} host, ${j} joiner: the joiner's keys ${show(jf)}; the host's ${show(hf)}`);
    }
  }
} finally {
  await browser.close();
  relay.child.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
