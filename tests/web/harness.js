// What the browser tests share: the bundle served on 127.0.0.1 by the
// bundle's own static server (a free port, stopped by its PID), headless
// Chromium from the system driven by puppeteer-core, and readers of the
// game's canvas and state.
'use strict';
const { execFileSync, spawn } = require('node:child_process');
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
// A phone: 412 x 915 CSS pixels, 3 device pixels each, touch.
const PHONE = { width: 412, height: 915, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// mounts: more folders to serve, { '/prefix': dir }; options.dir serves
// another folder than the bundle, options.port a given port (to start a
// server again where a page knew it).
async function startServer(mounts = {}, options = {}) {
  const args = [path.join(ROOT, 'tools/web/serve.js'), options.dir || DIST,
    '--mount', '/test=' + path.join(__dirname, 'pages'), '--mount', '/render=' + RENDER,
    '--mount', '/probe=' + PROBE];
  if (options.port) args.push('--port', String(options.port));
  for (const [prefix, dir] of Object.entries(mounts)) args.push('--mount', prefix + '=' + dir);
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error('server exited with ' + code)));
    child.stdout.once('data', (line) => resolve(String(line).trim()));
  });
  return {
    url,
    port: Number(new URL(url).port),
    stop() {
      process.kill(child.pid, 'SIGTERM');
      return new Promise((resolve) => child.once('exit', resolve));
    },
  };
}

// extraArgs: more Chromium switches. options.gestures: sound waits for a
// user's gesture, as in a browser as shipped (by default it may start
// without one).
async function launchBrowser(extraArgs = [], options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-browser-'));
  let browser;
  if (FIREFOX) {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: BROWSER,
      headless: true, userDataDir: profile,
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 } });
  } else {
    const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic',
      '--autoplay-policy=' + (options.gestures ? 'document-user-activation-required' : 'no-user-gesture-required'),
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
async function openGame(browser, baseUrl, query = '', viewport = VIEWPORT) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('pageerror', (e) => page.problems.push(e.message));
  page.on('requestfailed', (r) => page.problems.push('failed: ' + r.url()));
  await page.setViewport(viewport);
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

// The window image as the page shows it now, with the number of the frame
// it shows. A canvas that holds the whole window image (WebGL, the 2-D
// canvas, the finished image) is read in one go on the page, so frame and
// pixels agree, through a 2-D copy of it after the host draws its last
// picture again (a WebGL canvas keeps its pixels only until they are
// shown). Where the compositor enlarges the screen (layers), the page is
// captured as the compositor shows it, in device pixels, with the frames
// held meanwhile. With screenOnly, only one pixel of each screen pixel's
// block comes back (a row of it that no scanline crosses; with layers the
// screen canvas itself): quick to fetch, for tests that look at the screen.
async function snapshot(page, screenOnly = false) {
  const renderer = await page.evaluate(() => window.quillar.host.renderer);
  if (renderer === 'layers' && !screenOnly) return composited(page);
  const shot = await page.evaluate((only, screenW) => {
    const host = window.quillar.host;
    const canvas = host.canvas;
    if (host.redraw) host.redraw();
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const scale = canvas.width / screenW;
    const width = only ? screenW : canvas.width;
    const height = only ? canvas.height / scale : canvas.height;
    // 0x00RRGGBB per pixel, as the window image has it.
    const pixels = new Uint32Array(width * height);
    for (let y = 0, i = 0; y < height; ++y)
      for (let x = 0; x < width; ++x, ++i) {
        const at = only ? 4 * ((y * scale + scale - 1) * canvas.width + x * scale + scale - 1) : 4 * i;
        pixels[i] = data[at] << 16 | data[at + 1] << 8 | data[at + 2];
      }
    let text = '';
    const bytes = new Uint8Array(pixels.buffer);
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { frame: host.frames, width: host.window[0], height: host.window[1],
      cssWidth: canvas.style.width, pixels: btoa(text) };
  }, screenOnly, SCREEN_W);
  const raw = Buffer.from(shot.pixels, 'base64');
  shot.pixels = new Uint32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  return withScreen(shot, screenOnly);
}

function withScreen(shot, screenOnly) {
  const scale = shot.width / SCREEN_W;
  shot.scale = scale;
  // The colour of a screen pixel, read from a row of its block that no
  // scanline crosses.
  shot.screen = screenOnly ? (x, y) => shot.pixels[y * SCREEN_W + x]
    : (x, y) => shot.pixels[(y * scale + scale - 1) * shot.width + x * scale + scale - 1];
  return shot;
}

async function composited(page) {
  const at = await page.evaluate(async () => {
    const host = window.quillar.host;
    host.held = true;
    // Two animation frames: the compositor has shown the last one drawn.
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const r = host.canvas.getBoundingClientRect();
    return { frame: host.frames, x: r.left, y: r.top, width: r.width, height: r.height,
      ratio: devicePixelRatio, window: host.window, cssWidth: host.canvas.style.width };
  });
  let png;
  try {
    // The whole page in device pixels, cut to the window where the page
    // put it (on whole device pixels): a clip in CSS pixels would be
    // rounded at ratios such as 2.625.
    png = await page.screenshot({ type: 'png', encoding: 'base64', captureBeyondViewport: false });
  } finally {
    await page.evaluate(() => { window.quillar.host.held = false; });
  }
  const crop = `${at.window[0]}x${at.window[1]}+${Math.round(at.x * at.ratio)}+${Math.round(at.y * at.ratio)}`;
  const rgb = execFileSync('convert', ['png:-', '-crop', crop, '+repage', '-depth', '8', 'rgb:-'],
      { input: Buffer.from(png, 'base64'), maxBuffer: 256 << 20 });
  const pixels = new Uint32Array(rgb.length / 3);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  if (pixels.length !== at.window[0] * at.window[1])
    throw new Error(`captured ${pixels.length} pixels of a ${at.window.join(' x ')} window`);
  return withScreen({ frame: at.frame, width: at.window[0], height: at.window[1], cssWidth: at.cssWidth, pixels },
      false);
}

// Waits for a condition on snapshots, polling.
async function waitForScreen(page, test, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const shot = await snapshot(page, true);
    if (test(shot)) return shot;
    if (Date.now() > end) throw new Error('screen never matched; last frame ' + shot.frame);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Touches through DevTools, as a touch screen sends them: type is
// 'touchStart', 'touchMove', 'touchEnd' or 'touchCancel', points every
// finger still down ({ x, y, id } in CSS pixels).
async function touch(page, type, points) {
  if (!page.touchSession) page.touchSession = await page.createCDPSession();
  await page.touchSession.send('Input.dispatchTouchEvent',
      { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id || 0 })) });
}

