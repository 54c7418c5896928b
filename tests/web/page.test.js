// The page on a 540x960 touch phone in headless Chromium: it starts with no page error and
// draws the menu, a tap on the start control starts level 1, a held touch wins it, a reload
// keeps the level and the balance, a tab killed after a commit keeps the call logs' lines
// from before it, a second tab is turned away, and with the network gone
// a reload still starts (the service worker's copy). The steps share one browser profile,
// in order, as one player's session.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { serve, launch, phonePage, state, waitFor, distinctColours } = require('./phone.js');

let server, chrome, page, errors;

before(async () => {
  server = await serve();
  chrome = await launch();
  ({ page, errors } = await phonePage(chrome.browser));
});

after(async () => {
  if (chrome) await chrome.close();
  if (server) server.stop();
});

const started = (s) => s.scene !== '' && s.frames > 20;

test('the page starts on the menu, sharp and letterboxed', async () => {
  await page.goto(server.url, { waitUntil: 'load' });
  const s = await waitFor(page, started, 60000, 'the first frames');
  assert.deepEqual(errors, []);
  assert.equal(s.playing, false);
  assert.equal(s.level, 0);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, dpr: window.devicePixelRatio };
  });
  // 9:16 filling the 540x960 viewport, drawn at twice the CSS pixels.
  assert.deepEqual([canvas.cssW, canvas.cssH], [540, 960]);
  assert.deepEqual([canvas.w, canvas.h], [540 * canvas.dpr, 960 * canvas.dpr]);
  // The menu is drawn: tower, text and buttons make many colours; a blank canvas has one.
  const colours = distinctColours(await page.screenshot({ type: 'png' }));
  assert.ok(colours > 40, 'the screen has ' + colours + ' colours');
  // The hook hands out copies: changing one changes nothing in the game.
  const changed = await page.evaluate(() => { const o = window.zindle.state(); o.cash = '999'; return window.zindle.state().cash; });
  assert.notEqual(changed, '999');
  const replaced = await page.evaluate(() => { try { window.zindle = null; } catch (e) { /* read-only */ } return typeof window.zindle.state; });
  assert.equal(replaced, 'function');
});

test('a tap on the start control starts level 1, and a held touch wins it', async () => {
  const before = await state(page);
  // Where the game says its start control is (the canvas fills the 540x960 viewport).
  assert.ok(Array.isArray(before.start), 'the start control shows');
  await page.touchscreen.tap(540 * before.start[0], 960 * before.start[1]);
  const playing = await waitFor(page, (s) => s.playing, 10000, 'the run to start');
  assert.equal(playing.level, 1);
  // The tap was the page's first gesture: the sound starts with it.
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(audio, 'running');
  await page.touchscreen.touchStart(270, 480);
  const won = await waitFor(page, (s) => s.last_level > before.last_level, 120000, 'level 1 won');
  await page.touchscreen.touchEnd();
  assert.equal(won.last_level, 1);
  // The win's cash reward arrives from the cash service a moment later.
  const paid = await waitFor(page, (s) => Number(s.cash) > Number(before.cash), 30000, 'the reward');
  assert.equal(paid.last_level, 1);
  assert.deepEqual(errors, []);
});

test('a hidden tab draws nothing and goes on when shown', async () => {
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const before = await state(page);
  await new Promise((r) => setTimeout(r, 1500));
  const after = await state(page);
  assert.ok(after.frames - before.frames <= 1, 'frames ' + before.frames + ' -> ' + after.frames);
  await setHidden(false);
  await waitFor(page, (s) => s.frames > after.frames + 5, 20000, 'frames after the tab was shown');
  assert.deepEqual(errors, []);
});

test('a reload keeps the level and the balance', async () => {
  const kept = await state(page);
  await page.reload({ waitUntil: 'load' });
  const s = await waitFor(page, started, 60000, 'the first frames after the reload');
  assert.equal(s.last_level, kept.last_level);
  assert.equal(s.cash, kept.cash);
  assert.equal(s.coins, kept.coins);
  assert.deepEqual(errors, []);
});

