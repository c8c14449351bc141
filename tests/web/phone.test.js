// The game on a phone, in headless Chromium as one (412 x 915 CSS pixels,
// 3 device pixels each, mobile, touch through DevTools' touch events): taps,
// swipes and the on-screen buttons, a page that neither scrolls nor zooms,
// game controllers through a stand-in for navigator.getGamepads, the
// installable page's manifest and icons, playing offline and a newer
// build's worker, and the pace with the processor slowed down.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness.js');

const GREEN = 0x007000;
const BLUE = 0x424EF5;
const YELLOW = 0xEFF542;
const BLACK = 0x000000;
const INTRO_WAITS = 31 + 128 + 5;  // the reveal is over: the intro waits for Space
const VK = { Space: 0x20, Left: 0x25, Up: 0x26, Right: 0x27, Down: 0x28 };

// Touch emulation, device metrics and the service worker's tests are
// Chromium's.
const SKIP = process.env.QUILLAR_BROWSER === 'firefox' && 'DevTools touch emulation is Chromium\'s';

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

const isTitle = (color) => (s) => s.screen(5, 10) === BLACK && s.screen(5, 100) === color &&
    s.screen(100, 300) === color;
const intro = (s) => s.screen(100, 5) === GREEN && s.screen(100, 300) === BLACK;

