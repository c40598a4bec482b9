// The page around the game: the canvas, the keys, the focus, full screen, the
// dialog and Web Audio. The game (tumblewick.js, WebAssembly) asks for them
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
  let image = null;  // the frame where the game keeps it, until its memory grows or moves it

  // While the game has the keys the browser acts on none of them (scrolling,
  // moving the focus, help, find, reload would each cost a game), except its
  // own full screen and tools on F11 and F12 and whatever is held with Ctrl.
  function keepFromBrowser(event) {
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11' && event.code !== 'F12') event.preventDefault();
  }

  const kKeyDown = 1, kKeyUp = 2, kFocusGained = 3;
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
    fullScreenAsked: 0,
    grant(frames) { this.granted += frames; },
    pendingEvents() { return events.length; },
    audioState() { return audio ? audio.state : 'none'; },
  };
  window.tumblewick = hooks;

  function say(html) { note.innerHTML = html; }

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
    say(audio ? 'Tab: full screen · F1: help · Escape: quit'
              : 'No sound on this machine: the game plays silently.');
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

  function layout() {
    const full = fullScreenElement() !== null;
    const ratio = window.devicePixelRatio || 1;
    const width = (full ? window.innerWidth : stage.clientWidth) * ratio;
    const height = (full ? window.innerHeight : stage.clientHeight) * ratio;
    let scale = Math.floor(Math.min(width / 640, height / 480));
    if (scale < 1) scale = Math.min(width / 640, height / 480);  // no whole number fits
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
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
    events.push({ type: kKeyDown, code: event.code, flags });  // the game's table knows the codes
  }

  function onKeyUp(event) {
    if (event.code === 'Escape') escapeHeld = false;
    if (ended || box.open) return;
    keepFromBrowser(event);
    events.push({ type: kKeyUp, code: event.code, flags: event.altKey ? kAlt : 0 });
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
  document.getElementById('again').addEventListener('click', () => location.reload());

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
        loadSounds();
      }
      if (hooks.testing) hooks.frameTimes.push(performance.now());
    },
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
    hasSound(id) { return sounds.has(id); },
    makeSound(id, bytes, rate, bits, channels) {
      const bytesPerFrame = bits / 8 * channels;
      const frames = Math.floor(bytes.length / bytesPerFrame);
      const buffer = audio.createBuffer(channels, Math.max(frames, 1), rate);
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
      for (let c = 0; c < channels; ++c) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) {
          const at = i * bytesPerFrame + c * bits / 8;
          out[i] = bits === 8 ? (view.getUint8(at) - 128) / 128 : view.getInt16(at, true) / 32768;
        }
      }
      sounds.set(id, buffer);
    },
    startSound(id, loop, milliseconds) {
      const buffer = sounds.get(id);
      if (!buffer) return false;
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
      return true;
    },
    stopSound() {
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
      document.getElementById('again').focus();
      say('');
    },
  };

  // A pack arrives gzip-compressed, unless the host already undid that.
  async function fetchPack(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': ' + response.status);
    let bytes = new Uint8Array(await response.arrayBuffer());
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

  let soundsRequested = false;
  function loadSounds() {
    if (soundsRequested) return;
    soundsRequested = true;
    fetchPack('sounds.pack.gz').then((bytes) => { hooks.soundsLoaded = handOver(bytes); })
      .catch((e) => console.warn('no sounds:', e));
  }

  const pictures = fetchPack('pictures.pack.gz');
  const runtime = new Promise((resolve) => {
    window.Module = {
      noInitialRun: true,
      tw: api,
      onRuntimeInitialized: resolve,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
  });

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
  say('<b>Press a key or click to start the sound</b> (browsers allow sound only after one).');
  const script = document.createElement('script');
  script.src = 'tumblewick.js';
  document.body.appendChild(script);
  Promise.all([pictures, runtime]).then(([bytes]) => {
    if (!handOver(bytes)) throw new Error('the pictures would not load');
    setUpTest();
    // The journal (tumblewick-journal.js) offers a kept game first; the taped
    // build keeps one only when a test asks.
    const journal = window.tumblewickJournal;
    if (journal && (!hooks.testing || params.has('journal'))) return journal.beforeStart(Module, params);
    return null;
  }).then(() => {
    canvas.focus();
    Module.callMain([]);
  }).catch((e) => {
    console.error(e);
    say('The game could not load: ' + e.message);
  });
})();
