// A small DevTools client for the system's Chromium, over the debugging pipe
// (no WebSocket, no npm): one browser, one page, keys as real input events.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const chromiumPath = process.env.TW_CHROMIUM || '/usr/bin/chromium';

// What Input.dispatchKeyEvent needs for a key the tests press: the DOM key
// and the Windows code Chromium reports with it.
const keyInfo = {
  Tab: ['Tab', 9], Space: [' ', 32], Enter: ['Enter', 13], Escape: ['Escape', 27],
  Backspace: ['Backspace', 8], ArrowLeft: ['ArrowLeft', 37], ArrowUp: ['ArrowUp', 38],
  ArrowRight: ['ArrowRight', 39], ArrowDown: ['ArrowDown', 40], ShiftLeft: ['Shift', 16],
  ShiftRight: ['Shift', 16], ControlLeft: ['Control', 17], AltLeft: ['Alt', 18],
  Home: ['Home', 36], End: ['End', 35], PageUp: ['PageUp', 33], PageDown: ['PageDown', 34],
  Insert: ['Insert', 45], Delete: ['Delete', 46], Minus: ['-', 189], Equal: ['=', 187],
  BracketLeft: ['[', 219], BracketRight: [']', 221], Backslash: ['\\', 220], Semicolon: [';', 186],
  Quote: ["'", 222], Backquote: ['`', 192], Comma: [',', 188], Period: ['.', 190], Slash: ['/', 191],
  CapsLock: ['CapsLock', 20], NumpadAdd: ['+', 107], NumpadSubtract: ['-', 109],
  NumpadMultiply: ['*', 106], NumpadDivide: ['/', 111], NumpadDecimal: ['.', 110],
};
for (let i = 0; i < 26; ++i) keyInfo['Key' + String.fromCharCode(65 + i)] = [String.fromCharCode(97 + i), 65 + i];
for (let i = 0; i <= 9; ++i) keyInfo['Digit' + i] = [String(i), 48 + i];
for (let i = 0; i <= 9; ++i) keyInfo['Numpad' + i] = [String(i), 96 + i];
for (let i = 1; i <= 12; ++i) keyInfo['F' + i] = ['F' + i, 111 + i];

// throttled: hidden pages slowed as a browser slows them for its users
// (without it every page keeps its timers, whatever is in front).
export async function launchBrowser({ width = 1280, height = 1000, throttled = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tw-chromium-'));
  const args = ['--headless=new', '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`, '--disable-gpu',
    ...(throttled ? [] : ['--disable-background-timer-throttling', '--disable-renderer-backgrounding']),
    '--autoplay-policy=user-gesture-required', 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(chromiumPath, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; if (stderr.length > 20000) stderr = stderr.slice(-10000); });
  const browser = new Browser(child, profile, () => stderr);
  await browser.start();
  return browser;
}

class Browser {
  constructor(child, profile, stderr) {
    this.child = child;
    this.profile = profile;
    this.stderr = stderr;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined && this.pending.has(message.id)) {
        const { resolve, reject, method } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async start() {
    const timeout = setTimeout(() => this.child.kill('SIGKILL'), 20000);
    // A browser that ends at start (no sandbox it can use, say) never answers: say why instead of waiting.
    const ended = this.exited.then((code) => {
      throw new Error(`chromium ended before it answered (status ${code}): ${this.stderr().slice(-2000)}`);
    });
    try {
      await Promise.race([this.send('Target.setDiscoverTargets', { discover: true }), ended]);
    } finally {
      clearTimeout(timeout);
      ended.catch(() => {}); // a browser closed later, at the end, is no failure
    }
  }

  // A browser context keeps its own storage, caches and service workers.
  async newContext() {
    const { browserContextId } = await this.send('Target.createBrowserContext');
    return browserContextId;
  }

  async disposeContext(browserContextId) {
    await this.send('Target.disposeBrowserContext', { browserContextId });
  }

  // isolated: in a new context of its own, dropped when the page closes.
  async newPage({ isolated = false, context = undefined } = {}) {
    const browserContextId = isolated ? await this.newContext() : context;
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId, isolated ? browserContextId : null);
    this.listeners.push((message) => { if (message.sessionId === sessionId) page.event(message); });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* going anyway */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 3000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId, ownContext = null) {
    this.browser = browser;
    this.ownContext = ownContext;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
    if (this.ownContext) await this.browser.disposeContext(this.ownContext);
  }

  event(message) {
    if (message.method === 'Runtime.consoleAPICalled') {
      this.console.push(message.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      const d = message.params.exceptionDetails;
      this.errors.push((d.exception && d.exception.description) || d.text);
    }
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  // The value of an expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) {
      const d = result.exceptionDetails;
      throw new Error(`in page: ${(d.exception && d.exception.description) || d.text}`);
    }
    return result.result.value;
  }

  async waitFor(expression, { timeout = 15000, what = expression } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      let value;
      try { value = await this.evaluate(expression); } catch (e) { value = undefined; }
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 10));
    }
  }

  // A real key, down and up, as the keyboard would send it.
  async press(code, { alt = false } = {}) {
    await this.keyDown(code, { alt });
    await this.keyUp(code, { alt });
  }

  async keyDown(code, { alt = false, repeat = false } = {}) {
    const [key, windowsCode] = keyInfo[code] || [code, 0];
    const text = alt ? undefined : key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
    await this.send('Input.dispatchKeyEvent', {
      type: text ? 'keyDown' : 'rawKeyDown', code, key, text, unmodifiedText: text,
      windowsVirtualKeyCode: windowsCode, nativeVirtualKeyCode: windowsCode, autoRepeat: repeat,
      modifiers: alt ? 1 : 0,
    });
  }

  async keyUp(code, { alt = false } = {}) {
    const [key, windowsCode] = keyInfo[code] || [code, 0];
    await this.send('Input.dispatchKeyEvent', {
      type: 'keyUp', code, key, windowsVirtualKeyCode: windowsCode, nativeVirtualKeyCode: windowsCode,
      modifiers: alt ? 1 : 0,
    });
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // A finger down and up at (x, y) in CSS pixels.
  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A viewport of this size and density; touch makes it a phone or tablet
  // (set before the page loads, which reads it once).
  async emulate({ width, height, scale = 1, touch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: touch });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }

  // Its window minimised (the page hidden, as behind another window) or back.
  async minimise(on) {
    const { windowId } = await this.browser.send('Browser.getWindowForTarget', { targetId: this.targetId });
    await this.browser.send('Browser.setWindowBounds', { windowId, bounds: { windowState: on ? 'minimized' : 'normal' } });
  }

  // Frozen: no task of the page runs, its timers and sockets' events held, as
  // a browser freezes a tab long in the background.
  async freeze(on) {
    await this.send('Page.setWebLifecycleState', { state: on ? 'frozen' : 'active' });
  }

  async reload() {
    await this.send('Page.reload', {});
  }

  // clip: { x, y, width, height } in CSS pixels, taken at the device's density.
  async screenshot(clip = null) {
    const params = { format: 'png' };
    if (clip) params.clip = { ...clip, scale: 1 };
    const { data } = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }
}

export const knownKeys = Object.keys(keyInfo);
