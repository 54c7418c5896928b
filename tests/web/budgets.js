// The page's budgets, measured in headless Chromium on this machine (a benchmark, not a
// test: it prints figures and fails only when the page does not run). For each run, a fresh
// profile loads the page as a 540x960 phone:
// - first-visit bytes: every response body the server sent, the service worker's copies
//   included (gzip, as scripts/web serve sends them); budget 3 MB;
// - first frame: from the start of the navigation to the first frame the game drew, read
//   each animation frame from the test hook; budget 1.5 s;
// - game logic per frame: Engine::Frame's time, mean and longest, over the menu and a
//   played level (a held touch), and the whole frame's (SwiftShader draws on the CPU here,
//   so the whole frame is far slower than on a phone's GPU).
// Usage: node budgets.js [RUNS]  (scripts/web bench)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, phonePage, state, waitFor } = require('./phone.js');

async function once(dpr) {
  const bytesLog = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zindle-bytes-')), 'log');
  process.env.ZINDLE_SERVE_BYTES = bytesLog;
  const server = await serve();
  const chrome = await launch();
  try {
    const { page, errors } = await phonePage(chrome.browser);
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    // Polls the hook at every animation frame from the document's start.
    await page.evaluateOnNewDocument(() => {
      window.__firstFrame = null;
      const poll = () => {
        const s = window.zindle && window.zindle.state();
        if (s && s.frames > 0) { window.__firstFrame = performance.now(); return; }
        requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await waitFor(page, (s) => s.frames > 0, 60000, 'the first frame');
    const firstFrameMs = await page.evaluate(() => window.__firstFrame);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await new Promise((r) => setTimeout(r, 2000));  // the worker's copies
    const bytes = fs.readFileSync(bytesLog, 'utf8').trim().split('\n')
      .reduce((sum, line) => sum + Number(line.split(' ').pop()), 0);
    // A level played: start, hold, until the win screen.
    const menu = await waitFor(page, (s) => s.frames > 20 && s.start, 60000, 'the menu');
    await page.touchscreen.tap(540 * menu.start[0], 960 * menu.start[1]);
    await waitFor(page, (s) => s.playing, 10000, 'the run');
    await page.touchscreen.touchStart(270, 480);
    await waitFor(page, (s) => s.last_level > 0, 120000, 'the win');
    await page.touchscreen.touchEnd();
    const times = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._zindle_frame_times())));
    if (errors.length) throw new Error('page errors: ' + errors.join('; '));
    return { dpr, bytes, firstFrameMs, ...times };
  } finally {
    await chrome.close();
    server.stop();
    delete process.env.ZINDLE_SERVE_BYTES;
  }
}

(async () => {
  const runs = Number(process.argv[2] || 3);
  const rows = [];
  for (const dpr of [1, 2])
    for (let i = 0; i < runs; i++) rows.push(await once(dpr));
  const fmt = (v, d = 1) => Number(v).toFixed(d);
  console.log('dpr  first-visit KB  first frame ms  frames  logic mean ms  logic max ms  frame mean ms  frame max ms');
  for (const r of rows)
    console.log([r.dpr, fmt(r.bytes / 1024, 0), fmt(r.firstFrameMs, 0), r.frames, fmt(r.logic_mean_ms, 2),
      fmt(r.logic_max_ms, 1), fmt(r.frame_mean_ms, 1), fmt(r.frame_max_ms, 1)].join('  '));
  const worst = (k) => Math.max(...rows.map((r) => r[k]));
  console.log('worst: first visit ' + fmt(worst('bytes') / 1048576, 2) + ' MB (budget 3), first frame ' +
    fmt(worst('firstFrameMs'), 0) + ' ms (budget 1500)');
})().catch((e) => { console.error(e); process.exit(1); });
