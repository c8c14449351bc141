// The page on every screen and every turn, in headless Chromium: the
// picture laid out again at the largest whole scale on every change of the
// viewport (a phone turned either way, a desktop window made larger and
// smaller, fullscreen, another device pixel ratio) and held against the
// native recorder's window image at that scale; the on-screen buttons
// beside the picture when the phone lies sideways, inside the viewport and
// the safe-area insets, never under 44 CSS pixels; and sound from the first
// event the browser counts as the user's, with no console warning.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const h = require('./harness.js');

// Touch emulation, device metrics and the safe-area override are Chromium's.
const SKIP = process.env.QUILLAR_BROWSER === 'firefox' && 'needs Chromium\'s DevTools emulation';

const UPRIGHT = h.PHONE;
const SIDEWAYS = { ...h.PHONE, width: 915, height: 412 };
const NARROW = { ...h.PHONE, width: 360, height: 640 };
const INTRO_WAITS = 31 + 128 + 5;

let server;
let chromium;

before(async () => {
  if (SKIP) return;
  server = await h.startServer();
  chromium = await h.launchBrowser();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) await server.stop();
});

// From now on the page notes, at every animation frame, the factor from
// the window image's pixels to the device pixels the canvas covers, and
// whether the window is the screen at a whole scale.
function watchFactors(page) {
  return page.evaluate(() => {
    window.factors = [];
    const note = () => {
      const host = window.quillar.host;
      const r = host.canvas.getBoundingClientRect();
      factors.push({ x: r.width * devicePixelRatio / host.window[0], y: r.height * devicePixelRatio / host.window[1],
        whole: host.window[0] % 192 === 0 && host.window[0] / 192 === host.window[1] / 320 });
      requestAnimationFrame(note);
    };
    requestAnimationFrame(note);
  });
}

// After a change of the viewport: two animation frames, then the window's
// size, the desktop the engine's rule saw and the canvas's place.
function settled(page) {
  return page.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const host = window.quillar.host;
    const r = host.canvas.getBoundingClientRect();
    return { window: host.window, desktop: host.displaySize.join('x'), renderer: host.renderer,
      canvas: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      inner: [innerWidth, innerHeight] };
  });
}

