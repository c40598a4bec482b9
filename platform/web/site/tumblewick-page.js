// The page around the game: the canvas and its scale, the keys, the touch
// controls and gamepads (both send the game's own keys), the focus, full
// screen, the dialog, Web Audio with the sounds as Opus, the offline copy. The game (tumblewick.js, WebAssembly) asks for them
// through Module.tw; platform/web/web_backend.cpp is the other side, and
// platform/web/web_keymap.cpp turns KeyboardEvent.code into the game's keys.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const note = document.getElementById('note');
  const box = document.getElementById('box');
  const context = canvas.getContext('2d', { alpha: false });
  const body = document.body;
  const progress = document.getElementById('progress');
  let image = null;  // the frame where the game keeps it, until its memory grows or moves it

  // While the game has the keys the browser acts on none of them (scrolling,
  // moving the focus, help, find, reload would each cost a game), except its
  // own full screen and tools on F11 and F12 and whatever is held with Ctrl.
  function keepFromBrowser(event) {
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11' && event.code !== 'F12') event.preventDefault();
  }

  const kKeyDown = 1, kKeyUp = 2, kFocusGained = 3, kPress = 4, kSecondPress = 5;
  const kAlt = 1, kRepeat = 2;

  const events = [];
  let ended = false;
  let wantFullScreen = false;
  let leftFullScreenAt = -1e9;
  let escapeHeld = false;  // an Escape that left full screen, until it is let go
  let lostFocus = false;
  let audio = null;
  let audioTried = false;
  let playing = null;
  let playingRecord = null;
  let lateMusic = null;
  const sounds = new Map();

  // What the browser tests read; it records only in the taped build.
  const hooks = {
    testing: false,
    frames: 0,
    firstFrameAt: 0,
    presents: 0,
    held: params.has('hold'),
    granted: 0,
    keys: [],
    sounds: [],
    boxes: [],
    ended: false,
    frameTimes: [],
    soundsLoaded: false,
    soundsFetched: 0,
    soundCount: -1,
    musicStartedAt: 0,
    firstKeyAt: 0,
    earlyKeys: 0,
    fullScreenAsked: 0,
    pageState: 0,
    scale: 0,
    grant(frames) { this.granted += frames; },
    pendingEvents() { return events.length; },
    audioState() { return audio ? audio.state : 'none'; },
  };
  window.tumblewick = hooks;

  function say(html) { note.innerHTML = html; }

  // Touch controls where the device has touch (or ?touch asks for them).
  const touch = params.has('touch') || navigator.maxTouchPoints > 0 ||
    (window.matchMedia && matchMedia('(any-pointer: coarse)').matches);
  body.classList.toggle('touch', touch);
  document.getElementById('keys').hidden = touch;
  document.getElementById('touch-keys').hidden = !touch;
  const soundNote = touch ? 'Tap to start the sound' : 'Press a key or click to start the sound';
  const playNote = touch ? 'Items opens the item menu before you roll · Help shows the rules'
    : 'Tab: full screen · F1: help · Escape: quit';

  function startAudio() {
    if (audioTried) return;
    audioTried = true;
    try {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      audio = new AudioContextType();
      audio.resume().catch(() => {}).then(restWhenSilent);
    } catch (e) {
      audio = null;
    }
    say(audio ? playNote : 'No sound on this machine: the game plays silently.');
    decodeSounds();
  }

  // A running context renders silence on two threads even with nothing to
  // play, a few times what a waiting game costs; so it stops a moment after
  // the last sound and starts again with the next one.
  let restTimer = 0;
  function restWhenSilent() {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (audio && !playing && audio.state === 'running') audio.suspend().catch(() => {});
    }, 1000);
  }

  function fullScreenElement() { return document.fullscreenElement || null; }

  // The game asked for full screen and cannot have it (no key or click just
  // before, or the browser said no): as when a full-screen game loses its
  // display to another program, the focus rule brings it back in its window.
  function fullScreenLost() {
    if (!wantFullScreen) return;
    wantFullScreen = false;
    events.push({ type: kFocusGained });
  }

  // The board fills its room by a whole number of device pixels per game
  // pixel, drawn pixelated. A touch screen's board fills the room's width
  // even where no whole number fits, drawn smooth, which at a scale above one
  // keeps every letter. Below one it would lose rows and columns of every
  // letter, so the board stays at one device pixel per game pixel and the
  // page scrolls.
  function layout() {
    const full = fullScreenElement() !== null;
    const ratio = window.devicePixelRatio || 1;
    const portrait = window.innerHeight > window.innerWidth;
    body.classList.toggle('portrait', portrait);
    body.classList.remove('scroll');
    let roomWidth, roomHeight;
    if (full) {
      roomWidth = window.innerWidth;
      roomHeight = window.innerHeight;
    } else if (touch && portrait) {
      // Under the board only the controls: it takes the whole width.
      const pad = document.getElementById('pad').offsetHeight + 8;
      const other = document.querySelector('header').offsetHeight + document.querySelector('footer').offsetHeight;
      roomWidth = stage.clientWidth;
      roomHeight = Math.max(window.innerHeight - other - pad, 1);
    } else {
      roomWidth = stage.clientWidth;
      roomHeight = stage.clientHeight;
    }
    const fit = Math.min(roomWidth * ratio / 640, roomHeight * ratio / 480);
    let scale = Math.floor(fit);
    let smooth = false;
    if (scale < 1) {
      scale = 1;
      body.classList.add('scroll');
    } else if (touch && !full && scale !== fit) {
      scale = fit;
      smooth = true;
    }
    hooks.scale = scale;
    canvas.classList.toggle('smooth', smooth);
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
    if (touch && portrait && !full) stage.style.height = (480 * scale / ratio) + 'px';
    else stage.style.height = '';
  }

  // Keys (from the keyboard, the touch controls or a gamepad) count only once
  // the board is on the screen: a key pressed while the page loads would act
  // on a game nobody has seen yet. A key held from then on is let go unseen.
  const unseenKeys = new Set();
  function postKey(down, code, flags) {
    if (down && hooks.frames === 0) {
      unseenKeys.add(code);
      ++hooks.earlyKeys;
      return;
    }
    if (!down && unseenKeys.delete(code)) return;
    if (down && !hooks.firstKeyAt) hooks.firstKeyAt = performance.now();
    events.push({ type: down ? kKeyDown : kKeyUp, code, flags });
  }

  function onKeyDown(event) {
    startAudio();
    if (ended || box.open) return;  // the dialog or the end panel has the keys
    keepFromBrowser(event);
    if (event.code === 'Escape') {
      // In full screen Escape only leaves it, as browsers do; the game goes on
      // in the page, and a second Escape there ends it.
      if (fullScreenElement() || escapeHeld || performance.now() - leftFullScreenAt < 500) {
        escapeHeld = true;
        if (fullScreenElement()) document.exitFullscreen().catch(() => {});
        return;
      }
    }
    let flags = event.altKey ? kAlt : 0;
    if (event.repeat) flags |= kRepeat;
    postKey(true, event.code, flags);  // the game's table knows the codes
  }

  function onKeyUp(event) {
    if (event.code === 'Escape') escapeHeld = false;
    if (ended || box.open) return;
    keepFromBrowser(event);
    postKey(false, event.code, event.altKey ? kAlt : 0);
  }

  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);
  window.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); }, true);
  window.addEventListener('blur', () => { lostFocus = true; });
  window.addEventListener('focus', () => {
    if (lostFocus && !ended) events.push({ type: kFocusGained });
    lostFocus = false;
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    if (!fullScreenElement()) {
      leftFullScreenAt = performance.now();
      fullScreenLost();  // left by the browser (Escape, another window), not by the game
    }
    layout();
  });
  document.getElementById('again').addEventListener('click', startAgain);

  // A click or tap on the picture means what the game makes of a press
  // there (a character, a destination, an item: the keys for it), in the
  // picture's own 640 x 480 pixels whatever the scale; the second button
  // picks for the computer, as C does.
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 && event.button !== 2) return;
    startAudio();
    if (ended || box.open || hooks.frames === 0) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - r.left) * 640 / r.width);
    const y = Math.floor((event.clientY - r.top) * 480 / r.height);
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return;
    events.push({ type: event.button === 2 ? kSecondPress : kPress, flags: x | (y << 16) });
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // The touch controls: a finger down is the key down, lifted (or slid off,
  // or taken by the system) the key up. They never take the focus.
  for (const button of document.querySelectorAll('#pad button')) {
    const code = button.dataset.code;
    let pointer = null;
    const release = () => {
      if (pointer === null) return;
      pointer = null;
      button.classList.remove('down');
      if (!ended && !box.open) postKey(false, code, 0);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      startAudio();
      if (pointer !== null || ended || box.open) return;
      pointer = event.pointerId;
      button.classList.add('down');
      postKey(true, code, 0);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  function showPageState(state) {
    if (state === hooks.pageState) return;
    hooks.pageState = state;
    document.getElementById('pad-computer').hidden = (state & 1) === 0;
  }

  // Gamepads, as on the desktop: the D-pad moves, the south button is Space,
  // the west button Shift, Start the help. Read once a game frame, and only
  // once one has said it is there, since asking for pads wakes the browser's
  // own reading of them.
  const padKeys = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
    [0, 'Space'], [2, 'ShiftLeft'], [9, 'F1']];
  let padsConnected = false;
  const padHeld = new Map();  // pad index -> the codes it holds down
  window.addEventListener('gamepadconnected', () => { padsConnected = true; });
  window.addEventListener('gamepaddisconnected', () => { readPads(); });
  function readPads() {
    if (!padsConnected || !navigator.getGamepads) return;
    const pads = Array.from(navigator.getGamepads() || []);
    let any = false;
    for (const [index, held] of padHeld) {
      const pad = pads[index];
      if (!pad || !pad.connected) {
        for (const code of held) postKey(false, code, 0);
        padHeld.delete(index);
      }
    }
    pads.forEach((pad, index) => {
      if (!pad || !pad.connected) return;
      any = true;
      if (!padHeld.has(index)) padHeld.set(index, new Set());
      const held = padHeld.get(index);
      for (const [button, code] of padKeys) {
        const down = !!(pad.buttons[button] && pad.buttons[button].pressed);
        if (down === held.has(code)) continue;
        if (down) held.add(code); else held.delete(code);
        if (down) startAudio();
        if (!ended && !box.open) postKey(down, code, 0);
      }
    });
    padsConnected = any;
  }

  const api = {
    takeEvent() { return events.shift(); },
    keyPosted(message, key) { if (hooks.testing) hooks.keys.push({ message, key }); },
    displayAvailable() { return context !== null; },
    // Straight from the game's memory: no copy of the frame on the way, and
    // only the box that changed.
    present(heap, at, width, height, left, top, right, bottom) {
      if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== at || image.width !== width ||
          image.height !== height)
        image = new ImageData(new Uint8ClampedArray(heap.buffer, at, width * height * 4), width, height);
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
      ++hooks.presents;
    },
    frameDone() {
      if (++hooks.frames === 1) {
        hooks.firstFrameAt = performance.now();
        say(`<b>${soundNote}</b> (browsers allow sound only after one).`);
        if (audioTried) say(audio ? playNote : 'No sound on this machine: the game plays silently.');
        loadSounds();
        keepOffline();
      }
      showPageState(Module._tw_web_page_state());
      readPads();
      if (hooks.testing) hooks.frameTimes.push(performance.now());
    },
    // The taped build's tests may run the frames without the 75 ms between.
    pace(milliseconds) { return hooks.testing && params.has('fast') ? 0 : milliseconds; },
    held() {
      if (!hooks.testing || !hooks.held) return false;
      if (hooks.granted > 0) { --hooks.granted; return false; }
      return true;
    },
    setFullScreen(on) {
      wantFullScreen = on;
      if (on) {
        ++hooks.fullScreenAsked;
        if (fullScreenElement()) return;
        const allowed = !navigator.userActivation || navigator.userActivation.isActive;
        if (!stage.requestFullscreen || !allowed) { fullScreenLost(); return; }
        stage.requestFullscreen({ navigationUI: 'hide' }).catch(fullScreenLost);
      } else if (fullScreenElement()) {
        document.exitFullscreen().catch(() => {});
      }
    },
    setCursor(shown) { canvas.classList.toggle('no-pointer', !shown); },
    showBox(caption, text) {
      if (hooks.testing) hooks.boxes.push({ caption, text });
      if (fullScreenElement()) document.exitFullscreen().catch(() => {});
      document.getElementById('box-caption').textContent = caption;
      document.getElementById('box-text').textContent = text;
      box.showModal();
    },
    boxOpen() { return box.open; },
    audioRunning() { return audio !== null && audio.state !== 'closed'; },
    // A music the game asks for before it has arrived starts as soon as it
    // can, unless another sound came first: on a slow line the first music
    // of a game would otherwise stay silent until the turn passes.
    soundMilliseconds(id, loop) {
      const sound = sounds.get(id);
      if (sound && sound.buffer) return sound.ms;
      if (loop) lateMusic = id;
      return -1;
    },
    startSound(id, loop, milliseconds) {
      const sound = sounds.get(id);
      if (!sound || !sound.buffer) return false;
      const buffer = sound.buffer;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(audio.destination);
      const record = { id, loop: source.loop, milliseconds, at: performance.now(), endedAt: null, stoppedAt: null };
      source.onended = () => {
        record.endedAt = performance.now();
        if (playing === source) {
          playing = null;
          restWhenSilent();
        }
      };
      clearTimeout(restTimer);
      if (audio.state === 'suspended') audio.resume().catch(() => {});
      source.start();
      playing = source;
      playingRecord = record;
      if (hooks.testing) hooks.sounds.push(record);
      if (loop && !hooks.musicStartedAt) hooks.musicStartedAt = record.at;
      return true;
    },
    stopSound() {
      lateMusic = null;
      if (playing) {
        playing.onended = null;
        playingRecord.stoppedAt = performance.now();
        try { playing.stop(); } catch (e) { /* already over */ }
        playing = null;
        restWhenSilent();
      }
    },
    gameEnded() {
      ended = true;
      hooks.ended = true;
      api.stopSound();
      if (fullScreenElement()) document.exitFullscreen().catch(() => {});
      document.getElementById('ended').classList.add('shown');
      body.classList.remove('touch');
      document.getElementById('again').focus();
      say('');
    },
  };

  // A pack arrives gzip-compressed, unless the host already undid that.
  async function fetchPack(name, onProgress = null) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': ' + response.status);
    let bytes;
    const length = Number(response.headers.get('Content-Length')) || 0;
    if (onProgress && response.body && length > 0) {
      const parts = [];
      let got = 0;
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        got += value.length;
        onProgress(got, length);
      }
      bytes = new Uint8Array(got);
      let at = 0;
      for (const part of parts) { bytes.set(part, at); at += part.length; }
    } else {
      bytes = new Uint8Array(await response.arrayBuffer());
    }
    if (bytes[0] === 0x1f && bytes[1] === 0x8b) {
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    }
    return bytes;
  }

  // The pack stays in the game's memory for the whole run.
  function handOver(bytes) {
    const at = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, at);
    return Module._tw_web_add_pack(at, bytes.length) === 1;
  }

  // The sounds come after the first frame, one file each, in the order a
  // game wants them (its first music, the cues, the other music), and are
  // decoded once Web Audio runs: the first music is playable within moments
  // of the first key even on a slow line.
  let soundsRequested = false;
  let soundTable = null;
  function loadSounds() {
    if (soundsRequested) return;
    soundsRequested = true;
    fetch('sounds.json').then((r) => {
      if (!r.ok) throw new Error('sounds.json: ' + r.status);
      return r.json();
    }).then(async (table) => {
      soundTable = table;
      hooks.soundCount = table.length;
      for (const row of table) sounds.set(row.id, { ms: row.ms, bytes: null, buffer: null });
      // Two at a time: the first music is not held up by the others.
      let next = 0;
      const worker = async () => {
        while (next < table.length) {
          const row = table[next++];
          const response = await fetch(row.file);
          if (!response.ok) throw new Error(row.file + ': ' + response.status);
          sounds.get(row.id).bytes = await response.arrayBuffer();
          ++hooks.soundsFetched;
          decodeSounds();
        }
      };
      await Promise.all([worker(), worker()]);
    }).catch((e) => console.warn('no sounds:', e));
  }

  let decoding = false;
  async function decodeSounds() {
    if (decoding || !audio || !soundTable) return;
    decoding = true;
    try {
      for (const row of soundTable) {
        const sound = sounds.get(row.id);
        if (sound.buffer || !sound.bytes) continue;
        const bytes = sound.bytes;
        sound.bytes = null;
        try {
          sound.buffer = await audio.decodeAudioData(bytes);
          if (lateMusic === row.id && !ended) {
            lateMusic = null;
            api.startSound(row.id, true, row.ms);
          }
        } catch (e) {
          console.warn('sound ' + row.id + ' would not decode:', e);
        }
      }
    } finally {
      decoding = false;
    }
    if (soundTable.every((row) => sounds.get(row.id).buffer)) hooks.soundsLoaded = true;
    else if (soundTable.some((row) => sounds.get(row.id).bytes)) decodeSounds();
  }

  // The offline copy: a service worker that keeps every file of this version.
  // Asked for after the first frame, so it never slows that down.
  let waitingVersion = null;
  function keepOffline() {
    if (!('serviceWorker' in navigator) || params.has('no-offline')) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      const watch = (worker) => {
        if (!worker) return;
        const seen = () => {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) waitingVersion = worker;
        };
        worker.addEventListener('statechange', seen);
        seen();
      };
      watch(registration.waiting);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }).catch((e) => console.warn('no offline copy:', e));
  }

  // A new version waiting takes over at a new start, never under a running game.
  function startAgain() {
    if (waitingVersion) {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      waitingVersion.postMessage('take-over');
      setTimeout(() => location.reload(), 3000);
    } else {
      location.reload();
    }
  }

  function setUpTest() {
    hooks.testing = typeof Module._tw_web_tape === 'function';
    if (!hooks.testing) return;
    if (params.has('seed')) Module._tw_web_seed(Number(params.get('seed')) >>> 0);
    for (const value of (params.get('rolls') || '').split(',').filter((v) => v !== ''))
      Module._tw_web_tape(Number(value));
    const steps = ['CreateD3DObject', 'CheckDisplayMode', 'CreateD3DDevice', 'LoadImages'];
    if (params.has('fail'))
      Module._tw_web_plan_failure(steps.indexOf(params.get('fail')), Number(params.get('picture') || 170));
    if (params.has('sounds-first')) loadSounds();
  }

  layout();
  document.fonts && document.fonts.ready.then(layout);

  // Without WebAssembly the game cannot run at all: say so rather than wait.
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run WebAssembly, which Tumblewick needs: please try a current browser.');
    return;
  }

  // Loading: the pictures' pack is most of what comes before the board.
  let loaded = 0, total = 0;
  function showLoading(done, all) {
    loaded = done;
    total = all || total;
    if (hooks.frames > 0) return;
    if (total > 0) progress.value = Math.min(loaded / total, 1);
  }
  const pictures = fetchPack('pictures.pack.gz', showLoading);
  const runtime = new Promise((resolve) => {
    window.Module = {
      noInitialRun: true,
      tw: api,
      onRuntimeInitialized: resolve,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        if (window.tumblewickRooms) window.tumblewickRooms.rooms.heardLine(text);
      },
    };
  });
  const script = document.createElement('script');
  script.src = 'tumblewick.js';
  script.onerror = () => say('The game could not load: tumblewick.js did not arrive. Check the connection and reload.');
  document.body.appendChild(script);
  Promise.all([pictures, runtime]).then(([bytes]) => {
    if (!handOver(bytes)) throw new Error('the pictures would not load');
    setUpTest();
    // The journal (tumblewick-journal.js) offers a kept game first; the taped
    // build keeps one only when a test asks.
    // An online room (tumblewick-rooms.js) starts afresh: no kept game is offered.
    const rooms = window.tumblewickRooms;
    if (rooms) rooms.beforeStart(Module);
    if (rooms && rooms.rooms.choice) return null;
    const journal = window.tumblewickJournal;
    if (journal && (!hooks.testing || params.has('journal'))) return journal.beforeStart(Module, params, bytes);
    return null;
  }).then(() => {
    canvas.focus();
    Module.callMain([]);
  }).catch((e) => {
    console.error(e);
    say('The game could not load: ' + e.message);
  });
})();
