// The web build in a real headless Chromium: the taped build (build-web/test/)
// against the headless twin (the replay driver) frame for frame, the keys,
// full screen and focus, the sounds, the boxes and the end of a game.
//   node --test tests/web/browser_test.mjs
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';
import { bmpPixels, canvasPixels, firstDifference, runReplay as runTwin } from './frames.mjs';
import { serve } from './server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TW_WEB_TEST_SITE || join(root, 'build-web', 'test');
const replay = process.env.TW_REPLAY || join(root, 'build', 'tools', 'replay', 'tumblewick-replay');
const shots = process.env.TW_WEB_SCREENSHOTS || join(root, 'build-web', 'screenshots');

const vk = { Space: 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, F1: 0x70, Tab: 0x09 };
const seed = 7;
const rolls = [0, 5462];  // faces 1 and 2: player 1 walks to square 3, a coin square

let browser;
let server;
let scratch;

before(async () => {
  mkdirSync(shots, { recursive: true });
  scratch = mkdtempSync(join(tmpdir(), 'tw-web-test-'));
  server = await serve(site);
  browser = await launchBrowser({ width: 1280, height: 1000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openGame(query = '', { beforeLoad = null } = {}) {
  const page = await browser.newPage();
  if (beforeLoad) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeLoad });
  await page.goto(server.url + (query ? '?' + query : ''));
  await page.waitFor('window.tumblewick && (tumblewick.frames > 0 || tumblewick.boxes.length > 0)',
    { what: 'the first frame' });
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors on the page');
  await browser.send('Target.closeTarget', { targetId: page.targetId });
}

// Holds the game after each frame: a key is waiting before the next frame runs.
async function pressHeld(page, code) {
  const before = await page.evaluate('tumblewick.pendingEvents()');
  await page.press(code);
  await page.waitFor(`tumblewick.pendingEvents() >= ${before + 2}`, { what: `${code} queued` });
}

async function runFrames(page, count) {
  const target = (await page.evaluate('tumblewick.frames')) + count;
  await page.evaluate(`tumblewick.grant(${count})`);
  await page.waitFor(`tumblewick.frames >= ${target}`, { what: `frame ${target}` });
}

function runReplay(lines) {
  return runTwin(replay, scratch, seed, lines);
}

async function saveScreenshot(page, name) {
  writeFileSync(join(shots, name), await page.screenshot());
}

describe('the web build in Chromium', () => {
  it('shows the board on a canvas scaled by a whole number, centred, pixelated', async () => {
    const page = await openGame();
    const look = await page.evaluate(`(() => {
      const c = document.getElementById('screen'), r = c.getBoundingClientRect();
      const stage = document.getElementById('stage');
      const s = document.getElementById('stage').getBoundingClientRect();
      return { room: [stage.clientWidth, stage.clientHeight], width: r.width, height: r.height, left: r.left - s.left, right: s.right - r.right,
               top: r.top - s.top, bottom: s.bottom - r.bottom,
               rendering: getComputedStyle(c).imageRendering,
               note: document.getElementById('note').textContent };
    })()`);
    const scale = Math.floor(Math.min(look.room[0] / 640, look.room[1] / 480));
    assert.ok(scale >= 1, JSON.stringify(look));
    assert.deepEqual([look.width, look.height], [640 * scale, 480 * scale], JSON.stringify(look));
    assert.ok(Math.abs(look.left - look.right) <= 1 && Math.abs(look.top - look.bottom) <= 1, JSON.stringify(look));
    assert.equal(look.rendering, 'pixelated');
    assert.match(look.note, /Press a key or click to start the sound/);
    const frame = await canvasPixels(page);
    runReplay(['frame', `shot ${join(scratch, 'board.bmp')}`]);
    assert.equal(firstDifference(frame, bmpPixels(join(scratch, 'board.bmp'))), null);
    await saveScreenshot(page, 'page-selection.png');
    await closePage(page);
  });

  it('shows a taped game frame for frame as the headless twin does', async () => {
    // Picks, the selection's end, a roll, the choice, a walk onto a coin, a
    // help page, Tab to full screen and back.
    const steps = [
      ['shot', 'start'], ['key', 'ArrowRight'], ['frame', 1], ['shot', 'cursor'],
      ['key', 'Space'], ['frame', 1], ['shot', 'picked'], ['key', 'ArrowRight'], ['key', 'ArrowRight'],
      ['frame', 1], ['key', 'Space'], ['frame', 1], ['key', 'Space'], ['frame', 1], ['shot', 'players'],
      ['key', 'Space'], ['frame', 1], ['shot', 'rolled'], ['key', 'Space'], ['frame', 3], ['shot', 'walking'],
      ['frame', 25], ['shot', 'landed'], ['key', 'F1'], ['frame', 1], ['shot', 'help'],
      ['key', 'ArrowDown'], ['frame', 1], ['shot', 'help-2'], ['key', 'Tab'], ['frame', 2], ['shot', 'tab-1'],
      ['key', 'Tab'], ['frame', 2], ['shot', 'tab-2'],
    ];
    const page = await openGame(`hold&seed=${seed}&rolls=${rolls.join(',')}`);
    const script = [`rolls ${rolls.join(' ')}`, 'frame'];
    const frames = {};
    const screens = {};
    const shoot = async (name) => {
      frames[name] = await canvasPixels(page);
      script.push(`shot ${join(scratch, name + '.bmp')}`);
    };
    // Every frame is held against the twin's, not only the named ones: the
    // page shows only frames that differ from the last, so a frame it wrongly
    // took for a repeat shows here.
    let counted = 0;
    for (const [what, value] of steps) {
      if (what === 'key') {
        await pressHeld(page, value);
        script.push(`key 0x${vk[value].toString(16)}`);
      } else if (what === 'frame') {
        for (let i = 0; i < value; ++i) {
          await runFrames(page, 1);
          script.push('frame 1');
          await shoot(`frame-${++counted}`);
        }
      } else {
        await shoot(value);
        screens[value] = await page.evaluate('!!document.fullscreenElement');
        if (value === 'help' || value === 'tab-1') await saveScreenshot(page, `page-${value}.png`);
      }
    }
    runReplay(script);
    for (const name of Object.keys(frames))
      assert.equal(firstDifference(frames[name], bmpPixels(join(scratch, name + '.bmp'))), null, `frame "${name}"`);
    // The page starts in the page (no key yet to allow full screen), so the first Tab goes full screen.
    assert.equal(screens['tab-1'], true, 'full screen after the first Tab');
    assert.equal(screens['tab-2'], false, 'back in the page after the second');
    await closePage(page);
  });

  it('puts nothing on the canvas while the picture stays, and a changed picture at its frame', async () => {
    const page = await openGame('hold');
    await runFrames(page, 2);
    const shown = await page.evaluate('tumblewick.presents');
    await runFrames(page, 20);  // the selection at rest
    assert.equal(await page.evaluate('tumblewick.presents'), shown, 'no frame shown while nothing changed');
    await pressHeld(page, 'ArrowRight');
    await runFrames(page, 1);
    assert.equal(await page.evaluate('tumblewick.presents'), shown + 1, 'the moved cursor shown at once');
    await closePage(page);
  });

  it('gives the game every key of the table with the desktop code and keeps the page still', async () => {
    const page = await openGame('hold');
    // Every row of the game's own table (held against the desktop's in the SDL tests), and a few
    // rows written here from the Windows codes, in case the table itself went wrong.
    const table = JSON.parse(await page.evaluate('Module.UTF8ToString(Module._tw_web_key_rows())'));
    const known = { Space: 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, F1: 0x70,
      Tab: 0x09, ShiftLeft: 0x10, ShiftRight: 0x10, KeyA: 0x41, Digit0: 0x30, Enter: 0x0d, F12: 0x7b };
    for (const [code, key] of Object.entries(known))
      assert.ok(table.some(([c, k]) => c === code && k === key), `${code} is ${key} in the table`);
    // Escape ends the game and Alt makes system keys: both have tests of their own.
    const pressed = table.filter(([code]) => code !== 'Escape' && !code.startsWith('Alt'));
    await page.evaluate(`window.seen = []; window.addEventListener('keydown', (e) =>
      seen.push({ code: e.code, prevented: e.defaultPrevented }));`);
    // The browser keeps its own full screen and tools; no other key reaches it.
    const browsers = new Set(['F11', 'F12']);
    for (const [code, expected] of pressed) {
      await page.evaluate('tumblewick.keys.length = 0');
      await pressHeld(page, code);
      await runFrames(page, 1);
      const keys = await page.evaluate('tumblewick.keys');
      assert.deepEqual(keys.map((k) => [k.message, k.key]), [[0x100, expected], [0x101, expected]], code);
      if (code === 'Tab') await runFrames(page, 1);  // full screen and back take a frame each way
    }
    const seen = await page.evaluate('seen');
    assert.equal(seen.length, pressed.length, 'every key came to the page');
    for (const { code, prevented } of seen)
      assert.equal(prevented, !browsers.has(code), `${code}: the browser's own action ${prevented ? 'kept' : 'left'}`);
    const still = await page.evaluate(`({ x: scrollX, y: scrollY, focus: document.activeElement.id,
      url: location.href, frames: tumblewick.frames })`);
    assert.deepEqual([still.x, still.y, still.focus], [0, 0, 'screen'], 'nothing scrolled, the focus stayed');
    assert.ok(still.url.endsWith('?hold'), 'the page was not left');
    // Alt with a key is the window system's, not the game's: a system-key message.
    await page.evaluate('tumblewick.keys.length = 0');
    await page.keyDown('AltLeft', { alt: true });
    await page.keyDown('KeyX', { alt: true });
    await page.keyUp('KeyX', { alt: true });
    await page.keyUp('AltLeft');
    await runFrames(page, 1);
    const alt = await page.evaluate('tumblewick.keys');
    assert.deepEqual(alt.map((k) => [k.message, k.key]), [[0x104, 0x12], [0x104, 0x58], [0x105, 0x58], [0x101, 0x12]]);
    await closePage(page);
  });

  it('starts the sounds by number after the first key, loops the music and holds a frame for a cue', async () => {
    const page = await openGame(`seed=${seed}&rolls=${rolls.join(',')}&sounds-first`);
    await page.waitFor('tumblewick.soundsFetched === tumblewick.soundCount', { what: 'the sounds' });
    assert.match(await page.evaluate("document.getElementById('note').textContent"), /start the sound/);
    const keys = ['Space', 'ArrowRight', 'Space', 'Space', 'Space', 'Space'];
    for (const code of keys) {
      await page.press(code);
      await new Promise((r) => setTimeout(r, 150));
    }
    assert.doesNotMatch(await page.evaluate("document.getElementById('note').textContent"), /start the sound/);
    // Player 1's walk of three squares ends on a coin: the cue, then the music.
    await page.waitFor('tumblewick.sounds.length >= 4', { what: 'the cue and the music after it', timeout: 20000 });
    const played = await page.evaluate('tumblewick.sounds');
    const times = await page.evaluate('tumblewick.frameTimes');
    const trace = runReplay([`rolls ${rolls.join(' ')}`, 'frame', ...keys.flatMap((k) => [`key 0x${vk[k].toString(16)}`, 'frame']), 'frame 60']);
    const expected = trace.filter((l) => l.sounds).flatMap((l) => l.sounds).filter(([id]) => id > 0);
    assert.deepEqual(played.slice(0, 4).map((s) => [s.id, s.loop ? 'loop' : 'wait']), expected.slice(0, 4));
    const cue = played.find((s) => !s.loop);
    assert.equal(cue.id, 155);
    const next = times.find((t) => t > cue.at);
    assert.ok(next !== undefined && next - cue.at >= cue.milliseconds,
      `the frame after the cue came ${next - cue.at} ms after it, the cue lasts ${cue.milliseconds} ms`);
    // Played to its end: Web Audio said so, or nothing cut it short.
    const heard = cue.stoppedAt - cue.at;
    assert.ok(cue.endedAt !== null || heard >= cue.milliseconds, `the cue was cut after ${heard} ms`);
    const music = played.filter((s) => s.loop);
    assert.ok(music.length >= 2 && music.every((s) => s.endedAt === null), 'the music never ends by itself');
    await closePage(page);
  });

  it('plays silently where the browser has no sound', async () => {
    const page = await openGame(`seed=${seed}&rolls=${rolls.join(',')}&sounds-first`,
      { beforeLoad: 'delete window.AudioContext; delete window.webkitAudioContext;' });
    await page.waitFor('tumblewick.soundsFetched === tumblewick.soundCount', { what: 'the sounds' });
    for (const code of ['Space', 'ArrowRight', 'Space', 'Space', 'Space', 'Space']) {
      await page.press(code);
      await new Promise((r) => setTimeout(r, 150));
    }
    assert.match(await page.evaluate("document.getElementById('note').textContent"), /plays silently/);
    const frames = await page.evaluate('tumblewick.frames');
    await page.waitFor(`tumblewick.frames > ${frames + 40}`, { what: 'the walk and the landing' });
    assert.deepEqual(await page.evaluate('tumblewick.sounds'), [], 'nothing started');
    await closePage(page);
  });

  it('stops Web Audio while nothing plays and starts it again with the next sound', async () => {
    const page = await openGame(`seed=${seed}&sounds-first`);
    await page.waitFor('tumblewick.soundsFetched === tumblewick.soundCount', { what: 'the sounds' });
    await page.press('ArrowRight');  // the selection plays no music
    await page.waitFor("tumblewick.audioState() === 'suspended'", { what: 'Web Audio at rest' });
    for (const code of ['Space', 'Space']) await page.press(code);  // one player: the game and its music begin
    await page.waitFor("tumblewick.sounds.length > 0 && tumblewick.audioState() === 'running'", { what: 'the music' });
    await new Promise((r) => setTimeout(r, 1500));
    const [music] = await page.evaluate('tumblewick.sounds');
    assert.ok(music.loop && music.endedAt === null && music.stoppedAt === null, JSON.stringify(music));
    assert.equal(await page.evaluate('tumblewick.audioState()'), 'running', 'playing music keeps it running');
    await closePage(page);
  });

  it('leaves full screen on Escape there, ends the game on Escape in the page, then offers a new start', async () => {
    const page = await openGame();
    await page.press('Tab');
    await page.waitFor('!!document.fullscreenElement', { what: 'full screen' });
    await saveScreenshot(page, 'page-full-screen.png');
    await page.press('Escape');
    await page.waitFor('!document.fullscreenElement', { what: 'the page again' });
    const frames = await page.evaluate('tumblewick.frames');
    await page.waitFor(`tumblewick.frames > ${frames + 3}`, { what: 'the game going on' });
    assert.equal(await page.evaluate('tumblewick.ended'), false, 'Escape in full screen ends nothing');
    await new Promise((r) => setTimeout(r, 600));
    await page.press('Escape');
    await page.waitFor('tumblewick.ended', { what: 'the end' });
    assert.equal(await page.evaluate("getComputedStyle(document.getElementById('ended')).display"), 'flex');
    await saveScreenshot(page, 'page-ended.png');
    await page.press('Enter');  // the focused "Start again"
    await page.waitFor('window.tumblewick && tumblewick.frames > 2 && !tumblewick.ended', { what: 'a new game' });
    await closePage(page);
  });

  it('brings a full-screen game back to the page when the page regains the focus', async () => {
    const page = await openGame('hold');
    const refocus = async () => {
      await page.evaluate("window.dispatchEvent(new Event('blur')); window.dispatchEvent(new Event('focus'))");
      await runFrames(page, 2);
    };
    await refocus();  // in the page (the game's window): nothing changes
    assert.equal(await page.evaluate('tumblewick.fullScreenAsked'), 1, 'only start-up asked for full screen');
    await pressHeld(page, 'Tab');
    await runFrames(page, 1);
    await page.waitFor('!!document.fullscreenElement', { what: 'full screen' });
    await refocus();
    await page.waitFor('!document.fullscreenElement', { what: 'the page again' });
    await pressHeld(page, 'Tab');
    await runFrames(page, 1);
    await page.waitFor('!!document.fullscreenElement', { what: 'full screen from the page' });
    await closePage(page);
  });

  const failures = [
    ['CreateD3DObject', 'Couldn\u2019t create DirectX object.'],
    ['CheckDisplayMode', 'The required display mode is             not available on this system.'],
    ['CreateD3DDevice', 'Failed to create Direct3D device.'],
    ['LoadImages', null],
  ];
  for (const [step, text] of failures) {
    it(`shows a failed ${step} in the in-page box and ends`, async () => {
      const page = await openGame(`fail=${step}`);
      const readBox = () => page.waitFor(`document.getElementById('box').open &&
        [document.getElementById('box-caption').textContent, document.getElementById('box-text').textContent]`,
      { what: 'the box' });
      if (text !== null) {
        assert.deepEqual(await readBox(), ['DirectX Error', text]);
        if (step === 'CreateD3DDevice') await saveScreenshot(page, 'page-box.png');
        await page.press('Enter');
        await page.waitFor('tumblewick.boxes.length === 2', { what: 'the next box' });
      }
      const [caption, report] = await readBox();
      assert.equal(caption, 'DXTrace');
      assert.match(report, new RegExp(`\\n${text === null ? 'No Error' : step.replace('D3D', 'D3D') + '\\(\\)'}$`));
      await page.press('Enter');
      await page.waitFor('tumblewick.ended', { what: 'the end' });
      assert.equal(await page.evaluate('tumblewick.frames'), 0, 'no frame ran');
      await closePage(page);
    });
  }
});