describe('laid out again on every change of the viewport', { skip: SKIP }, () => {
  // Each step: a viewport and the scale it gives (the engine's rule on the
  // room left for the picture: on a phone held upright the buttons and the
  // legend go under it, sideways the buttons go beside it).
  const DESKTOP = { width: 1000, height: 800, deviceScaleFactor: 1 };
  const SEQUENCES = [
    { name: 'a phone turned sideways and back', renderer: '',
      steps: [[UPRIGHT, 6], [SIDEWAYS, 3], [UPRIGHT, 6]] },
    { name: 'a phone opened sideways, turned upright and back', renderer: '',
      steps: [[SIDEWAYS, 3], [UPRIGHT, 6], [SIDEWAYS, 3]] },
    { name: 'a narrow phone turned sideways and back', renderer: '',
      steps: [[NARROW, 4], [{ ...NARROW, width: 640, height: 360 }, 3], [NARROW, 4]] },
    { name: 'a desktop window made larger, then smaller', renderer: '',
      steps: [[DESKTOP, 2], [{ width: 1920, height: 1080, deviceScaleFactor: 1 }, 3],
        [{ width: 1000, height: 700, deviceScaleFactor: 1 }, 1], [DESKTOP, 2]] },
    { name: 'a desktop window moved to a screen of 2 device pixels a CSS pixel and back', renderer: '',
      steps: [[DESKTOP, 2], [{ ...DESKTOP, deviceScaleFactor: 2 }, 4], [DESKTOP, 2]] },
    { name: 'the 2-D canvas, a window made larger and smaller', renderer: '2d',
      steps: [[DESKTOP, 2], [{ width: 1920, height: 1080, deviceScaleFactor: 1 }, 3], [DESKTOP, 2]] },
    { name: 'WebGL2, a window made larger and smaller', renderer: 'webgl',
      steps: [[DESKTOP, 2], [{ width: 1920, height: 1080, deviceScaleFactor: 1 }, 3], [DESKTOP, 2]] },
    { name: 'the finished image, a window made larger and smaller', renderer: 'image',
      steps: [[DESKTOP, 2], [{ width: 1920, height: 1080, deviceScaleFactor: 1 }, 3], [DESKTOP, 2]] },
  ];
  for (const c of SEQUENCES) {
    test(`${c.name}: the recorder's image at the whole scale that fits, after each step${c.renderer ? ' (' + c.renderer + ')' : ''}`, async () => {
      const page = await h.openGame(chromium.browser, server.url, c.renderer ? '?renderer=' + c.renderer : '', c.steps[0][0]);
      await h.waitFrame(page, 60);
      await watchFactors(page);
      for (const [i, [viewport, scale]] of c.steps.entries()) {
        const what = `step ${i}: ${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}`;
        if (i > 0) await page.setViewport(viewport);
        const got = await settled(page);
        assert.deepEqual(got.window, [192 * scale, 320 * scale], what);
        // Centred in the viewport's width, inside it.
        assert.ok(got.canvas.left >= 0 && got.canvas.right <= got.inner[0] + 1e-6 &&
            got.canvas.top >= 0 && got.canvas.bottom <= got.inner[1] + 1e-6, what + ': off the page');
        const shot = c.renderer === '' ? await h.composited(page) : await h.snapshot(page);
        assert.equal(shot.scale, scale, what);
        const differs = h.differsFromRecorder(shot, got.desktop);
        assert.equal(differs, null, what);
      }
      // No frame at any other factor than one window pixel a device
      // pixel, and every window the screen at a whole scale.
      const factors = await page.evaluate(() => factors);
      assert.ok(factors.length > 10, `${factors.length} frames seen`);
      const off = factors.filter((f) => Math.abs(f.x - 1) > 1e-6 || Math.abs(f.y - 1) > 1e-6 || !f.whole);
      assert.deepEqual(off, []);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  // Headless Chromium keeps the emulated viewport in fullscreen, so the
  // screen's size comes with it here, as a real one's would.
  test('fullscreen on a 1920 x 1080 screen and back: scale 3, then 2 again', async () => {
    const page = await h.openGame(chromium.browser, server.url, '', DESKTOP);
    await h.waitFrame(page, 60);
    await watchFactors(page);
    const steps = [[true, { width: 1920, height: 1080, deviceScaleFactor: 1 }, 3], [false, DESKTOP, 2]];
    for (const [enter, viewport, scale] of steps) {
      await page.evaluate((on) => (on ? document.documentElement.requestFullscreen() : document.exitFullscreen()), enter);
      await page.setViewport(viewport);
      await page.waitForFunction((on) => !!document.fullscreenElement === on, {}, enter);
      const got = await settled(page);
      assert.deepEqual(got.window, [192 * scale, 320 * scale], enter ? 'fullscreen' : 'back');
      const shot = await h.composited(page);
      assert.equal(h.differsFromRecorder(shot, got.desktop), null, enter ? 'fullscreen' : 'back');
    }
    const factors = await page.evaluate(() => factors);
    assert.deepEqual(factors.filter((f) => Math.abs(f.x - 1) > 1e-6 || Math.abs(f.y - 1) > 1e-6 || !f.whole), []);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('the buttons where thumbs are, inside the safe area', { skip: SKIP }, () => {
  // Insets as a notch, rounded corners and a home bar give them (CSS
  // pixels); sideways the notch is on the left.
  const FITS = [
    { name: '360 x 640, upright', viewport: NARROW, insets: { top: 24, bottom: 16 }, sideways: false },
    { name: '412 x 915, upright', viewport: UPRIGHT, insets: { top: 32, bottom: 24 }, sideways: false },
    { name: '915 x 412, sideways', viewport: SIDEWAYS, insets: { left: 48, right: 16, bottom: 20 }, sideways: true },
    { name: '360 x 640 with no insets', viewport: NARROW, insets: {}, sideways: false },
    { name: '915 x 412 with no insets', viewport: SIDEWAYS, insets: {}, sideways: true },
  ];
  for (const c of FITS) {
    test(`${c.name}: every button inside the viewport and the insets, 44 px at least, clear of the picture`, async () => {
      const page = await chromium.browser.newPage();
      page.problems = [];
      page.on('pageerror', (e) => page.problems.push(e.message));
      await page.setViewport(c.viewport);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: c.insets });
      await page.goto(server.url);
      await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
      const got = await page.evaluate(async () => {
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
        return { canvas: box(window.quillar.host.canvas), window: window.quillar.host.window,
          buttons: [...document.querySelectorAll('[data-key]')].map((b) => ({ key: b.dataset.key, ...box(b) })),
          inner: [innerWidth, innerHeight] };
      });
      const inset = { top: 0, left: 0, bottom: 0, right: 0, ...c.insets };
      const safe = { left: inset.left, top: inset.top, right: got.inner[0] - inset.right, bottom: got.inner[1] - inset.bottom };
      const inside = (b) => b.left >= safe.left - 1e-6 && b.top >= safe.top - 1e-6 &&
          b.right <= safe.right + 1e-6 && b.bottom <= safe.bottom + 1e-6;
      const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      assert.ok(inside(got.canvas), 'the picture is outside the safe area: ' + JSON.stringify(got.canvas));
      assert.deepEqual(got.buttons.map((b) => b.key).sort(), ['Down', 'Left', 'Right', 'Space', 'Up']);
      for (const b of got.buttons) {
        assert.ok(inside(b), `${b.key} is outside the safe area: ${JSON.stringify(b)}`);
        assert.ok(b.right - b.left >= 44 && b.bottom - b.top >= 44, `${b.key} is under 44 px: ${JSON.stringify(b)}`);
        assert.ok(!overlap(b, got.canvas), `${b.key} covers the picture`);
        for (const other of got.buttons)
          if (other !== b) assert.ok(!overlap(b, other), `${b.key} overlaps ${other.key}`);
        const lane = b.key === 'Left' || b.key === 'Right';
        if (!c.sideways) assert.ok(b.top >= got.canvas.bottom, `${b.key} is not under the picture`);
        else if (lane) assert.ok(b.right <= got.canvas.left, `${b.key} is not left of the picture`);
        else assert.ok(b.left >= got.canvas.right, `${b.key} is not right of the picture`);
      }
      if (c.sideways) {
        // The picture takes the height: the largest whole scale for the
        // safe area's height, in device pixels.
        const ratio = c.viewport.deviceScaleFactor;
        const scale = Math.floor(((safe.bottom - safe.top) * ratio - 64) / 320);
        assert.equal(got.window[1], 320 * scale);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

describe('sound from the first activation the browser accepts', { skip: SKIP }, () => {
  // A browser as shipped: sound waits for the user's activation. The page
  // is read through DevTools without a gesture of its own (puppeteer's
  // evaluate brings one, which would start the sound by itself).
  let strict;
  before(async () => { strict = await h.launchBrowser([], { gestures: true }); });
  after(async () => { if (strict) await strict.close(); });

  async function quietly(page) {
    const cdp = await page.createCDPSession();
    const read = async (expression) => {
      const got = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
      if (got.exceptionDetails) throw new Error(got.exceptionDetails.text + ': ' + expression);
      return got.result.value;
    };
    read.until = async (expression, timeout = 10000) => {
      const end = Date.now() + timeout;
      while (!(await read(expression))) {
        if (Date.now() > end) throw new Error('never: ' + expression);
        await new Promise((r) => setTimeout(r, 20));
      }
    };
    read.frames = () => read('window.quillar.host.frames');
    return read;
  }
  const centre = (selector) => `(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`;
  const PLAYING = 'window.quillar.host.audio.playing && window.quillar.host.audio.context.state === "running"';

  const FIRST = [
    { name: 'a finger held on a button, then lifted', viewport: UPRIGHT,
      async act(page, read) {
        const at = await read(centre('[data-key="Right"]'));
        await h.touch(page, 'touchStart', [at]);
        const f = await read.frames();
        await read.until(`window.quillar.host.frames >= ${f + 40}`);
        // A finger going down is no activation: nothing is made or
        // resumed until it lifts.
        assert.equal(await read('!!window.quillar.host.audio.context'), false, 'an output made while the finger was down');
        await h.touch(page, 'touchEnd', []);
      } },
    { name: 'a tap on the picture', viewport: UPRIGHT,
      async act(page, read) {
        const at = await read(centre('canvas'));
        await h.touch(page, 'touchStart', [at]);
        await h.touch(page, 'touchEnd', []);
      } },
    { name: 'a key', viewport: h.VIEWPORT, act: (page) => page.keyboard.press('a') },
    { name: 'a click on the picture', viewport: h.VIEWPORT,
      async act(page, read) {
        const at = await read(centre('canvas'));
        await page.mouse.click(at.x, at.y);
      } },
  ];
  for (const c of FIRST) {
    test(`${c.name} starts the sound, and the console warns of nothing`, async () => {
      const page = await strict.browser.newPage();
      const warnings = [];
      page.on('console', (m) => { if (['warn', 'warning', 'error'].includes(m.type())) warnings.push(m.text()); });
      page.on('pageerror', (e) => warnings.push(e.message));
      await page.setViewport(c.viewport);
      await page.goto(server.url);
      const read = await quietly(page);
      await read.until('window.quillar && window.quillar.host.frames >= ' + INTRO_WAITS, 20000);
      assert.equal(await read('window.quillar.host.audio.playing'), false, 'sound before any activation');
      await c.act(page, read);
      await read.until(PLAYING, 5000);
      // More touches and keys afterwards change nothing.
      await page.keyboard.press('ArrowDown');
      const at = await read(centre('canvas'));
      await h.touch(page, 'touchStart', [at]);
      await h.touch(page, 'touchEnd', []);
      await new Promise((r) => setTimeout(r, 300));
      assert.deepEqual(warnings, []);
      await page.close();
    });
  }
});
