// A bad line between a page and its relay, on loopback: a TCP proxy that
// holds every chunk for a delay and a jitter, in order as TCP keeps it, and
// now and then stalls a while as a lost segment's resend would. Seeded, so a
// run's line is the same each time; it lives as long as the test asks.
import { createServer, connect } from 'node:net';

export function startSlowLink({ toPort, delayMs = 60, jitterMs = 40, stallEvery = 40, stallMs = 250, seed = 1 }) {
  let state = seed >>> 0 || 1;
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
  const sockets = new Set();
  const timers = new Set();
  let chunks = 0;
  let stalls = 0;

  // One way of one connection: each chunk goes at its time, never before the one ahead of it.
  function carry(from, to) {
    let last = 0;
    from.on('data', (chunk) => {
      let at = Date.now() + delayMs + random() * jitterMs;
      if (++chunks % stallEvery === 0) {
        at += stallMs;
        ++stalls;
      }
      at = Math.max(at, last);
      last = at;
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (!to.destroyed) to.write(chunk);
      }, at - Date.now());
      timers.add(timer);
    });
    // An end goes behind the data already on its way.
    from.on('end', () => {
      const timer = setTimeout(() => { timers.delete(timer); to.end(); }, Math.max(0, last - Date.now()));
      timers.add(timer);
    });
  }

  const server = createServer((page) => {
    const relay = connect(toPort, '127.0.0.1');
    for (const s of [page, relay]) {
      sockets.add(s);
      s.on('error', () => {});
      s.on('close', () => { sockets.delete(s); page.destroy(); relay.destroy(); });
    }
    carry(page, relay);
    carry(relay, page);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      port: server.address().port,
      counts: () => ({ chunks, stalls }),
      stop() {
        for (const t of timers) clearTimeout(t);
        for (const s of sockets) s.destroy();
        return new Promise((r) => server.close(r));
      },
    }));
  });
}