// The middle of the picture, in CSS pixels.
async function pictureCentre(page) {
  return page.evaluate(() => {
    const r = document.querySelector('canvas').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

async function buttonCentre(page, key) {
  return page.evaluate((k) => {
    const r = document.querySelector(`[data-key="${k}"]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, key);
}

// The lane the head is in during play: the one of the three 64-pixel
// lanes with rows in the head's height that are black in part (its ink;
// a bar blacks out a lane's whole row); -1 when none or several.
function laneOf(shot) {
  const lanes = [];
  for (let lane = 0; lane < 3; ++lane) {
    let partial = 0;
    for (let y = 256; y < 300; ++y) {
      let black = 0;
      for (let x = lane * 64; x < lane * 64 + 64; ++x) if (shot.screen(x, y) === BLACK) ++black;
      if (black > 0 && black < 64) ++partial;
    }
    if (partial > 0) lanes.push(lane);
  }
  return lanes.length === 1 ? lanes[0] : -1;
}

// From now on window.keyLog gathers the key changes the page hands the
// program ([code, 1 down / 0 up]).
function logKeys(page) {
  return page.evaluate(() => {
    const host = window.quillar.host;
    window.keyLog = [];
    const push = host.events.push;
    host.events.push = function (...a) {
      if (a[0] === 1) keyLog.push([a[1], a[2]]);
      return push.apply(this, a);
    };
  });
}

async function framesLater(page, n) {
  const f = await page.evaluate(() => window.quillar.host.frames);
  await h.waitFrame(page, f + n);
}

// The phone's page, in the intro waiting for Space.
async function openWaiting() {
  const page = await h.openGame(chromium.browser, server.url, '', h.PHONE);
  await h.waitFrame(page, INTRO_WAITS);
  return page;
}

// Tapping through the intro to the title, then to play.
async function toPlay(page) {
  const centre = await pictureCentre(page);
  await h.touch(page, 'touchStart', [centre]);
  await h.touch(page, 'touchEnd', []);
  await h.waitForScreen(page, isTitle(GREEN));
  await h.touch(page, 'touchStart', [centre]);
  await h.touch(page, 'touchEnd', []);
  // The title leaves 60 frames after Space; play starts in lane 0.
  return h.waitForScreen(page, (s) => s.screen(5, 10) !== BLACK && laneOf(s) === 0, 10000);
}

describe('the page on a phone', { skip: SKIP }, () => {
  test('the picture and the buttons fit the device pixels; the legend names the touch controls', async () => {
    const page = await openWaiting();
    const got = await page.evaluate(() => {
      const canvas = document.querySelector('canvas');
      const rect = (e) => e.getBoundingClientRect();
      const buttons = [...document.querySelectorAll('[data-key]')];
      const visible = (e) => getComputedStyle(e).display !== 'none' && e.offsetHeight > 0;
      return {
        size: window.quillar.host.window,
        css: [rect(canvas).width, rect(canvas).height],
        canvasBottom: rect(canvas).bottom,
        buttons: buttons.map((b) => ({ key: b.dataset.key, top: rect(b).top, bottom: rect(b).bottom,
          left: rect(b).left, right: rect(b).right, shown: visible(b) })),
        legends: [...document.querySelectorAll('.legend')].filter(visible).map((p) => p.textContent),
        inner: [innerWidth, innerHeight],
      };
    });
    // (1236 - 16) / 192 = 6 across; down, 2745 device pixels less the
    // buttons and the legend leave room for more, so 6.
    assert.deepEqual(got.size, [192 * 6, 320 * 6]);
    assert.deepEqual(got.css, [384, 640]);
    assert.deepEqual(got.buttons.map((b) => b.key), ['Left', 'Right', 'Up', 'Down', 'Space']);
    for (const b of got.buttons) {
      assert.ok(b.shown, b.key + ' is not shown');
      assert.ok(b.top >= got.canvasBottom, `${b.key} overlaps the picture`);
      assert.ok(b.bottom <= got.inner[1] && b.left >= 0 && b.right <= got.inner[0], `${b.key} is off the page`);
    }
    assert.equal(got.legends.length, 1);
    assert.match(got.legends[0], /tap/i);
    assert.match(got.legends[0], /swipe/i);
    assert.doesNotMatch(got.legends[0], /Left \/ Right/);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('on a desktop there are no buttons and the legend names the keys', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    const got = await page.evaluate(() => {
      const visible = (e) => getComputedStyle(e).display !== 'none' && e.offsetHeight > 0;
      return {
        buttons: [...document.querySelectorAll('[data-key]')].filter(visible).length,
        legends: [...document.querySelectorAll('.legend')].filter(visible).map((p) => p.textContent),
      };
    });
    assert.equal(got.buttons, 0);
    assert.equal(got.legends.length, 1);
    assert.match(got.legends[0], /Left \/ Right/);
    await page.close();
  });

  test('a tap starts the intro\'s sink, and the sound', async () => {
    const page = await openWaiting();
    assert.equal(await page.evaluate(() => window.quillar.host.audio.playing), false);
    const centre = await pictureCentre(page);
    await h.touch(page, 'touchStart', [centre]);
    await h.touch(page, 'touchEnd', []);
    // Sinking: the sky stays, the figure goes; the title follows.
    await h.waitForScreen(page, isTitle(GREEN));
    await page.waitForFunction(() => window.quillar.host.audio.playing, { timeout: 5000 });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a touch that moves no further than a tap, held a while, is a tap all the same', async () => {
    const page = await openWaiting();
    const centre = await pictureCentre(page);
    await h.touch(page, 'touchStart', [centre]);
    await h.touch(page, 'touchMove', [{ x: centre.x + 10, y: centre.y - 10 }]);
    await framesLater(page, 30);
    // Nothing yet: a tap is Space when the finger lifts.
    assert.ok(intro(await h.snapshot(page, true)));
    await h.touch(page, 'touchEnd', []);
    await h.waitForScreen(page, isTitle(GREEN));
    await page.close();
  });

  test('swipes on the title change its theme, each by one', async () => {
    const page = await openWaiting();
    const centre = await pictureCentre(page);
    await h.touch(page, 'touchStart', [centre]);
    await h.touch(page, 'touchEnd', []);
    await h.waitForScreen(page, isTitle(GREEN));
    const steps = [
      { swipe: 'down', dy: 120, theme: BLUE },
      { swipe: 'up', dy: -120, theme: GREEN },
      { swipe: 'up, short and slanted', dy: -40, dx: 20, theme: YELLOW },
      { swipe: 'down again', dy: 80, dx: -30, theme: GREEN },
    ];
    for (const s of steps) {
      await h.swipe(page, centre, { x: centre.x + (s.dx || 0), y: centre.y + s.dy });
      await h.waitForScreen(page, isTitle(s.theme), 5000);
      // Once: the theme stays.
      await framesLater(page, 10);
      assert.ok(isTitle(s.theme)(await h.snapshot(page, true)), s.swipe);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('an on-screen button held in play moves the lane once; let go and held again, once more', async () => {
    const page = await openWaiting();
    await toPlay(page);
    const right = await buttonCentre(page, 'Right');
    const left = await buttonCentre(page, 'Left');
    // Held: one lane to the right, and no further while it stays held.
    await h.touch(page, 'touchStart', [{ ...right, id: 1 }]);
    await h.waitForScreen(page, (s) => laneOf(s) === 1, 3000);
    await framesLater(page, 12);
    assert.equal(laneOf(await h.snapshot(page, true)), 1, 'a held button moved the lane again');
    // Left goes down beside it (two fingers): one lane back.
    await h.touch(page, 'touchStart', [{ ...right, id: 1 }, { ...left, id: 2 }]);
    await h.waitForScreen(page, (s) => laneOf(s) === 0, 3000);
    // Both let go, then Right again: it was released, so it presses anew.
    await h.touch(page, 'touchEnd', [{ ...left, id: 2 }]);
    await h.touch(page, 'touchEnd', []);
    await framesLater(page, 3);
    await h.touch(page, 'touchStart', [{ ...right, id: 3 }]);
    await h.waitForScreen(page, (s) => laneOf(s) === 1, 3000);
    await h.touch(page, 'touchEnd', []);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a cancelled touch, a finger sliding off, and hiding the page let the button go', async () => {
    const page = await openWaiting();
    await logKeys(page);
    const log = () => page.evaluate(() => keyLog.splice(0));
    const heldButtons = () => page.evaluate(() => [...document.querySelectorAll('[data-key].held')].map((b) => b.dataset.key));
    const up = await buttonCentre(page, 'Up');
    const down = await buttonCentre(page, 'Down');
    const cases = [
      { what: 'lifted', end: () => h.touch(page, 'touchEnd', []), want: [[VK.Up, 0]] },
      { what: 'cancelled', end: () => h.touch(page, 'touchCancel', []), want: [[VK.Up, 0]] },
      { what: 'slid onto Down, then off the buttons',
        end: async () => {
          await h.touch(page, 'touchMove', [down]);
          assert.deepEqual(await heldButtons(), ['Down']);
          await h.touch(page, 'touchMove', [{ x: down.x, y: down.y - 300 }]);
          await h.touch(page, 'touchEnd', []);
        },
        want: [[VK.Up, 0], [VK.Down, 1], [VK.Down, 0]] },
      { what: 'page hidden',
        end: async () => {
          await page.evaluate(() => {
            Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
            document.dispatchEvent(new Event('visibilitychange'));
          });
          // Hidden, every key is let go at once; the finger lifting later
          // has nothing more to let go.
          await h.touch(page, 'touchEnd', []);
          await page.evaluate(() => {
            delete document.visibilityState;
            window.dispatchEvent(new Event('focus'));
          });
        },
        want: [] },
    ];
    for (const c of cases) {
      await h.touch(page, 'touchStart', [up]);
      assert.deepEqual(await log(), [[VK.Up, 1]], c.what);
      assert.deepEqual(await heldButtons(), ['Up'], c.what);
      await c.end();
      assert.deepEqual(await log(), c.want, c.what);
      assert.deepEqual(await heldButtons(), [], c.what);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('touches neither scroll, zoom, select nor open a menu', async () => {
    const page = await openWaiting();
    await page.evaluate(() => {
      window.menus = 0;
      window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) ++menus; });
    });
    const centre = await pictureCentre(page);
    const legend = await page.evaluate(() => {
      const p = [...document.querySelectorAll('.legend')].find((e) => e.offsetHeight > 0);
      const r = p.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    // A drag up the page, a pinch, a double tap and a long press on the legend.
    await h.swipe(page, { x: centre.x, y: 800 }, { x: centre.x, y: 100 }, 10);
    for (let i = 0; i <= 8; ++i) {
      const type = i === 0 ? 'touchStart' : 'touchMove';
      await h.touch(page, type, [{ x: 200 - 10 * i, y: 400 - 10 * i, id: 1 }, { x: 220 + 10 * i, y: 420 + 10 * i, id: 2 }]);
    }
    await h.touch(page, 'touchEnd', []);
    for (let i = 0; i < 2; ++i) {
      await h.touch(page, 'touchStart', [centre]);
      await h.touch(page, 'touchEnd', []);
    }
    await h.touch(page, 'touchStart', [legend]);
    await new Promise((r) => setTimeout(r, 1200));
    await h.touch(page, 'touchEnd', []);
    await framesLater(page, 10);
    const got = await page.evaluate(() => ({
      scroll: [scrollX, scrollY, document.scrollingElement.scrollTop],
      zoom: window.visualViewport.scale,
      selected: String(window.getSelection()),
      menus,
    }));
    assert.deepEqual(got, { scroll: [0, 0, 0], zoom: 1, selected: '', menus: 0 });
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('game controllers', { skip: SKIP }, () => {
  // A stand-in for navigator.getGamepads: window.pads, set by the test.
  async function openWithPads(viewport = h.VIEWPORT) {
    const page = await chromium.browser.newPage();
    page.problems = [];
    page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
    page.on('pageerror', (e) => page.problems.push(e.message));
    await page.evaluateOnNewDocument(() => {
      window.pads = [];
      navigator.getGamepads = () => window.pads;
    });
    await page.setViewport(viewport);
    await page.goto(server.url);
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    await logKeys(page);
    return page;
  }

  // A pad: buttons pressed by index, the left stick at x, y.
  const pad = (pressed = [], x = 0, y = 0, mapping = 'standard', id = 'stand-in pad') => ({
    id, mapping, connected: true, axes: [x, y, 0, 0],
    buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 })),
  });

  test('the d-pad and the left stick hold the arrows, A and Start hold Space, read each frame', async () => {
    const page = await openWithPads();
    // Each step: what getGamepads returns, and the key changes the page
    // hands the program for it.
    const steps = [
      { what: 'd-pad up', pads: [pad([12])], want: [[VK.Up, 1]] },
      { what: 'd-pad up held', pads: [pad([12])], want: [] },
      { what: 'd-pad up to down', pads: [pad([13])], want: [[VK.Up, 0], [VK.Down, 1]] },
      { what: 'd-pad left and right', pads: [pad([14, 15])], want: [[VK.Down, 0], [VK.Left, 1], [VK.Right, 1]] },
      { what: 'let go', pads: [pad()], want: [[VK.Left, 0], [VK.Right, 0]] },
      { what: 'A', pads: [pad([0])], want: [[VK.Space, 1]] },
      { what: 'A and Start', pads: [pad([0, 9])], want: [[VK.Space, 1]] },
      { what: 'Start only', pads: [pad([9])], want: [[VK.Space, 0]] },
      { what: 'B, X, Y and the shoulders do nothing', pads: [pad([1, 2, 3, 4, 5, 9])], want: [] },
      { what: 'nothing', pads: [pad()], want: [[VK.Space, 0]] },
      { what: 'stick past half to the right', pads: [pad([], 0.55)], want: [[VK.Right, 1]] },
      { what: 'stick back to 0.4: still held', pads: [pad([], 0.4)], want: [] },
      { what: 'stick below a third', pads: [pad([], 0.3)], want: [[VK.Right, 0]] },
      { what: 'stick to 0.45 from rest: not yet', pads: [pad([], 0.45)], want: [] },
      { what: 'stick up and left', pads: [pad([], -0.7, -0.9)], want: [[VK.Left, 1], [VK.Up, 1]] },
      { what: 'stick down', pads: [pad([], 0, 1)], want: [[VK.Left, 0], [VK.Up, 0], [VK.Down, 1]] },
      { what: 'unplugged while held', pads: [null], want: [[VK.Down, 0]] },
      { what: 'plugged in again, into the second slot, d-pad right', pads: [null, pad([15])], want: [[VK.Right, 1]] },
      { what: 'another pad in that slot', pads: [null, pad([15], 0, 0, 'standard', 'other pad')],
        want: [[VK.Right, 0], [VK.Right, 1]] },
      { what: 'gone', pads: [], want: [[VK.Right, 0]] },
      { what: 'no standard mapping: button 12 is not the d-pad, the first stick and button are',
        pads: [pad([0, 12], 0.8, 0, '')], want: [[VK.Space, 1], [VK.Right, 1]] },
      { what: 'disconnected', pads: [{ ...pad([0]), connected: false }], want: [[VK.Space, 0], [VK.Right, 0]] },
    ];
    for (const s of steps) {
      await page.evaluate((p) => { window.pads = p; }, s.pads);
      await framesLater(page, 3);
      assert.deepEqual(await page.evaluate(() => keyLog.splice(0)), s.want, s.what);
    }
    // Read once a frame, not once an animation frame.
    const reads = await page.evaluate(async () => {
      let n = 0;
      navigator.getGamepads = () => { ++n; return []; };
      const f0 = window.quillar.host.frames;
      await new Promise((r) => setTimeout(r, 1000));
      return { n, frames: window.quillar.host.frames - f0 };
    });
    assert.ok(Math.abs(reads.n - reads.frames) <= 1, JSON.stringify(reads));
    await page.close();
  });

  test('A starts the intro\'s sink and the d-pad turns the title blue', async () => {
    const page = await openWithPads();
    await h.waitFrame(page, INTRO_WAITS);
    for (const [buttons, screen] of [[[0], isTitle(GREEN)], [[13], isTitle(BLUE)]]) {
      await page.evaluate((b) => {
        window.pads = [{ id: 'stand-in pad', mapping: 'standard', connected: true, axes: [0, 0],
          buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: b.includes(i), value: 0 })) }];
      }, buttons);
      await framesLater(page, 3);
      await page.evaluate(() => { window.pads = []; });
      await h.waitForScreen(page, screen, 5000);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('installable and offline', { skip: SKIP }, () => {
  test('the manifest: its type, its fields, and icons of their sizes, one maskable', async () => {
    const page = await chromium.browser.newPage();
    const response = await page.goto(server.url + 'quillar.webmanifest');
    assert.equal(response.headers()['content-type'], 'application/manifest+json');
    const manifest = JSON.parse(await response.text());
    await page.goto(server.url);
    const linked = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
    assert.equal(linked, server.url + 'quillar.webmanifest');
    assert.equal(manifest.name, 'QUILLAR');
    assert.equal(typeof manifest.short_name, 'string');
    assert.ok(manifest.short_name.length > 0 && manifest.short_name.length <= 12);
    assert.equal(new URL(manifest.start_url, linked).href, server.url);
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
    assert.equal(manifest.orientation, 'portrait');
    for (const colour of [manifest.background_color, manifest.theme_color]) assert.match(colour, /^#[0-9a-f]{6}$/i);
    // Each icon decoded by the browser: its size as declared, and a
    // maskable one opaque to its corners (the launcher cuts the shape).
    const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
      const blob = await (await fetch(icon.src)).blob();
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const alpha = (x, y) => context.getImageData(x, y, 1, 1).data[3];
      const w = bitmap.width - 1;
      return { sizes: icon.sizes, purpose: icon.purpose || 'any', type: blob.type,
        decoded: `${bitmap.width}x${bitmap.height}`,
        corners: [alpha(0, 0), alpha(w, 0), alpha(0, w), alpha(w, w)], centre: alpha(w >> 1, w >> 1) };
    })), manifest.icons);
    for (const icon of icons) {
      assert.equal(icon.decoded, icon.sizes);
      assert.equal(icon.type, 'image/png');
      assert.equal(icon.centre, 255);
      if (icon.purpose === 'maskable') assert.deepEqual(icon.corners, [255, 255, 255, 255], icon.sizes);
      else assert.deepEqual(icon.corners, [0, 0, 0, 0], icon.sizes);
    }
    const sizes = new Set(icons.map((i) => i.sizes));
    assert.ok(sizes.has('192x192') && sizes.has('512x512'), [...sizes].join());
    assert.ok(icons.some((i) => i.purpose === 'maskable'));
    await page.close();
  });

  // The bundle copied to a folder of its own, served on a port of its own
  // (a service worker belongs to its origin).
  async function ownCopy(t) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-offline-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    fs.cpSync(h.DIST, dir, { recursive: true });
    return dir;
  }

  // Waits until the page's worker controls it and has kept the build.
  async function kept(page) {
    return page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 50));
      return caches.keys();
    });
  }

  // Writes dir's page from the page's source changed by edit, and its
  // worker, as the build does: a build of its own name.
  function rebuild(dir, edit) {
    // Outside dir: every file in it is the bundle's.
    const page = path.join(os.tmpdir(), `quillar-page-${process.pid}.html`);
    fs.writeFileSync(page, edit(fs.readFileSync(path.join(h.ROOT, 'platform/web/index.html'), 'utf8')));
    try {
      execFileSync('cmake', [`-DDIST=${dir}`, `-DTEMPLATE=${path.join(h.ROOT, 'platform/web/service_worker.js')}`,
        `-DPAGE=${page}`, '-P', path.join(h.ROOT, 'platform/web/service_worker.cmake')]);
    } finally {
      fs.rmSync(page);
    }
    return fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8').match(/BUILD = '(\w+)'/)[1];
  }

  test('with the server stopped, a reload plays the intro', async (t) => {
    const dir = await ownCopy(t);
    let own = await h.startServer({}, { dir });
    t.after(() => own && own.stop());
    const url = own.url;
    const page = await h.openGame(chromium.browser, url, '', h.PHONE);
    const build = fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8').match(/BUILD = '(\w+)'/)[1];
    assert.deepEqual(await kept(page), ['quillar-' + build]);
    await own.stop();
    own = null;
    page.problems.length = 0;
    await page.reload();
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    await h.waitFrame(page, 60);
    await h.waitForScreen(page, (s) => s.screen(100, 5) === GREEN);
    // A query (the sound's rate) is the same page.
    await page.goto(url + '?audioRate=48000');
    await page.waitForFunction(() => window.quillar && window.quillar.host.frames > 40);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a newer build\'s worker replaces the kept files on the next visit', async (t) => {
    const dir = await ownCopy(t);
    const own = await h.startServer({}, { dir });
    t.after(() => own.stop());
    const page = await h.openGame(chromium.browser, own.url, '', h.PHONE);
    const buildOf = () => fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8').match(/BUILD = '(\w+)'/)[1];
    const old = buildOf();
    assert.deepEqual(await kept(page), ['quillar-' + old]);
    // A newer build: another page, and the page and its worker written by
    // the build's own step.
    rebuild(dir, (page) => page.replace('</body>', '<script>window.newer = 1;</script>\n</body>'));
    const newer = buildOf();
    assert.notEqual(newer, old);
    // The next visit still plays the kept build, and its worker is
    // replaced: the newer files are kept instead of the old ones.
    await page.reload();
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    assert.equal(await page.evaluate(() => window.newer), undefined);
    await page.waitForFunction(async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === name;
    }, { timeout: 20000, polling: 200 }, 'quillar-' + newer);
    // And the visit after it is the newer build, from the new cache.
    await page.reload();
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    assert.equal(await page.evaluate(() => window.newer), 1);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // A deploy while a returning player's page loads on a slow phone: the
  // new worker takes over halfway, yet the load takes every file from the
  // build it began with (the program and its WebAssembly from one build:
  // told apart by their sizes, each build's a little longer than the one
  // before), the page plays, and once the new worker is ready the next load
  // is the new build. Each round deploys another build.
  test('a deploy mid-load never mixes two builds, under a throttled processor', async (t) => {
    const dir = await ownCopy(t);
    const own = await h.startServer({}, { dir });
    t.after(() => own.stop());
    // Build k: the program marked with k and k bytes longer, the
    // WebAssembly with a custom section of k bytes (ignored by the engine,
    // so each build plays).
    const js0 = fs.readFileSync(path.join(dir, 'quillar.js'));
    const wasm0 = fs.readFileSync(path.join(dir, 'quillar.wasm'));
    const builds = [];
    function deploy(k) {
      const js = Buffer.concat([js0, Buffer.from(`\nwindow.quillarBuild = ${k}; // ${'k'.repeat(k)}\n`)]);
      const name = Buffer.from('q');
      const payload = Buffer.alloc(k);
      const body = Buffer.concat([Buffer.from([name.length]), name, payload]);
      // A custom section: id 0, its size (LEB128), the name and the bytes.
      const size = [];
      for (let v = body.length; ; v >>= 7) {
        size.push((v & 0x7f) | (v > 0x7f ? 0x80 : 0));
        if (v <= 0x7f) break;
      }
      const wasm = Buffer.concat([wasm0, Buffer.from([0, ...size]), body]);
      fs.writeFileSync(path.join(dir, 'quillar.js'), js);
      fs.writeFileSync(path.join(dir, 'quillar.wasm'), wasm);
      const build = rebuild(dir, (page) => page);
      builds[k] = { js: js.length, wasm: wasm.length, build };
    }
    deploy(1);
    const page = await h.openGame(chromium.browser, own.url, '', h.PHONE);
    await kept(page);
    const sizes = [];
    page.on('response', (r) => {
      const name = new URL(r.url()).pathname.split('/').pop();
      if (name === 'quillar.js' || name === 'quillar.wasm')
        sizes.push({ name, length: Number(r.headers()['content-length']) });
    });
    const session = await page.createCDPSession();
    const buildOfLoad = () => {
      const js = sizes.find((s) => s.name === 'quillar.js');
      const wasm = sizes.find((s) => s.name === 'quillar.wasm');
      return { js: js && builds.findIndex((b) => b && b.js === js.length),
        wasm: wasm && builds.findIndex((b) => b && b.wasm === wasm.length) };
    };
    for (let k = 2; k <= 4; ++k) {
      sizes.length = 0;
      page.problems.length = 0;
      await session.send('Emulation.setCPUThrottlingRate', { rate: 6 });
      // The deploy lands as the page asks for its program.
      const asked = page.waitForRequest((r) => r.url().includes('quillar.js'));
      const loaded = page.reload();
      await asked;
      deploy(k);
      await loaded;
      await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0, { timeout: 60000 });
      await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      const during = buildOfLoad();
      assert.equal(during.js, during.wasm, `round ${k}: program of build ${during.js}, WebAssembly of ${during.wasm}`);
      assert.equal(await page.evaluate(() => window.quillarBuild), during.js, `round ${k}`);
      assert.deepEqual(page.problems, [], `round ${k}`);
      // The new worker ready, the next load is the new build.
      await page.waitForFunction(async (name) => (await caches.keys()).includes(name),
          { timeout: 30000, polling: 200 }, 'quillar-' + builds[k].build);
      await page.waitForFunction(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return r && r.active && !r.installing && !r.waiting;
      }, { timeout: 30000, polling: 200 });
      sizes.length = 0;
      await page.reload();
      await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
      assert.equal(await page.evaluate(() => window.quillarBuild), k, `round ${k}: the next load`);
      assert.deepEqual(buildOfLoad(), { js: k, wasm: k }, `round ${k}: the next load`);
      // Once loaded, the older builds' caches are gone.
      await page.waitForFunction(async (name) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === name;
      }, { timeout: 20000, polling: 200 }, 'quillar-' + builds[k].build);
    }
    await page.close();
  });
});

describe('pace on a slow phone', { skip: SKIP }, () => {
  test('60 frames per second with the processor slowed 4 times: 300 ± 6 frames in 5 s', async () => {
    const page = await openWaiting();
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await framesLater(page, 30);
    const run = await page.evaluate(async () => {
      const host = window.quillar.host;
      const f0 = host.frames;
      const t0 = performance.now();
      await new Promise((r) => setTimeout(r, 5000));
      return { frames: host.frames - f0, ms: performance.now() - t0 };
    });
    await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const expected = run.ms / 1000 * 60;
    assert.ok(Math.abs(run.frames - expected) <= 6,
        `${run.frames} frames in ${run.ms.toFixed(0)} ms (${expected.toFixed(1)} expected)`);
    await page.close();
  });
});
