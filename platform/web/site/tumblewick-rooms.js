// Online rooms in the page: play here, host a room on the relay this page
// came from (or ?relay=), or join one by its code or a link ending #CODE.
// Each choice is a fresh start of the page, so the game inside begins as a
// machine of the room from its first frame. The socket lives here; the game
// (relay/client_web.cpp) takes what it heard and sends through it.
(function () {
  'use strict';
  const alphabet = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
  const params = new URLSearchParams(location.search);

  function normalise(text) {
    const code = String(text || '').toUpperCase().replace(/[\s-]/g, '');
    if (code.length !== 6) return null;
    for (const c of code) if (!alphabet.includes(c)) return null;
    return code;
  }

  // The relay serves the page and its rooms on one port: same origin, same folder.
  function relayAddress() {
    const given = params.get('relay');
    if (given) return /^wss?:\/\//.test(given) ? given : 'ws://' + given;
    const folder = location.pathname.replace(/\/[^/]*$/, '');
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + folder;
  }

  const hash = location.hash.replace(/^#/, '');
  let choice = null;
  if (hash === 'host') choice = { mode: 'host', relay: relayAddress(), code: '' };
  else if (normalise(hash)) choice = { mode: 'join', relay: relayAddress(), code: normalise(hash) };
  else if (hash !== '') choice = { mode: 'bad', code: hash };

  // The rejoin secret: per tab and per room, in sessionStorage, never in the
  // link (which friends share) and never printed. It is taken out while the
  // game runs and put back as the page goes (a reload fires pagehide), so a
  // tab duplicated meanwhile comes as a new machine rather than taking these
  // seats from under this one.
  const secretKey = choice && choice.mode === 'join' ? 'tumblewick-rejoin-' + choice.code : null;
  let secret = '';
  function takeSecret() {
    try {
      const kept = sessionStorage.getItem(secretKey);
      sessionStorage.removeItem(secretKey);
      if (kept) secret = kept;
    } catch (e) { /* no storage here: a reload comes as a new machine */ }
  }
  if (secretKey) {
    takeSecret();
    choice.secret = secret;
    addEventListener('pagehide', () => {
      try { if (secret) sessionStorage.setItem(secretKey, secret); } catch (e) { /* as above */ }
    });
    addEventListener('pageshow', (e) => { if (e.persisted) takeSecret(); });
  }

  // A hidden tab's timers fire about once a second (measured in headless
  // Chromium: 1000 ms for a 75 ms timer) while a worker's keep their time,
  // so a tab in a room waits on a worker's: a hidden host keeps the room's
  // pace. Without workers it falls back to the page's own timers.
  let wake = null;
  function makeWake() {
    try {
      const code = 'onmessage = (e) => setTimeout(() => postMessage(e.data[0]), e.data[1]);';
      const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      const due = new Map();
      let next = 1;
      worker.onmessage = (e) => {
        const f = due.get(e.data);
        if (!f) return;
        due.delete(e.data);
        f();
      };
      return {
        later(f, ms) { const id = next++; due.set(id, f); worker.postMessage([id, ms]); return id; },
        cancel(id) { due.delete(id); },
      };
    } catch (e) {
      return { later: (f, ms) => setTimeout(f, ms), cancel: (id) => clearTimeout(id) };
    }
  }

  // What the player sees, under the board.
  const panel = document.createElement('div');
  panel.id = 'rooms';
  panel.innerHTML =
    '<button id="rooms-here" type="button">Play here</button> ' +
    '<button id="rooms-host" type="button">Host an online game</button> ' +
    '<label>Join with a code <input id="rooms-code" maxlength="9" size="7" autocomplete="off" ' +
    'spellcheck="false" aria-label="Room code, six letters and digits"></label> ' +
    '<button id="rooms-join" type="button">Join</button> ' +
    '<span id="rooms-link" hidden>Room <b id="rooms-shown-code"></b>: friends open ' +
    '<input id="rooms-url" readonly size="34"> <button id="rooms-copy" type="button">Copy link</button></span> ' +
    '<span id="rooms-seats"></span> <span id="rooms-status" role="status" aria-live="polite"></span>';
  const style = document.createElement('style');
  style.textContent = '#rooms { flex: none; text-align: center; padding: 2px 0.5em; color: #9aa6b2; }' +
    '#rooms button { padding: 0.1em 0.8em; } #rooms b { color: #f0c060; letter-spacing: 0.1em; }' +
    '#rooms-status { color: #e8ecf0; margin-left: 0.5em; } #rooms-seats { margin-left: 0.5em; }';
  document.head.appendChild(style);
  const byId = (id) => panel.querySelector('#' + id);
  const status = byId('rooms-status');

  function tell(text) { status.textContent = text; }

  function restart(newHash) {
    const url = new URL(location.href);
    url.hash = newHash;
    location.href = url.toString();
    location.reload();
  }

  function wire() {
    byId('rooms-here').addEventListener('click', () => restart(''));
    byId('rooms-host').addEventListener('click', () => restart('host'));
    const join = () => {
      const code = normalise(byId('rooms-code').value);
      if (!code) { tell('A room code is six letters and digits, as the host sees it.'); return; }
      restart(code);
    };
    byId('rooms-join').addEventListener('click', join);
    byId('rooms-code').addEventListener('keydown', (e) => {
      e.stopPropagation();  // typing a code is no key of the game
      if (e.key === 'Enter') join();
    });
    byId('rooms-code').addEventListener('keyup', (e) => e.stopPropagation());
    byId('rooms-copy').addEventListener('click', () => {
      const url = byId('rooms-url');
      url.select();
      if (navigator.clipboard) navigator.clipboard.writeText(url.value).then(() => tell('Link copied.'), () => {});
    });
  }

  // The socket: what it hears waits in `heard` until the game takes it.
  let socket = null;
  const heard = [];
  function poke() {
    const s = window.Module && Module.twSleep;
    if (s && s.timer !== null && !s.frame) {
      (wake ? wake.cancel : clearTimeout)(s.timer);
      s.wake();
    }
  }
  const rooms = {
    choice,
    frames: [],  // [frame, rules hash] of each frame passed, for the tests
    open(url) {
      try {
        socket = new WebSocket(url);
      } catch (e) {
        return false;
      }
      const mine = socket;
      socket.binaryType = 'arraybuffer';
      socket.onopen = () => { if (mine === socket) { heard.push({ kind: 1 }); poke(); } };
      socket.onmessage = (e) => {
        if (mine !== socket || typeof e.data === 'string') return;
        heard.push({ kind: 2, bytes: new Uint8Array(e.data) });
        poke();
      };
      socket.onclose = (e) => {
        if (mine !== socket) return;
        heard.push({ kind: 3, code: e.code, reason: e.reason });
        rooms.closed = { code: e.code, reason: e.reason, at: performance.now() };
        socket = null;
        poke();
      };
      return true;
    },
    send(bytes) {
      if (!socket || socket.readyState !== WebSocket.OPEN) return false;
      socket.send(bytes);
      return true;
    },
    take() { return heard.shift() || null; },
    waiting() { return heard.length; },
    close() {
      if (socket) socket.close(1000);
      socket = null;
    },
    // The game's own word on how the room goes.
    said(what, text) {
      if (what === 'failed') {
        tell(plain(text));
      } else if (what === 'hosting') {
        const url = new URL(location.href);
        url.hash = text;
        byId('rooms-shown-code').textContent = text;
        byId('rooms-url').value = url.toString();
        byId('rooms-link').hidden = false;
        tell('Waiting for friends: give them the code or the link.');
      } else if (what === 'joined') {
        tell('In room ' + text + '.');
      } else if (what === 'ended') {
        if (text) tell(plain(text));
      }
      rooms.last = { what, text };
    },
    // The secret a welcome gave this tab, kept for the page's next start.
    keep(text) { secret = text; },
    frame(frame, low, high) {
      if (rooms.frames.length < 100000)
        rooms.frames.push([frame, (BigInt(high >>> 0) << 32n | BigInt(low >>> 0)).toString(), performance.now()]);
    },
    // The session's lines on standard error, as the page shows them.
    heardLine(line) {
      const m = /^tumblewick: (.*)$/.exec(line);
      if (m && choice && choice.mode !== 'bad') tell(plain(m[1]));
    },
  };

  // The game's words, for a player: the first letter up, a full stop. What
  // brings a machine back is the same link here, where the desktop's is
  // the same command.
  function plain(text) {
    let t = String(text).trim().replace(/the same command again/g, 'the same link again');
    if (t === '') return t;
    t = t[0].toUpperCase() + t.slice(1);
    return /[.!?)]$/.test(t) ? t : t + '.';
  }

  // Who is in comes with the window's caption; it is shown in words beside
  // the latest news, which it does not cover.
  let lastTitle = '';
  function watchTitle() {
    if (document.title !== lastTitle) {
      lastTitle = document.title;
      const parts = lastTitle.split(' - ').slice(1);
      if (choice && (choice.mode === 'host' || choice.mode === 'join') && parts.length > 0 && rooms.last &&
          rooms.last.what !== 'failed')
        byId('rooms-seats').textContent = plain(parts.join('; '));
    }
  }

  // A browser that freezes a tab (long in the background, or to save power)
  // closes its socket as it wakes it (seen in headless Chromium: the close
  // goes out at the resume). A joining tab then starts again by the same
  // link, so it comes back to its own seats and catches up; a host's room
  // has gone with its socket.
  document.addEventListener('resume', () => {
    if (choice && choice.mode === 'join' && rooms.last && rooms.last.what === 'joined') restart(choice.code);
  });

  window.tumblewickRooms = {
    // Before the game starts: the socket's side and the choice go to the game.
    beforeStart(module) {
      module.twRooms = rooms;
      if (choice && (choice.mode === 'host' || choice.mode === 'join')) {
        wake = makeWake();
        module.twLater = wake.later;
      }
      const footer = document.querySelector('footer');
      footer.parentNode.insertBefore(panel, footer);
      wire();
      if (choice && choice.mode === 'bad') {
        tell('"' + choice.code + '" is no room code: a code is six letters and digits. Playing here.');
        rooms.choice = null;
      } else if (choice && choice.mode === 'host') {
        tell('Opening a room on the relay…');
      } else if (choice && choice.mode === 'join') {
        byId('rooms-code').value = choice.code;
        tell('Joining room ' + choice.code + '…');
      }
      setInterval(watchTitle, 250);
      return null;
    },
    rooms,
  };
})();