// A finger that touches at from and lifts at to, through steps moves.
async function swipe(page, from, to, steps = 6) {
  await touch(page, 'touchStart', [from]);
  for (let i = 1; i <= steps; ++i) {
    await touch(page, 'touchMove',
        [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
  }
  await touch(page, 'touchEnd', []);
}

const hex = (c) => '0x' + c.toString(16).padStart(6, '0');

// The first pixel where a shot differs from the native recorder's window
// image of the same frame on the given desktop ('WxH' in device pixels),
// or null where they are the same. QUILLAR_RECORD names the recorder.
function differsFromRecorder(shot, desktop) {
  const record = process.env.QUILLAR_RECORD;
  if (!record || !fs.existsSync(record)) throw new Error('QUILLAR_RECORD must name the native quillar-record');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-web-'));
  try {
    execFileSync(record, ['--frames', String(shot.frame), '--shots', String(shot.frame), '--window',
      '--desktop', desktop, '--out', dir]);
    const png = path.join(dir, `frame-${String(shot.frame).padStart(6, '0')}.png`);
    const size = execFileSync('identify', ['-format', '%w %h', png]).toString().split(' ').map(Number);
    if (size[0] !== shot.width || size[1] !== shot.height)
      return `frame ${shot.frame}: web ${shot.width} x ${shot.height}, native ${size[0]} x ${size[1]}`;
    const rgb = execFileSync('convert', [png, 'rgb:-'], { maxBuffer: 64 << 20 });
    for (let i = 0; i < shot.pixels.length; ++i) {
      const native = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
      if (native !== shot.pixels[i])
        return `frame ${shot.frame}, window (${i % shot.width}, ${Math.floor(i / shot.width)}): ` +
            `web ${hex(shot.pixels[i])}, native ${hex(native)}`;
    }
    return null;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = {
  ROOT, DIST, SCREEN_W, SCREEN_H, SCALE, VIEWPORT, PHONE,
  startServer, launchBrowser, openGame, waitFrame, press, snapshot, composited, waitForScreen, touch, swipe, hex,
  differsFromRecorder,
};
