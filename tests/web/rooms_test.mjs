// Online rooms from a tab: a relay on loopback serves the page and its rooms
// on one port; a page hosts, a desktop headless machine and another page join
// by the code, and every machine's rules hash agrees frame by frame with the
// host's; a wrong code and a relay that goes away are told in plain words.
//   node --test tests/web/rooms_test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TW_WEB_ROOMS_SITE || join(root, 'build-web', 'site');
const relayExe = join(root, 'build', 'relay', 'tumblewick-relay');
const netplayExe = join(root, 'build', 'tools', 'netplay', 'tumblewick-netplay');

let browser;
let work;

function startRelay() {
  const portFile = join(work, `relay-${Date.now()}.port`);
  const child = spawn(relayExe, ['--bind', '127.0.0.1', '--port', '0', '--metrics-port', '0', '--port-file', portFile,
    '--web-root', site], { stdio: ['ignore', 'ignore', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return new Promise((resolve, reject) => {
    let tries = 0;
    const look = () => {
      let port = 0;
      try { port = Number(readFileSync(portFile, 'utf8').trim().split(/\s+/)[0]); } catch { /* not yet */ }
      if (port > 0) resolve({ port, child, exited, stop: () => { child.kill('SIGTERM'); return exited; } });
      else if (++tries > 200) reject(new Error('the relay did not start'));
      else setTimeout(look, 25);
    };
    look();
  });
}

// A desktop machine without a screen, its bot at the keys, writing each
// frame's rules hash.
function desktopJoiner(port, code, trace, frames) {
  const child = spawn(netplayExe, ['--machine', '--via-relay', `127.0.0.1:${port}`, '--join-code', code,
    '--trace', trace, '--full-trace', '--help-pages', '--quit-after', String(frames), '--players', '2',
    '--bot-seed', '3', '--join-timeout', '10000'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
  return new Promise((resolve) => child.on('exit', (status) => { clearTimeout(timer); resolve({ status, out }); }));
}

function traceHashes(file) {
  const hashes = new Map();
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const m = /^(\d+) rules (\d+)/.exec(line);
    if (m) hashes.set(Number(m[1]), m[2]);
  }
  return hashes;
}

async function pageHashes(page) {
  return new Map(JSON.parse(await page.evaluate('JSON.stringify(tumblewickRooms.rooms.frames)')));
}

// Every frame both saw, the same state; and enough of them, with the game moving.
function assertSameGame(host, other, least) {
  let common = 0;
  const seen = new Set();
  for (const [frame, hash] of other) {
    if (!host.has(frame)) continue;
    ++common;
    seen.add(hash);
    assert.equal(hash, host.get(frame), `frame ${frame}: the rules differ from the host's`);
  }
  assert.ok(common >= least, `only ${common} frames in common`);
  assert.ok(seen.size > 1, 'the game never moved: nothing was compared');
}

async function status(page) {
  return page.evaluate('document.getElementById("rooms-status").textContent');
}

async function openPage(port, hash) {
  const page = await browser.newPage({ isolated: true });
  await page.goto(`http://127.0.0.1:${port}/${hash}`);
  return page;
}

async function hostPage(port) {
  const page = await openPage(port, '#host');
  await page.waitFor('window.tumblewickRooms && tumblewickRooms.rooms.last', { timeout: 20000, what: 'the room' });
  const last = JSON.parse(await page.evaluate('JSON.stringify(tumblewickRooms.rooms.last)'));
  assert.equal(last.what, 'hosting', `the page did not host: ${last.text}`);
  assert.match(last.text, /^[A-HJ-NP-Z2-9]{6}$/);
  const link = await page.evaluate('document.getElementById("rooms-url").value');
  assert.equal(link, `http://127.0.0.1:${port}/#${last.text}`);
  return { page, code: last.text };
}

// The host's keyboard picks its figure and the bot's, so the game moves on.
async function playHost(page, until) {
  const keys = ['Space', 'ArrowRight', 'Space', 'KeyC', 'Space', 'Space', 'ArrowRight', 'Space'];
  for (let i = 0; !(await until()); ++i) {
    await page.press(keys[i % keys.length]);
    await new Promise((r) => setTimeout(r, 150));
  }
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'tw-rooms-'));
  browser = await launchBrowser({ width: 1280, height: 1000 });
});

after(async () => {
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('online rooms from the page', () => {
  it('a page hosts, a desktop machine and a second page join by the code, and all play the same game', async () => {
    const relay = await startRelay();
    try {
      const { page, code } = await hostPage(relay.port);
      const trace = join(work, 'desktop.trace');
      const desktop = desktopJoiner(relay.port, code, trace, 400);
      // The second page comes by the link, as a friend would.
      const guest = await openPage(relay.port, `#${code}`);
      await guest.waitFor('tumblewickRooms.rooms.last && tumblewickRooms.rooms.last.what === "joined"',
        { timeout: 20000, what: 'the second page in' });
      let finished = null;
      desktop.then((r) => { finished = r; });
      await playHost(page, async () => finished !== null);
      assert.equal(finished.status, 0, finished.out);
      assert.match(finished.out, /desyncs=0/);
      const host = await pageHashes(page);
      assertSameGame(host, traceHashes(trace), 300);
      assertSameGame(host, await pageHashes(guest), 300);
      assert.match(await status(guest), /machines 1,2,3|machines 1,3/i);
      // The host leaves: the guest is told so in words.
      await page.close();
      await guest.waitFor('/host/i.test(document.getElementById("rooms-status").textContent) || ' +
        'document.getElementById("box").open', { timeout: 20000, what: 'word of the host leaving' });
    } finally {
      await relay.stop();
    }
  });

  it('a wrong code says so in plain words, and no game starts as a room', async () => {
    const relay = await startRelay();
    try {
      const page = await openPage(relay.port, '#ABCDEF');
      await page.waitFor('tumblewickRooms.rooms.last', { timeout: 20000, what: 'the join refused' });
      assert.equal(await page.evaluate('tumblewickRooms.rooms.last.what'), 'failed');
      assert.match(await status(page), /no room has that code/i);
      const typo = await openPage(relay.port, '#AB1');
      await typo.waitFor('document.getElementById("rooms-status") !== null');
      assert.match(await status(typo), /no room code/i);
    } finally {
      await relay.stop();
    }
  });

  it('the relay gone: the joining page says the link is lost', async () => {
    const relay = await startRelay();
    let stopped = false;
    try {
      const { page, code } = await hostPage(relay.port);
      const guest = await openPage(relay.port, `#${code}`);
      await guest.waitFor('tumblewickRooms.rooms.last && tumblewickRooms.rooms.last.what === "joined"',
        { timeout: 20000, what: 'the page in' });
      relay.child.kill('SIGKILL');
      await relay.exited;
      stopped = true;
      // The host plays on alone; the joiner has lost its only way to the host.
      for (const p of [guest]) {
        await p.waitFor('/relay is gone|lost|no word/i.test(document.getElementById("rooms-status").textContent) || ' +
          'document.getElementById("box").open', { timeout: 20000, what: 'word of the lost relay' });
      }
    } finally {
      if (!stopped) await relay.stop();
    }
  });
});