test('a tab killed after a store commit keeps the call-log lines logged before it', async () => {
  // IndexedDB's copy at the frame's end never comes (a kill's worst case), and every copy of
  // the store at a commit notes how far the call logs had got then.
  const logSizes = () => page.evaluate(() => {
    const sizes = {};
    for (const name of Module.FS.readdir('/data').filter((n) => /\.jsonl$/.test(n))) sizes[name] = Module.FS.stat('/data/' + name).size;
    return sizes;
  });
  const atLastCopy = await logSizes();
  await page.evaluate(() => {
    Module.zindleSyncSoon = () => {};
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      setItem.call(this, key, value);
      if (!/^zindle-file:.*prefs\.db$/.test(String(key))) return;
      const logs = {};
      for (const name of Module.FS.readdir('/data').filter((n) => /\.jsonl$/.test(n))) {
        const bytes = Module.FS.readFile('/data/' + name);
        logs[name] = { size: bytes.length, end: String.fromCharCode(...bytes.subarray(Math.max(0, bytes.length - 300))) };
      }
      window.logsAtCommit = logs;
    };
  });
  // The next level is played and won (its calls are logged, its sets wait for the frames'
  // commit), then the tab goes to the background: the store commits what waits, and the
  // phone kills the tab.
  const before = await state(page);
  await page.touchscreen.tap(540 * before.start[0], 960 * before.start[1]);
  await waitFor(page, (s) => s.playing, 10000, 'the next level to start');
  await page.touchscreen.touchStart(270, 480);
  const won = await waitFor(page, (s) => s.last_level > before.last_level, 120000, 'the next level won');
  await page.touchscreen.touchEnd();
  await page.evaluate(() => {
    window.logsAtCommit = null;
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => window.logsAtCommit, { timeout: 10000 });
  const atCommit = await page.evaluate(() => window.logsAtCommit);
  const grown = Object.keys(atCommit).filter((n) => atCommit[n].size > (atLastCopy[n] || 0));
  assert.ok(grown.includes('java-calls.jsonl'), 'lines logged since the last copy: ' + JSON.stringify(grown));
  // The renderer dies (the crash's own reply never comes: the page's error event says it).
  const cdp = await page.createCDPSession();
  const crashed = new Promise((resolve) => page.once('error', resolve));
  cdp.send('Page.crash').catch(() => {});
  await crashed;
  await page.close().catch(() => {});
  ({ page, errors } = await phonePage(chrome.browser));
  await page.goto(server.url, { waitUntil: 'load' });
  const s = await waitFor(page, started, 60000, 'the first frames after the kill');
  assert.equal(s.last_level, won.last_level, 'the commit was kept');
  // Each log's bytes up to its length at the commit end as they did then (one char a byte).
  const names = Object.keys(atCommit);
  const now = await page.evaluate((list) => list.map((n) => {
    const bytes = Module.FS.readFile('/data/' + n);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return text;
  }), names);
  names.forEach((name, i) => {
    const was = atCommit[name];
    assert.ok(now[i].length >= was.size, name + ': ' + now[i].length + ' bytes, ' + was.size + ' at the commit');
    assert.ok(now[i].slice(0, was.size).endsWith(was.end), name + ' holds what it held at the commit');
  });
  assert.deepEqual(errors, []);
});

test('a second tab is told the game is open elsewhere', async () => {
  const second = await chrome.browser.newPage();
  await second.goto(server.url, { waitUntil: 'load' });
  await second.waitForFunction(() => /already open/.test(document.getElementById('message').textContent), { timeout: 20000 });
  const s = await second.evaluate(() => window.zindle.state());
  assert.equal(s.frames, 0);
  await second.close();
});

test('with the network gone, a reload starts from the service worker', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cache = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('zindle-')));
  assert.equal(cache.length, 1);
  await page.setOfflineMode(true);
  try {
    await page.reload({ waitUntil: 'load' });
    const s = await waitFor(page, started, 60000, 'the first frames offline');
    assert.ok(s.last_level >= 1);
    assert.deepEqual(errors, []);
  } finally {
    await page.setOfflineMode(false);
  }
});

// What the page checks for, taken away before its script runs: it says what is missing and
// starts nothing.
const lacks = [
  { what: 'WebGL 2', message: /no WebGL 2/,
    strip: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
    } },
  { what: 'wasm tail calls', message: /no tail calls/,
    strip: () => {
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => (bytes.length === 26 ? false : validate(bytes));
    } },
];
for (const lack of lacks) {
  test('a browser without ' + lack.what + ' is told so, and nothing starts', async () => {
    const p = await chrome.browser.newPage();
    const e = [];
    p.on('pageerror', (x) => e.push(String(x)));
    await p.evaluateOnNewDocument(lack.strip);
    await p.goto(server.url, { waitUntil: 'load' });
    assert.match(await p.evaluate(() => document.getElementById('message').textContent), lack.message);
    assert.equal(await p.evaluate(() => typeof window.Module), 'undefined');
    assert.deepEqual(e, []);
    await p.close();
  });
}
