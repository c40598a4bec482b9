// The game's journal in the page: its seed and every key that reached it,
// kept in IndexedDB as it is played, so that a reload, a closed tab or
// "Start again" offers to go on with the game. The game hands over its keys
// and frames through Module.tw.journalKey and journalFrames
// (journal/web_journal.cpp); the page starts it through beforeStart.
(function () {
  'use strict';

  const kDatabase = 'tumblewick', kStore = 'journal', kCurrent = 'current', kVersion = 1;
  let record = null;  // the game being played, as kept
  let dirty = false, saving = false;
  let inProgress = false;
  // Frames alone (a waiting game, computer players moving) are kept at most
  // this often: a write every frame cost an idle tab twice its CPU, and a
  // game resumed a few seconds short of its last frame replays those frames
  // the same, as no key came in them. Keys and turn ends are kept at once.
  const kFramesEvery = 5000;
  let framesTimer = 0;

  function open() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) { reject(new Error('no IndexedDB')); return; }
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kStore);
      request.onsuccess = () => resolve(handle = request.result);
      request.onerror = () => reject(request.error);
    });
  }
  let database = null, handle = null;
  function db() { return database || (database = open()); }

  async function read() {
    const d = await db();
    return new Promise((resolve, reject) => {
      const request = d.transaction(kStore).objectStore(kStore).get(kCurrent);
      request.onsuccess = () => resolve(request.result || null);
      request.onerror = () => reject(request.error);
    });
  }

  // One write at a time; whatever came while it ran goes in the next.
  async function save() {
    if (!record) return;
    if (framesTimer) { clearTimeout(framesTimer); framesTimer = 0; }
    dirty = true;
    if (saving) return;
    saving = true;
    try {
      while (dirty) {
        dirty = false;
        const d = await db();
        record.saved = Date.now();
        await new Promise((resolve, reject) => {
          const t = d.transaction(kStore, 'readwrite');
          t.objectStore(kStore).put(record, kCurrent);
          t.oncomplete = resolve;
          t.onerror = () => reject(t.error);
        });
      }
    } catch (e) {
      console.warn('the game cannot be kept in this browser:', e);
      record = null;
    } finally {
      saving = false;
    }
  }

  // Leaving: the write is asked for before the handler returns, whatever
  // write is under way (one queued behind it would come after the page is
  // gone); IndexedDB keeps the order, so this one lands last.
  function saveNow() {
    if (!record) return;
    if (framesTimer) { clearTimeout(framesTimer); framesTimer = 0; }
    if (!handle) { save(); return; }
    try {
      record.saved = Date.now();
      handle.transaction(kStore, 'readwrite').objectStore(kStore).put(record, kCurrent);
    } catch (e) {
      save();
    }
  }

  // A record of this page's own kind, worth going back to.
  function resumable(r) {
    return r && r.version === kVersion && Array.isArray(r.keys) && r.keys.length > 0 && r.winner < 0 &&
           Number.isInteger(r.seed) && Number.isInteger(r.frames) && typeof r.build === 'string';
  }

  // The game's code and pictures as this page has them: a game kept by
  // another build would play differently, so it is not offered.
  async function thisBuild(pictures) {
    try {
      const wasm = await (await fetch('tumblewick.wasm')).arrayBuffer();
      const parts = [await crypto.subtle.digest('SHA-256', wasm), await crypto.subtle.digest('SHA-256', pictures)];
      return parts.map((d) => Array.from(new Uint8Array(d).slice(0, 8), (b) => b.toString(16).padStart(2, '0')).join(''))
        .join('-');
    } catch (e) {
      return 'unknown';
    }
  }

  function offer(r) {
    return new Promise((resolve) => {
      const panel = document.createElement('div');
      panel.id = 'resume';
      panel.style.cssText = 'position:fixed;inset:0;display:flex;align-items:center;justify-content:center;' +
        'flex-direction:column;gap:1em;background:rgba(16,20,24,0.85);color:#d8dee6;';
      const text = document.createElement('div');
      text.textContent = 'A game was left unfinished.';
      const buttons = document.createElement('div');
      buttons.style.cssText = 'display:flex;gap:1em;';
      const resume = document.createElement('button');
      resume.id = 'resume-game';
      resume.textContent = 'Resume the game (' + r.turns + (r.turns === 1 ? ' turn)' : ' turns)');
      const fresh = document.createElement('button');
      fresh.id = 'new-game';
      fresh.textContent = 'New game';
      buttons.append(resume, fresh);
      panel.append(text, buttons);
      document.body.appendChild(panel);
      resume.focus();
      const choose = (again) => () => { panel.remove(); resolve(again); };
      resume.addEventListener('click', choose(true));
      fresh.addEventListener('click', choose(false));
    });
  }

  // Before the game's main: a kept game is offered, and the game is started
  // either from it or afresh, with the journal attached.
  async function beforeStart(Module, params, pictures) {
    const build = await thisBuild(pictures);
    Module.tw.journalKey = (frame, key) => {
      if (!record) return;
      record.keys.push(frame * 256 + key);
      inProgress = true;
      save();
    };
    Module.tw.journalFrames = (frames, turns, winner) => {
      if (!record) return;
      record.frames = frames;
      const turnEnded = turns !== record.turns;
      record.turns = turns;
      if (winner >= 0 && record.winner < 0) {
        record.winner = winner;
        inProgress = false;
        save();
      } else if (turnEnded) {
        save();
      } else if (!framesTimer) {
        framesTimer = setTimeout(() => { framesTimer = 0; save(); }, kFramesEvery);
      }
    };
    let kept = null;
    try { kept = await read(); } catch (e) { console.warn('no kept game:', e); }
    if (resumable(kept) && kept.build !== build) {
      console.warn('the kept game is from another build of this page; a new game starts');
      kept = null;
    }
    if (resumable(kept) && await offer(kept)) {
      record = kept;
      const keys = new Uint32Array(kept.keys);
      const at = Module._malloc(Math.max(keys.byteLength, 4));
      Module.HEAPU32.set(keys, at >>> 2);
      Module._tw_web_journal_resume(kept.seed >>> 0, at, keys.length, kept.frames >>> 0, kept.turns | 0);
      Module._free(at);
      inProgress = true;
      return;
    }
    const seed = params.has('seed') ? Number(params.get('seed')) >>> 0 : (Date.now() / 1000) >>> 0;
    record = { version: kVersion, build, seed, keys: [], frames: 0, turns: 0, winner: -1, started: Date.now() };
    Module._tw_web_journal_start(seed);
    save();
  }

  // Leaving the page with a game going asks first; what it had is kept anyway.
  window.addEventListener('beforeunload', (event) => {
    if (!inProgress || (window.tumblewick && window.tumblewick.ended)) return;
    saveNow();
    event.preventDefault();
    event.returnValue = '';
  });
  // Hidden or leaving, the frame shown is kept at once: a reload goes on from it.
  document.addEventListener('visibilitychange', () => { if (document.hidden) saveNow(); });
  window.addEventListener('pagehide', () => saveNow());

  window.tumblewickJournal = { beforeStart, read };
})();
