// A desync found by a page: the page links no file system, so its replay
// script and trace go to the browser (the console and Module.twDumps), whole
// and consistent with each other, and the player is told where they are.
//   node --test tests/web/desync_test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = join(root, 'build-web', 'site');
const relayExe = join(root, 'build', 'relay', 'tumblewick-relay');
const netplayExe = join(root, 'build', 'tools', 'netplay', 'tumblewick-netplay');

let browser;
let work;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'tw-desync-'));
  browser = await launchBrowser({ width: 1280, height: 1000 });
});

after(async () => {
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function startRelay() {
  const portFile = join(work, 'relay.port');
  const child = spawn(relayExe, ['--bind', '127.0.0.1', '--port', '0', '--metrics-port', '0', '--port-file', portFile,
    '--web-root', site], { stdio: ['ignore', 'ignore', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  for (let tries = 0; tries < 400; ++tries) {
    try {
      const port = Number(readFileSync(portFile, 'utf8').trim().split(/\s+/)[0]);
      if (port > 0) return { port, stop: () => { child.kill('SIGTERM'); return exited; } };
    } catch { /* not written yet */ }
    await new Promise((r) => setTimeout(r, 25));
  }
  child.kill('SIGKILL');
  throw new Error('the relay did not start');
}

it('a desktop joiner whose records go wrong: the page host finds it and hands over its dump', async () => {
  const relay = await startRelay();
  let joiner = null;
  try {
    const page = await browser.newPage({ isolated: true });
    await page.goto(`http://127.0.0.1:${relay.port}/#host`);
    await page.waitFor('window.tumblewickRooms && tumblewickRooms.rooms.last', { timeout: 20000, what: 'the room' });
    const code = await page.evaluate('tumblewickRooms.rooms.last.text');
    assert.match(code, /^[A-HJ-NP-Z2-9]{6}$/, 'the page did not host');
    // The joiner's bot plays its seat; its own records go wrong after frame 150.
    const child = spawn(netplayExe, ['--machine', '--via-relay', `127.0.0.1:${relay.port}`, '--join-code', code,
      '--quit-after', '2000', '--players', '2', '--bot-seed', '3', '--join-timeout', '10000', '--corrupt-at', '150',
      '--dump', join(work, 'joiner')], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), 90000);
    joiner = new Promise((resolve) => child.on('exit', (status) => { clearTimeout(timer); resolve(status); }));
    // The host's keys pick its figure and the computer's, so the frames move on.
    const keys = ['Space', 'ArrowRight', 'Space', 'KeyC', 'Space', 'Space', 'ArrowRight', 'Space'];
    for (let i = 0; !(await page.evaluate('(Module.twDumps || []).length > 0')); ++i) {
      assert.ok(i < 600, 'no desync was found in 90 s');
      await page.press(keys[i % keys.length]);
      await new Promise((r) => setTimeout(r, 150));
    }
    const dumps = JSON.parse(await page.evaluate('JSON.stringify(Module.twDumps)'));
    assert.equal(dumps.length, 1);
    const [dump] = dumps;
    assert.equal(dump.name, 'tumblewick-desync-machine1');

    // The script: a header with the seed, then keys and runs of frames.
    const script = dump.script.split('\n').filter((l) => l !== '');
    assert.match(script[0], /^# machine 1 of a network game/);
    assert.match(script[1], /^#seed \d+$/);
    let scripted = 0;
    for (const line of script.slice(2)) {
      const m = /^(?:frame (\d+)|key 0x[0-9a-f]{2})$/.exec(line);
      assert.ok(m, `not a script line: ${line}`);
      if (m[1]) scripted += Number(m[1]);
    }
    // The trace: every frame drawn, in order, each with its hash; the same
    // frames as the script plays and the same keys in the same frames.
    const trace = dump.trace.split('\n').filter((l) => l !== '');
    assert.ok(trace.length > 150, `the trace stops at frame ${trace.length}, before the records went wrong`);
    const traced = [];
    trace.forEach((line, i) => {
      const m = /^frame (\d+) hash [0-9a-f]{16} keys((?: 0x[0-9a-f]{2})*)$/.exec(line);
      assert.ok(m, `not a trace line: ${line}`);
      assert.equal(Number(m[1]), i);
      traced.push(...m[2].trim().split(' ').filter((k) => k !== ''));
    });
    assert.equal(scripted, trace.length);
    assert.deepEqual(script.filter((l) => l.startsWith('key ')).map((l) => l.slice(4)), traced);
    assert.ok(traced.length > 0, 'no key moved the game: nothing was compared');

    // The player is told where the dump went; no file system came with the page.
    // The box's text stays after a key closes it (the test's keys may race the box).
    const told = 'JSON.stringify({ status: document.getElementById("rooms-status").textContent, ' +
      'box: document.getElementById("box-text").textContent })';
    let seen = {};
    for (let i = 0; i < 200; ++i) {
      seen = JSON.parse(await page.evaluate(told));
      if (/browser.s console/i.test(seen.status + seen.box)) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.match(seen.status + ' ' + seen.box, /replay script and trace are in the browser's console: tumblewick-desync-machine1\.replay\.txt/);
    assert.equal(await page.evaluate('typeof FS'), 'undefined');
    assert.equal(await joiner, 3, `the joiner did not end on the desync:\n${out}`);
  } finally {
    await relay.stop();
  }
});
