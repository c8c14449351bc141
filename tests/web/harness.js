// What the browser tests share: the bundle served on 127.0.0.1 by the
// bundle's own static server (a free port, stopped by its PID), headless
// Chromium from the system driven by puppeteer-core, and readers of the
// game's canvas and state.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '../..');
const DIST = path.resolve(process.env.QUILLAR_WEB_DIST || path.join(ROOT, 'build/web/dist'));
// The tests' own bundles (tests/web/CMakeLists.txt), served as /render/
// and /probe/.
const RENDER = path.resolve(process.env.QUILLAR_WEB_RENDER ||
    path.join(DIST, '../tests/web/bundle'));
const PROBE = path.resolve(process.env.QUILLAR_WEB_PROBE || path.join(DIST, '../tests/web/probe'));
// The browser: Debian's chromium, or with QUILLAR_BROWSER=firefox its
// firefox-esr (puppeteer-core drives it over WebDriver BiDi).
const FIREFOX = process.env.QUILLAR_BROWSER === 'firefox';
const BROWSER = process.env.QUILLAR_BROWSER_PATH ||
    (FIREFOX ? '/usr/bin/firefox-esr' : '/usr/bin/chromium');

// The game's screen and the scale a 800 x 1100 page gets: (1100 - 64) / 320.
const SCREEN_W = 192;
const SCREEN_H = 320;
const SCALE = 3;
const VIEWPORT = { width: 800, height: 1100, deviceScaleFactor: 1 };

// mounts: more folders to serve, { '/prefix': dir }.
async function startServer(mounts = {}) {
  const args = [path.join(ROOT, 'tools/web/serve.js'), DIST,
    '--mount', '/test=' + path.join(__dirname, 'pages'), '--mount', '/render=' + RENDER,
    '--mount', '/probe=' + PROBE];
  for (const [prefix, dir] of Object.entries(mounts)) args.push('--mount', prefix + '=' + dir);
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error('server exited with ' + code)));
    child.stdout.once('data', (line) => resolve(String(line).trim()));
  });
  return {
    url,
    stop() {
      process.kill(child.pid, 'SIGTERM');
      return new Promise((resolve) => child.once('exit', resolve));
    },
  };
}

// extraArgs: more Chromium switches.
async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-browser-'));
  let browser;
  if (FIREFOX) {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: BROWSER,
      headless: true, userDataDir: profile,
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 } });
  } else {
    const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
      // A name for the server that is not this machine's own, so a page
      // can come from an insecure origin (http://quillar.test:PORT/).
      '--host-resolver-rules=MAP quillar.test 127.0.0.1',
      '--user-data-dir=' + profile];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    args.push(...extraArgs);
    browser = await puppeteer.launch({ executablePath: BROWSER, headless: 'new', args });
  }
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page with the game (query: the page's options, e.g. '?audioRate=48000'),
// collecting every console error and uncaught exception in page.problems.
async function openGame(browser, baseUrl, query = '') {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('pageerror', (e) => page.problems.push(e.message));
  page.on('requestfailed', (r) => page.problems.push('failed: ' + r.url()));
  await page.setViewport(VIEWPORT);
  await page.goto(baseUrl + query);
  await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
  return page;
}

// Waits until the game has begun at least frame n.
function waitFrame(page, n, timeout = 20000) {
  return page.waitForFunction((f) => window.quillar.host.frames >= f, { timeout, polling: 'raf' }, n);
}

// A player's press: the key held while two frames begin, so that a frame's
// poll finds it down (a tap between two polls is never seen), then let go.
async function press(page, key) {
  await page.keyboard.down(key);
  const f = await page.evaluate(() => window.quillar.host.frames);
  await waitFrame(page, f + 2);
  await page.keyboard.up(key);
}

// The canvas as it is now, with the number of the frame it shows: a
// snapshot taken in one go on the page, so frame and pixels agree.
async function snapshot(page) {
  const shot = await page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // 0x00RRGGBB per pixel, as the window image has it.
    const pixels = new Uint32Array(data.length / 4);
    for (let i = 0; i < pixels.length; ++i)
      pixels[i] = data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2];
    let text = '';
    const bytes = new Uint8Array(pixels.buffer);
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { frame: window.quillar.host.frames, width: canvas.width, height: canvas.height,
      cssWidth: canvas.style.width, pixels: btoa(text) };
  });
  const raw = Buffer.from(shot.pixels, 'base64');
  shot.pixels = new Uint32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  // The colour of a screen pixel, read from a row of its block that no
  // scanline crosses.
  shot.screen = (x, y) => shot.pixels[(y * SCALE + 1) * shot.width + x * SCALE + 1];
  return shot;
}

// Waits for a condition on snapshots, polling.
async function waitForScreen(page, test, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const shot = await snapshot(page);
    if (test(shot)) return shot;
    if (Date.now() > end) throw new Error('screen never matched; last frame ' + shot.frame);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const hex = (c) => '0x' + c.toString(16).padStart(6, '0');

module.exports = {
  ROOT, DIST, SCREEN_W, SCREEN_H, SCALE, VIEWPORT,
  startServer, launchBrowser, openGame, waitFrame, press, snapshot, waitForScreen, hex,
};
