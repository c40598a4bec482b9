// Online rooms from a tab: a relay on loopback serves the page and its rooms
// on one port; a page hosts, a desktop headless machine and another page join
// by the code, and every machine's rules hash agrees frame by frame with the
// host's; a wrong code and a relay that goes away are told in plain words; a
// tab that reloads comes back to its seats; hidden and frozen tabs keep up; a
// desktop host plays whole games with pages, one of them over a bad line.
//   node --test tests/web/rooms_test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';
import { startSlowLink } from './slow_link.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TW_WEB_ROOMS_SITE || join(root, 'build-web', 'site');
const relayExe = join(root, 'build', 'relay', 'tumblewick-relay');
const netplayExe = join(root, 'build', 'tools', 'netplay', 'tumblewick-netplay');

let browser;
let work;

// fast: no allowance of messages and bytes a second, for a host that runs
// the game as fast as its machines can follow rather than at its pace.
function startRelay({ fast = false } = {}) {
  const portFile = join(work, `relay-${Date.now()}.port`);
  const unlimited = fast ? ['--messages-per-second', '1000000', '--bytes-per-second', '100000000'] : [];
  const child = spawn(relayExe, ['--bind', '127.0.0.1', '--port', '0', '--metrics-port', '0', '--port-file', portFile,
    '--web-root', site, ...unlimited], { stdio: ['ignore', 'ignore', 'inherit'] });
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

// A desktop machine that hosts: its bot plays its seats; the pages' seats
// are what the pages pick. It runs as fast as the slowest machine lets it
// (the lead), a few frames a millisecond at most while friends come, and
// ends a while after someone has won.
function desktopHost(port, trace, machines, lead) {
  const child = spawn(netplayExe, ['--machine', '--host', '--via-relay', `127.0.0.1:${port}`, '--trace', trace,
    '--full-trace', '--help-pages', '--players', '2', '--bot-seed', '5', '--seed', '11', '--wait-machines',
    String(machines), '--max-lead', String(lead), '--frame-ms', '2'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  let codeSeen;
  const code = new Promise((resolve) => { codeSeen = resolve; });
  child.stdout.on('data', (d) => {
    out += d;
    const m = /code ([A-Z0-9]{6})/.exec(out);
    if (m) codeSeen(m[1]);
  });
  const timer = setTimeout(() => child.kill('SIGKILL'), 400000);
  const done = new Promise((resolve) => child.on('exit', (status) => {
    clearTimeout(timer);
    codeSeen(null);
    resolve({ status, out });
  }));
  return { code, done, kill: () => child.kill('SIGKILL') };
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

// A page that joined early saw the whole game from then on, to the host's
// last frames: every frame of it there, each the host's.
function assertWholeGame(host, page) {
  const last = Math.max(...host.keys());
  const first = Math.min(...page.keys());
  assert.ok(first < 2000, `the page's first frame was ${first}`);
  for (let f = first; f <= last - 64; ++f) {
    assert.ok(page.has(f), `the page has no frame ${f} of the host's ${last}`);
    assert.equal(page.get(f), host.get(f), `frame ${f}: the rules differ from the host's`);
  }
}

async function status(page) {
  return page.evaluate('document.getElementById("rooms-status").textContent');
}

// Who is in, as the caption says, beside the news.
async function seats(page) {
  return page.evaluate('document.getElementById("rooms-seats").textContent');
}

// silent: a page without sound, which a browser slows when hidden (one that
// plays sound it leaves alone).
async function openPage(port, hash, { on = browser, query = '', silent = false } = {}) {
  const page = await on.newPage({ isolated: true });
  if (silent) {
    await page.send('Page.addScriptToEvaluateOnNewDocument',
      { source: 'delete window.AudioContext; delete window.webkitAudioContext;' });
  }
  await page.goto(`http://127.0.0.1:${port}/${query}${hash}`);
  return page;
}

const joinedExpr = 'window.tumblewickRooms && tumblewickRooms.rooms.last && tumblewickRooms.rooms.last.what === "joined"';

async function joinPage(port, code, options = {}) {
  const page = await openPage(port, `#${code}`, options);
  try {
    await page.waitFor(joinedExpr, { timeout: 30000, what: 'the page in the room' });
  } catch (e) {
    const said = await page.evaluate('document.getElementById("rooms-status") && document.getElementById("rooms-status").textContent');
    throw new Error(`${e.message}; the page says: ${said}`);
  }
  return page;
}

// This machine's number in the room, as its caption says.
async function machineOf(page) {
  const m = /machine (\d) in room/.exec(await page.evaluate('document.title'));
  return m ? Number(m[1]) : 0;
}

async function lastFrame(page) {
  return page.evaluate('(tumblewickRooms.rooms.frames.at(-1) || [0])[0]');
}

// The gaps between a page's frames from `since` (performance.now()) on.
async function frameGaps(page, since) {
  const times = await page.evaluate(`tumblewickRooms.rooms.frames.filter((f) => f[2] >= ${since}).map((f) => f[2])`);
  const gaps = [];
  for (let i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
  gaps.sort((a, b) => a - b);
  const at = (q) => (gaps.length ? gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * q))] : NaN);
  const span = times.length > 1 ? times[times.length - 1] - times[0] : NaN;
  return { frames: times.length, median: at(0.5), p90: at(0.9), max: at(1), perSecond: (times.length - 1) / span * 1000 };
}

const cadence = (g) => `${g.frames} frames, ${g.perSecond.toFixed(1)} a second, ms apart: median ${g.median.toFixed(0)}, ` +
  `p90 ${g.p90.toFixed(0)}, max ${g.max.toFixed(0)}`;

// Each page at its keys in turn: a pick for itself, a computer's or a move,
// whichever its turn allows; keys out of turn are dropped by the rules.
async function playPages(pages, until, keys = ['Space', 'ArrowRight', 'Space', 'KeyC', 'Space', 'Space', 'ArrowRight', 'Space']) {
  for (let i = 0; !(await until()); ++i) {
    for (const p of pages) await p.press(keys[i % keys.length]);
    await new Promise((r) => setTimeout(r, 150));
  }
}

async function hostPage(port, options = {}) {
  const page = await openPage(port, '#host', options);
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
      assert.match(await seats(guest), /machines 1,2,3|machines 1,3/i);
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

  it('the relay gone: the joining page says the link is lost, the host page that the relay is gone', async () => {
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
      // The joiner has lost its only way to the host; the host plays on
      // alone and says so, as a desktop host would, in its status and caption.
      for (const p of [guest]) {
        await p.waitFor('/relay is gone|lost|no word/i.test(document.getElementById("rooms-status").textContent) || ' +
          'document.getElementById("box").open', { timeout: 20000, what: 'word of the lost relay' });
      }
      await page.waitFor('/relay is gone/i.test(document.getElementById("rooms-status").textContent)',
        { timeout: 20000, what: 'the host page telling of the lost relay' });
      assert.match(await status(page), /nobody can join or come back/i);
      assert.match(await page.evaluate('document.title'), /the relay is gone/);
      // The game goes on here: frames keep coming after the relay went.
      const after = await lastFrame(page);
      await page.waitFor(`tumblewickRooms.rooms.frames.at(-1)[0] > ${after + 10}`, { timeout: 20000, what: 'the game going on' });
    } finally {
      if (!stopped) await relay.stop();
    }
  });

  it('a joining tab that reloads comes back to its own seats; a fresh tab with the link is a new machine', { timeout: 420000 }, async () => {
    const relay = await startRelay();
    try {
      const { page, code } = await hostPage(relay.port);
      const guest = await joinPage(relay.port, code);
      assert.equal(await machineOf(guest), 2);
      await playPages([page, guest], async () => (await lastFrame(page)) >= 200);
      // The secret is in no link and, while the game runs, not even in the
      // tab's storage, where a duplicated tab would take it.
      assert.equal(await guest.evaluate('location.href'), `http://127.0.0.1:${relay.port}/#${code}`);
      assert.equal(await guest.evaluate(`sessionStorage.getItem("tumblewick-rejoin-${code}")`), null);
      await guest.evaluate('window.beforeReload = true');
      await guest.reload();
      await guest.waitFor(`!window.beforeReload && ${joinedExpr}`, { timeout: 30000, what: 'the tab back in the room' });
      assert.equal(await machineOf(guest), 2, 'the reloaded tab came back as another machine');
      const back = await lastFrame(page);
      await playPages([page, guest], async () => (await lastFrame(page)) >= back + 300);
      // From its return on, every frame it drew is the host's.
      assertSameGame(await pageHashes(page), await pageHashes(guest), 250);
      // Never printed: the secret the tab keeps for its next start.
      await guest.evaluate('dispatchEvent(new PageTransitionEvent("pagehide"))');
      const secret = await guest.evaluate(`sessionStorage.getItem("tumblewick-rejoin-${code}")`);
      assert.match(secret || '', /^[0-9]{6,20}$/, 'the tab kept no secret');
      assert.ok(!guest.console.some((line) => line.includes(secret)), 'the secret was printed');
      // Another tab of the same browser has storage of its own: a new machine.
      const fresh = await browser.newPage({ context: guest.ownContext });
      await fresh.goto(`http://127.0.0.1:${relay.port}/#${code}`);
      await fresh.waitFor(joinedExpr, { timeout: 30000, what: 'the fresh tab in' });
      assert.equal(await machineOf(fresh), 3);
      await fresh.close();
    } finally {
      await relay.stop();
    }
  });

  it('hidden and frozen joining tabs keep up, and a hidden host keeps the room going', { timeout: 420000 }, async () => {
    // Hidden tabs slowed as a browser slows them for its users.
    const slowed = await launchBrowser({ width: 800, height: 700, throttled: true });
    const relay = await startRelay();
    try {
      const { page, code } = await hostPage(relay.port, { on: slowed, silent: true });
      const guest = await joinPage(relay.port, code, { on: slowed, silent: true });
      assert.equal(await page.evaluate('typeof AudioContext'), 'undefined');
      await playPages([page, guest], async () => (await lastFrame(page)) >= 150);
      const now = (p) => p.evaluate('performance.now()');
      const reached = (p, frame, what) =>
        p.waitFor(`(tumblewickRooms.rooms.frames.at(-1) || [0])[0] >= ${frame}`, { timeout: 30000, what });

      // Hidden joiner: it follows the host's frames as they come.
      await guest.minimise(true);
      assert.equal(await guest.evaluate('document.visibilityState'), 'hidden');
      let since = await now(guest);
      let from = await lastFrame(page);
      await playPages([page], async () => (await lastFrame(page)) >= from + 60);
      await reached(guest, (await lastFrame(page)) - 16, 'the hidden joiner keeping up');
      const hiddenJoiner = await frameGaps(guest, since);
      await guest.minimise(false);

      // Hidden host: its own timers slowed to one a second, and still the
      // joiner gets the frames at the game's pace.
      await page.minimise(true);
      assert.equal(await page.evaluate('document.visibilityState'), 'hidden');
      since = await now(page);
      from = await lastFrame(guest);
      await reached(guest, from + 60, 'the joiner getting frames from a hidden host');
      const hiddenHost = await frameGaps(page, since);
      await page.minimise(false);
      assertSameGame(await pageHashes(page), await pageHashes(guest), 250);

      // Frozen joiner: nothing runs in it, and the browser closes its socket
      // as it wakes it; it comes back by its link to its own seats and
      // catches up on what it missed.
      await guest.evaluate('window.beforeFreeze = true');
      await guest.freeze(true);
      from = await lastFrame(page);
      await playPages([page], async () => (await lastFrame(page)) >= from + 40);
      await guest.freeze(false);
      const missed = await lastFrame(page);
      await guest.waitFor(`!window.beforeFreeze && ${joinedExpr}`, { timeout: 30000, what: 'the woken tab back in' });
      assert.equal(await machineOf(guest), 2, 'the woken tab came back as another machine');
      await reached(guest, missed, 'the woken joiner catching up');
      from = await lastFrame(page);
      await playPages([page, guest], async () => (await lastFrame(page)) >= from + 100);
      assertSameGame(await pageHashes(page), await pageHashes(guest), 80);
      console.log(`hidden joiner: ${cadence(hiddenJoiner)}; hidden host: ${cadence(hiddenHost)}`);
    } finally {
      await relay.stop();
      await slowed.close();
    }
  });

  // A whole game, desktop host and two pages: every frame any page drew is
  // the host's, and the game ran to its end. `slow` puts the second page
  // behind a bad line of its own.
  async function wholeGame({ slow }) {
    const relay = await startRelay({ fast: true });
    const line = slow ? await startSlowLink({ toPort: relay.port, seed: 7 }) : null;
    const trace = join(work, `host-${slow ? 'slow' : 'plain'}.trace`);
    // Over the bad line the lead covers its round trip, as it would the game's pace.
    const host = desktopHost(relay.port, trace, 3, slow ? 200 : 32);
    try {
      const code = await host.code;
      assert.ok(code, 'the desktop host opened no room');
      const first = await joinPage(relay.port, code);
      const second = await joinPage(relay.port, code, slow ? { query: `?relay=127.0.0.1:${line.port}` } : {});
      let finished = null;
      host.done.then((r) => { finished = r; });
      // The pages pick computers for their seats, so the game needs none of their keys after.
      await playPages([first, second], async () => finished !== null, ['ArrowRight', 'KeyC']);
      assert.equal(finished.status, 0, finished.out);
      assert.match(finished.out, /won=1/, 'the game did not end with a winner');
      assert.match(finished.out, /desyncs=0/);
      const hashes = traceHashes(trace);
      for (const page of [first, second]) assertWholeGame(hashes, await pageHashes(page));
      if (slow) assert.ok(line.counts().stalls > 0, 'the bad line never stalled');
      return { frames: hashes.size };
    } finally {
      host.kill();
      if (line) await line.stop();
      await relay.stop();
    }
  }

  // A whole game runs for a minute on real time beside the rest of the suite:
  // a failed one is played once more, as the test command does for the
  // multi-process games, and its first failure stays in the log.
  async function wholeGameTwice(how) {
    try {
      return await wholeGame(how);
    } catch (e) {
      console.log(`whole game${how.slow ? ' over the bad line' : ''}: failed once (${e.message}); once more`);
      return await wholeGame(how);
    }
  }

  it('a desktop host and two pages play a whole game, every page\'s frames the host\'s', { timeout: 420000 }, async () => {
    const { frames } = await wholeGameTwice({ slow: false });
    console.log(`whole game: ${frames} frames`);
  });

  it('a whole game with one page behind a slow, stalling line to the relay', { timeout: 420000 }, async () => {
    const { frames } = await wholeGameTwice({ slow: true });
    console.log(`whole game over the bad line: ${frames} frames`);
  });
});
