// The game kept in the page: played, reloaded (the page asks before it
// leaves), resumed, and the canvas is the very frame shown before the reload;
// a finished choice of "New game" starts afresh.
//   node --test tests/web/journal_test.mjs
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './devtools.mjs';
import { serve } from './server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TW_WEB_TEST_SITE || join(root, 'build-web', 'test');
const query = '?journal&hold&seed=7&rolls=0,5462';

let browser;
let server;

before(async () => {
  server = await serve(site);
  browser = await launchBrowser({ width: 1280, height: 1000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function openPage() {
  const page = await browser.newPage();
  page.dialogs = [];
  browser.listeners.push((message) => {
    if (message.sessionId !== page.sessionId || message.method !== 'Page.javascriptDialogOpening') return;
    page.dialogs.push(message.params.type);
    page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
  });
  await page.goto(server.url + query);
  return page;
}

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

async function canvasPixels(page) {
  const base64 = await page.evaluate(`(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let s = '';
    for (let i = 0; i < data.length; i += 4) s += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(s);
  })()`);
  return Buffer.from(base64, 'base64');
}

function differing(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}

describe('the game kept in the page', () => {
  it('goes on after a reload at the frame it had reached', async () => {
    const page = await openPage();
    await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'the first frame' });
    // A fresh profile: nothing to resume, the game starts at once.
    assert.equal(await page.evaluate('document.getElementById("resume") === null'), true);
    for (const [code, frames] of [['Space', 2], ['Space', 6], ['Space', 6], ['Space', 50], ['F1', 3]]) {
      await pressHeld(page, code);
      await runFrames(page, frames);
    }
    const shownFrames = await page.evaluate('tumblewick.frames');
    const before = await canvasPixels(page);

    // At once, a few frames after the last key: the page keeps frames alone
    // only every few seconds, so what it keeps on leaving is what resumes.
    await page.send('Page.reload');
    await page.waitFor('document.getElementById("resume-game") !== null', { what: 'the offer to resume' });
    assert.deepEqual(page.dialogs, ['beforeunload'], 'leaving a game in progress asked first');
    const kept = await page.evaluate('tumblewickJournal.read()');
    assert.equal(kept.keys.length, 5, JSON.stringify(kept));
    assert.equal(kept.frames, shownFrames, 'kept to the frame shown');
    assert.equal(kept.turns, 1, 'the move ended the one player\'s turn');
    assert.equal(await page.evaluate('document.getElementById("resume-game").textContent'),
      'Resume the game (1 turn)');
    assert.equal(await page.evaluate('document.getElementById("new-game").textContent'), 'New game');
    await page.evaluate('document.getElementById("resume-game").click()');
    await page.waitFor('tumblewick.frames >= 1', { what: 'the resumed frame' });
    const after = await canvasPixels(page);
    assert.equal(differing(after, before), 0, 'the resumed canvas is the frame before the reload');

    // It plays on from there, journalled: the help turns a page, Escape ends it.
    await pressHeld(page, 'ArrowDown');
    await runFrames(page, 2);
    assert.ok(differing(await canvasPixels(page), before) > 0, 'the help page turned');
    await page.waitFor('tumblewickJournal.read().then((r) => r.keys.length === 6)', { what: 'the new key kept' });
    await pressHeld(page, 'Escape');
    await page.evaluate('tumblewick.grant(1)');
    await page.waitFor('tumblewick.ended', { what: 'Escape ends the resumed game' });
    // "Start again" offers the same game once more; New game clears it.
    await page.evaluate('document.getElementById("again").click()');
    await page.waitFor('document.getElementById("new-game") !== null', { what: 'the offer after Start again' });
    await page.evaluate('document.getElementById("new-game").click()');
    await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'a new game' });
    const fresh = await page.evaluate('tumblewickJournal.read()');
    assert.equal(fresh.keys.length, 0, 'a new game keeps nothing of the old');

    // A game kept by another build of the page is not offered: it would play differently.
    await pressHeld(page, 'Space');
    await runFrames(page, 2);
    await page.waitFor('tumblewickJournal.read().then((r) => r.keys.length === 1)', { what: 'a key kept' });
    // Changed from a page of the same site with no game on it, so that no
    // game writes its own record over the change.
    await page.goto(server.url + 'favicon.ico');
    await new Promise((r) => setTimeout(r, 500));
    await page.evaluate(`new Promise((resolve, reject) => {
      const open = indexedDB.open('tumblewick', 1);
      open.onsuccess = () => {
        const store = open.result.transaction('journal', 'readwrite').objectStore('journal');
        const get = store.get('current');
        get.onsuccess = () => {
          const r = get.result;
          if (!r || r.keys.length !== 1) { reject(new Error('no kept game: ' + JSON.stringify(r))); return; }
          r.build = 'another';
          store.put(r, 'current').onsuccess = resolve;
        };
      };
    })`);
    await page.goto(server.url + query);
    await page.waitFor('window.tumblewick && tumblewick.frames > 0', { what: 'a new game, not an offer' });
    assert.equal(await page.evaluate('document.getElementById("resume") === null'), true);
    assert.ok(page.console.some((line) => /another build/.test(line)), page.console.join('\n'));
    assert.deepEqual(page.errors, [], 'no script errors on the page');
  });
});
