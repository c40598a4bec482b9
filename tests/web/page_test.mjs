// The page around the canvas in a real headless Chromium: phones and tablets
// by touch, gamepads, the offline copy, keys before the board, small windows.
//   node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';
import { bmpPixels, canvasPixels, firstDifference, runReplay } from './frames.mjs';
import { serve } from './server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TW_WEB_TEST_SITE || join(root, 'build-web', 'test');
const replay = process.env.TW_REPLAY || join(root, 'build', 'tools', 'replay', 'tumblewick-replay');
const shots = process.env.TW_WEB_SCREENSHOTS || join(root, 'build-web', 'screenshots');
const seed = 1;

const vk = { Space: 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, F1: 0x70,
  ShiftLeft: 0x10, KeyC: 0x43 };

let browser;
let server;
let scratch;

before(async () => {
  mkdirSync(shots, { recursive: true });
  scratch = mkdtempSync(join(tmpdir(), 'tw-page-test-'));
  server = await serve(site);
  browser = await launchBrowser({ width: 1280, height: 1000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A page in a browser context of its own: no offline copy carries over.
async function openPage(query, { viewport = null, beforeLoad = null, at = server, firstFrame = true } = {}) {
  const page = await browser.newPage({ isolated: true });
  if (viewport) await page.emulate(viewport);
  if (beforeLoad) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeLoad });
  await page.goto(at.url + (query ? '?' + query : ''));
  if (firstFrame)
    await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame' });
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors on the page');
  await page.close();
}

async function runFrames(page, count) {
  const target = (await page.evaluate('tumblewick.frames')) + count;
  await page.evaluate(`tumblewick.grant(${count})`);
  await page.waitFor(`tumblewick.frames >= ${target}`, { what: `frame ${target}`, timeout: 60000 });
}

async function rectOf(page, selector) {
  return page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
}

// A tap on the control that sends this key, and the key down and up queued.
async function tapKey(page, code) {
  const r = await rectOf(page, `#pad button[data-code="${code}"]`);
  const before = await page.evaluate('tumblewick.pendingEvents()');
  await page.tap(r.x + r.width / 2, r.y + r.height / 2);
  await page.waitFor(`tumblewick.pendingEvents() >= ${before + 2}`, { what: `${code} tapped` });
}

// A tap on the picture at its own pixel (x, y), whatever the canvas's scale.
async function tapPicture(page, x, y) {
  const r = await rectOf(page, '#screen');
  const before = await page.evaluate('tumblewick.pendingEvents()');
  await page.tap(r.x + (x + 0.5) * r.width / 640, r.y + (y + 0.5) * r.height / 480);
  await page.waitFor(`tumblewick.pendingEvents() >= ${before + 1}`, { what: `the tap at (${x}, ${y})` });
}

// The middle of square s's field, as the board lays the ring out: 40 pixel
// squares between 60 pixel corners, square 0 at the bottom right.
function squareCentre(s) {
  const [originX, originY, size, corner] = [582, 422, 40, 60];
  const x = s < 10 ? originX - s * size : s < 21 ? originX - (9 * size + corner) : s < 30 ? originX - (30 - s) * size : originX;
  const y = s > 30 ? originY - (40 - s) * size : s > 19 ? originY - (9 * size + corner) : s > 10 ? originY - (s - 10) * size : originY;
  const column = (s > 10 && s < 20) || s > 30;
  const width = s % 10 === 0 || column ? corner : size, height = s % 10 === 0 || !column ? corner : size;
  return [x - 2 + Math.floor(width / 2), y - 2 + Math.floor(height / 2)];
}

// A screenshot as RGB rows (ImageMagick decodes the PNG).
function pngPixels(png) {
  const file = join(scratch, `shot-${Date.now()}-${Math.random()}.png`);
  writeFileSync(file, png);
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
}

// One player takes the eight trophies in eight moves (1 + 4 each, a 4 for
// each trophy roll), all from the dice tape.
const quickWinRolls = [0, 10923, 16384, ...Array(6).fill([0, 16384, 16384]).flat(), 0, 16384];

describe('the page on phones, tablets, gamepads and small windows', () => {
  // In portrait the characters and the destinations are tapped on the board
  // itself, in landscape everything goes through the controls beside it.
  const phones = [['portrait', 390, 844, true], ['landscape', 844, 390, false]];
  for (const [orientation, width, height, onBoard] of phones) {
    it(`plays a whole game to a winner by taps alone on a phone in ${orientation}` +
      (onBoard ? ', on the board where it can' : ''), async () => {
      const page = await openPage(`hold&fast&seed=${seed}&rolls=${quickWinRolls.join(',')}`,
        { viewport: { width, height, scale: 3, touch: true } });
      const look = await page.evaluate(`(() => {
        const box = (s) => { const r = document.querySelector(s).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
        const buttons = [...document.querySelectorAll('#pad button')].filter((b) => !b.hidden).map((b) => box('#' + (b.id ||
          (b.id = 'b-' + b.dataset.code))));
        return { canvas: box('#screen'), pad: box('#pad'), buttons, keys: document.getElementById('touch-keys').hidden,
          rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
          computer: !document.getElementById('pad-computer').hidden, scroll: [scrollX, scrollY],
          page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight] };
      })()`);
      const text = JSON.stringify(look);
      assert.equal(look.keys, false, 'the page names the touch controls');
      for (const b of look.buttons) assert.ok(b.width >= 44 && b.height >= 44, `a finger-sized button: ${text}`);
      assert.ok(look.computer, 'the computer pick is offered during the selection');
      assert.ok(look.page[0] <= width && look.page[1] <= height, `everything on the screen: ${text}`);
      if (orientation === 'portrait') {
        assert.ok(Math.abs(look.canvas.width - width) < 1, `the board takes the whole width: ${text}`);
        assert.ok(look.pad.top >= look.canvas.bottom, `the controls under the board: ${text}`);
      } else {
        assert.ok(look.pad.left >= look.canvas.right, `the controls beside the board: ${text}`);
        assert.ok(look.canvas.height >= height - 60, `the board takes the height: ${text}`);
      }
      // 1170 or 1416 device pixels are no whole multiple of 640 or 480: smooth.
      assert.equal(look.rendering, 'auto');
      writeFileSync(join(shots, `phone-${orientation}.png`), await page.screenshot());

      const script = [`rolls ${quickWinRolls.join(' ')}`, 'frame'];
      const frames = {};
      const shoot = async (name) => {
        frames[name] = await canvasPixels(page);
        script.push(`shot ${join(scratch, `${orientation}-${name}.bmp`)}`);
      };
      // Each tap means Space: the arrow and the cursor already stand where
      // the tap is, which the twin's frames hold the page to.
      const go = async () => {
        await tapKey(page, 'Space');
        script.push('key 0x20');
      };
      const pick = async () => {
        if (onBoard) await tapPicture(page, 218, 300);  // the first character of the row
        else await tapKey(page, 'Space');
        script.push('key 0x20');
      };
      const confirm = async (square) => {
        if (onBoard) await tapPicture(page, ...squareCentre(square));
        else await tapKey(page, 'Space');
        script.push('key 0x20');
      };
      const run = async (count) => {
        await runFrames(page, count);
        script.push(`frame ${count}`);
      };
      await pick();
      await page.waitFor('tumblewick.soundsLoaded', { what: 'the sounds', timeout: 30000 });
      await pick();
      await run(2);
      await shoot('picked');
      assert.equal(await page.evaluate("document.getElementById('pad-computer').hidden"), true,
        'no computer pick once the game runs');
      for (let move = 1; move <= 8; ++move) {
        await go();  // the roll
        await run(1);
        await confirm(move * 5 - 1);  // the trophy squares 4, 9, ..., 39
        await run(59);
        await shoot(`move-${move}`);
      }
      writeFileSync(join(shots, `phone-${orientation}-won.png`), await page.screenshot());
      const trace = runReplay(replay, scratch, seed, script);
      for (const name of Object.keys(frames))
        assert.equal(firstDifference(frames[name], bmpPixels(join(scratch, `${orientation}-${name}.bmp`))), null,
          `frame "${name}"`);
      const heard = trace.filter((l) => l.sounds).flatMap((l) => l.sounds).filter(([id]) => id > 0);
      assert.deepEqual(heard.at(-1), [101, 'loop'], 'the twin ends on the victory music');
      const played = await page.evaluate('tumblewick.sounds');
      assert.deepEqual(played.map((s) => [s.id, s.loop ? 'loop' : 'wait']), heard, 'the page played what the twin did');
      await closePage(page);
    });
  }

  it('sends the game its own key from every touch control', async () => {
    const page = await openPage('hold', { viewport: { width: 390, height: 844, scale: 3, touch: true } });
    const controls = await page.evaluate("[...document.querySelectorAll('#pad button')].map((b) => b.dataset.code)");
    assert.deepEqual([...controls].sort(), Object.keys(vk).sort(), 'a control for each key a phone lacks');
    // Each key on a frame of its own, as the window system posts it.
    for (const code of ['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ShiftLeft', 'F1', 'ArrowDown', 'Space', 'KeyC']) {
      await page.evaluate('tumblewick.keys.length = 0');
      await tapKey(page, code);
      await runFrames(page, 1);
      const keys = await page.evaluate('tumblewick.keys');
      assert.deepEqual(keys.map((k) => [k.message, k.key]), [[0x100, vk[code]], [0x101, vk[code]]], code);
    }
    // A finger that slides off a control lets its key go there.
    const r = await rectOf(page, '#pad button[data-code="ArrowRight"]');
    await page.evaluate('tumblewick.keys.length = 0');
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: r.x + 5, y: r.y + 5 }] });
    await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: r.x + 5, y: r.y - 200 }] });
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await runFrames(page, 1);
    assert.deepEqual((await page.evaluate('tumblewick.keys')).map((k) => k.message), [0x100, 0x101]);
    await closePage(page);
  });

  it('takes a gamepad plugged in while the game runs, and lets go of its keys when it is pulled out', async () => {
    // The page's own reading of pads, with a pad of our making in place of the browser's.
    const fake = `(() => {
      const button = () => ({ pressed: false, value: 0 });
      window.fakePad = { connected: true, index: 0, mapping: 'standard', buttons: Array.from({ length: 17 }, button), axes: [0, 0, 0, 0] };
      window.fakePads = [null, null, null, null];
      window.padReads = 0;
      navigator.getGamepads = () => { ++window.padReads; return window.fakePads; };
    })();`;
    const page = await openPage('hold', { beforeLoad: fake });
    await runFrames(page, 3);
    assert.equal(await page.evaluate('padReads'), 0, 'no pad is read before one is there');
    await page.evaluate("fakePads[0] = fakePad; window.dispatchEvent(new Event('gamepadconnected'))");
    const mapping = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'], [2, 'ShiftLeft'],
      [9, 'F1'], [13, 'ArrowDown'], [0, 'Space']];
    for (const [button, code] of mapping) {
      await page.evaluate('tumblewick.keys.length = 0');
      await page.evaluate(`fakePad.buttons[${button}].pressed = true`);
      await runFrames(page, 2);  // read at one frame, taken by the game at the next
      await page.evaluate(`fakePad.buttons[${button}].pressed = false`);
      await runFrames(page, 2);
      const keys = await page.evaluate('tumblewick.keys');
      assert.deepEqual(keys.map((k) => [k.message, k.key]), [[0x100, vk[code]], [0x101, vk[code]]], `button ${button}`);
    }
    // Held while pulled out: the key goes up, and nothing more is read.
    await page.evaluate('tumblewick.keys.length = 0; fakePad.buttons[15].pressed = true');
    await runFrames(page, 2);
    await page.evaluate("fakePads[0] = null; window.dispatchEvent(new Event('gamepaddisconnected'))");
    await runFrames(page, 2);
    assert.deepEqual((await page.evaluate('tumblewick.keys')).map((k) => [k.message, k.key]),
      [[0x100, 0x27], [0x101, 0x27]]);
    const reads = await page.evaluate('padReads');
    await runFrames(page, 3);
    assert.equal(await page.evaluate('padReads'), reads, 'no reading once the last pad is gone');
    await closePage(page);
  });

  it('gives the game no key pressed before the board is on the screen', async () => {
    // The pictures' pack waits until the test lets it through, so the keys
    // surely come while the page loads.
    const gate = `(() => {
      const fetchFirst = window.fetch.bind(window);
      let open;
      window.picturesGate = new Promise((r) => { open = r; });
      window.openPictures = () => open();
      window.fetch = (what, ...rest) => String(what).includes('pictures') ?
        window.picturesGate.then(() => fetchFirst(what, ...rest)) : fetchFirst(what, ...rest);
    })();`;
    const page = await openPage('hold', { beforeLoad: gate, firstFrame: false });
    await page.waitFor("document.readyState === 'complete' && window.tumblewick", { what: 'the page' });
    await page.waitFor("document.getElementById('note').textContent.includes('Loading')", { what: 'the loading line' });
    await page.press('Space');
    await page.press('Space');
    await page.keyDown('ArrowRight');  // held across the first frame
    await page.evaluate('openPictures()');
    await page.waitFor('tumblewick.frames > 0', { what: 'the first frame' });
    await page.keyUp('ArrowRight');
    await runFrames(page, 3);
    assert.deepEqual(await page.evaluate('tumblewick.keys'), [], 'nothing reached the game');
    assert.equal(await page.evaluate('tumblewick.earlyKeys'), 3);
    const frame = await canvasPixels(page);
    runReplay(replay, scratch, seed, ['frame 4', `shot ${join(scratch, 'early.bmp')}`]);
    assert.equal(firstDifference(frame, bmpPixels(join(scratch, 'early.bmp'))), null, 'still the selection');
    // And the next key counts.
    await page.press('ArrowRight');
    await runFrames(page, 1);
    assert.deepEqual((await page.evaluate('tumblewick.keys')).map((k) => k.key), [0x27, 0x27]);
    await closePage(page);
  });

  it('keeps every letter in a 700 x 500 window', async () => {
    const page = await openPage('', { viewport: { width: 700, height: 500 } });
    const r = await rectOf(page, '#screen');
    assert.deepEqual([r.width, r.height], [640, 480], 'one screen pixel per game pixel');
    await page.evaluate("document.getElementById('screen').scrollIntoView({ block: 'nearest' })");
    const r2 = await rectOf(page, '#screen');
    const scroll = await page.evaluate('({ x: scrollX, y: scrollY })');
    const frame = await canvasPixels(page);
    const clipped = await page.screenshot({ x: r2.x + scroll.x, y: r2.y + scroll.y, width: 640, height: 480 });
    writeFileSync(join(shots, 'window-700x500-board.png'), clipped);
    const shown = pngPixels(clipped);
    assert.equal(firstDifference(shown, frame), null, 'the window shows the frame exactly');
    await page.evaluate('scrollTo(0, 0)');
    writeFileSync(join(shots, 'window-700x500.png'), await page.screenshot());
    await closePage(page);
  });

  it('starts and starts again offline once it has been opened', async () => {
    const own = await serve(site);
    try {
      const context = await browser.newContext();
      let page = await browser.newPage({ context });
      await page.goto(own.url);
      await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame' });
      await page.waitFor('navigator.serviceWorker.controller !== null', { what: 'the offline copy', timeout: 30000 });
      const version = await page.evaluate(`(async () => {
        const names = (await caches.keys()).filter((n) => n.startsWith('tumblewick-'));
        const cache = await caches.open(names[0]);
        return { names, files: (await cache.keys()).length };
      })()`);
      assert.equal(version.names.length, 1, JSON.stringify(version));
      await own.close();  // the host is gone
      await page.goto(own.url);
      await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame offline' });
      await page.press('Space');  // the sound starts and the offline sounds decode
      await page.waitFor('tumblewick.soundsLoaded', { what: 'the sounds offline', timeout: 30000 });
      await new Promise((r) => setTimeout(r, 600));
      await page.press('Escape');
      await page.waitFor('tumblewick.ended', { what: 'the end' });
      await page.press('Enter');  // "Start again"
      await page.waitFor('window.tumblewick && tumblewick.frames > 2 && !tumblewick.ended',
        { what: 'a new game offline' });
      assert.equal(await page.evaluate("document.querySelector('h1').textContent"), 'Tumblewick');
      assert.deepEqual(page.errors, []);
      await page.close();
      await browser.disposeContext(context);
    } finally {
      await own.close();
    }
  });

  it('replaces an offline copy with the next version at a new start, and drops the old one', async () => {
    // A site of its own to change: the page's script gains a line, the
    // worker is written again as the build writes it.
    const copy = join(scratch, 'site-copy');
    cpSync(site, copy, { recursive: true });
    const own = await serve(copy);
    const context = await browser.newContext();
    try {
      const page = await browser.newPage({ context });
      const version = () => page.evaluate(`(async () => {
        const names = (await caches.keys()).filter((n) => n.startsWith('tumblewick-'));
        const page = await (await fetch('tumblewick-page.js')).text();
        return { names, marked: page.includes('next version') };
      })()`);
      await page.goto(own.url);
      await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame' });
      await page.waitFor('navigator.serviceWorker.controller !== null', { what: 'the offline copy', timeout: 30000 });
      const first = await version();
      assert.equal(first.names.length, 1, JSON.stringify(first));
      assert.equal(first.marked, false);

      appendFileSync(join(copy, 'tumblewick-page.js'), '\n// next version\n');
      execFileSync('python3', [join(root, 'platform', 'web', 'stamp_worker.py'),
        join(root, 'platform', 'web', 'site', 'sw.js'), copy]);
      await page.goto(own.url);  // the old version still runs this page; the new one installs beside it
      await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame' });
      await page.waitFor(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))`,
        { what: 'the new version waiting', timeout: 30000 });
      const waiting = await version();
      assert.equal(waiting.marked, false, 'a running game keeps its own version');
      assert.equal(waiting.names.length, 2, JSON.stringify(waiting));

      await page.press('Escape');
      await page.waitFor('tumblewick.ended', { what: 'the end' });
      await page.press('Enter');  // "Start again" hands over to the new version
      await page.waitFor(`window.tumblewick && tumblewick.frames > 0 && !tumblewick.ended`, { what: 'a new game' });
      await page.waitFor(`(async () => (await caches.keys()).filter((n) => n.startsWith('tumblewick-')).length === 1)()`,
        { what: 'the old copy dropped' });
      const next = await version();
      assert.equal(next.marked, true, 'the new start runs the new version');
      assert.notDeepEqual(next.names, first.names);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await browser.disposeContext(context);
      await own.close();
    }
  });

  it('says what the game needs where the browser lacks it', async () => {
    const page = await openPage('', { beforeLoad: 'delete window.WebAssembly;', firstFrame: false });
    await page.waitFor("document.getElementById('note').textContent.includes('WebAssembly')", { what: 'the message' });
    const look = await page.evaluate(`({ noscript: document.querySelector('noscript').textContent,
      label: document.getElementById('screen').getAttribute('aria-label'),
      description: document.querySelector('meta[name=description]').content,
      theme: document.querySelector('meta[name=theme-color]').content,
      manifest: document.querySelector('link[rel=manifest]').href })`);
    assert.match(look.noscript, /needs JavaScript/);
    assert.ok(look.label && look.description && look.theme, JSON.stringify(look));
    const manifest = JSON.parse(readFileSync(join(site, 'tumblewick.webmanifest'), 'utf8'));
    for (const icon of manifest.icons) {
      const png = readFileSync(join(site, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    await closePage(page);
  });
});
