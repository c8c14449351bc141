// The game in headless Chromium: what the canvas shows, what the keys do,
// what the sound output plays, the frame rate, and a second tab and a
// reload.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness.js');

const GREEN = 0x007000;  // the first theme, the intro's sky
const BLUE = 0x424EF5;   // the second theme
const BLACK = 0x000000;
const INTRO_FIRST = 31;  // after 30 warm-up frames
const REVEAL_FRAMES = 128;

// Headless Firefox plays no sound here (its AudioContext never leaves
// 'suspended'), and the switches some cases need are Chromium's.
const FIREFOX = process.env.QUILLAR_BROWSER === 'firefox';
const SOUND = FIREFOX && 'no sound output in headless Firefox';
const CHROMIUM_ONLY = FIREFOX && 'needs Chromium switches';

let server;
let chromium;

before(async () => {
  assert.ok(fs.existsSync(path.join(h.DIST, 'quillar.wasm')), 'no bundle in ' + h.DIST);
  server = await h.startServer();
  chromium = await h.launchBrowser();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) await server.stop();
});

// Every row of the screen from y0 to y1 (exclusive) is one colour.
function assertRows(shot, y0, y1, color, what) {
  for (let y = y0; y < y1; ++y)
    for (let x = 0; x < h.SCREEN_W; ++x) {
      const c = shot.screen(x, y);
      if (c !== color)
        assert.fail(`${what}: screen (${x}, ${y}) is ${h.hex(c)}, not ${h.hex(color)} (frame ${shot.frame})`);
    }
}

// The canvas holds the window image the presentation composes: every
// screen pixel a 3 x 3 block, the first row of each block after the first
// darkened by a full-strength scanline (column 0 by half: the line starts
// at x = 0.5).
function assertComposed(shot) {
  const half = (c) => ((c >> 16 & 255) * 0.5 + 0.5 | 0) << 16 |
      ((c >> 8 & 255) * 0.5 + 0.5 | 0) << 8 | ((c & 255) * 0.5 + 0.5 | 0);
  const at = (x, y) => shot.pixels[y * shot.width + x];
  for (let sy = 0; sy < h.SCREEN_H; ++sy)
    for (let sx = 0; sx < h.SCREEN_W; ++sx) {
      const c = shot.screen(sx, sy);
      for (let j = 0; j < h.SCALE; ++j)
        for (let i = 0; i < h.SCALE; ++i) {
          const x = sx * h.SCALE + i;
          const y = sy * h.SCALE + j;
          let want = c;
          if (j === 0 && sy > 0) want = x === 0 ? half(c) : BLACK;
          if (at(x, y) !== want)
            assert.fail(`window (${x}, ${y}) is ${h.hex(at(x, y))}, not ${h.hex(want)}`);
        }
    }
}

// Whether the page's browser has WebGL2 (headless Firefox has none;
// Chromium must).
async function hasWebGl2(page) {
  const has = await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
  if (!FIREFOX) assert.ok(has, 'no WebGL2 in Chromium');
  return has;
}

// The title: a black band over the theme's background.
const isTitle = (color) => (s) => s.screen(5, 10) === BLACK && s.screen(5, 100) === color &&
    s.screen(100, 300) === color;

describe('picture', () => {
  test('the intro reveals its green sky over black, then waits over black ground', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    await h.waitFrame(page, 60);
    const reveal = await h.snapshot(page);
    assert.equal(reveal.width, h.SCREEN_W * h.SCALE);
    assert.equal(reveal.height, h.SCREEN_H * h.SCALE);
    assert.equal(reveal.cssWidth, reveal.width + 'px');
    // Revealing: frame f uncovers the top 2 * (f - 30) rows.
    assert.ok(reveal.frame >= INTRO_FIRST && reveal.frame < INTRO_FIRST + REVEAL_FRAMES,
        'snapshot at frame ' + reveal.frame);
    const edge = 2 * (reveal.frame - INTRO_FIRST + 1);
    assertRows(reveal, 0, Math.min(edge, 64), GREEN, 'revealed sky');
    assertRows(reveal, edge, h.SCREEN_H, BLACK, 'cover');

    await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 10);
    const waiting = await h.snapshot(page);
    assertRows(waiting, 0, 64, GREEN, 'sky over the figure');
    assertRows(waiting, 290, h.SCREEN_H, BLACK, 'ground');
    assertComposed(waiting);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // The canvas, however the page draws it, against the recorder's window
  // image of the same frame on the same desktop (the page's size in device
  // pixels, less what is shown below the picture), at scales 2, 3 and 6.
  const FRACTIONAL = [
    { width: 416, height: 912, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
    { width: 412, height: 916, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true },
  ];
  const EQUALITY = [
    { renderer: 'layers', scale: 3, viewport: h.VIEWPORT, frames: [60, 200, 300] },
    { renderer: 'layers', scale: 2, viewport: { width: 1000, height: 800, deviceScaleFactor: 1 }, frames: [200] },
    { renderer: 'layers', scale: 6, viewport: h.PHONE, frames: [60, 300] },
    { renderer: 'webgl', scale: 3, viewport: h.VIEWPORT, frames: [60, 300] },
    { renderer: 'webgl', scale: 2, viewport: { width: 1000, height: 800, deviceScaleFactor: 1 }, frames: [200] },
    { renderer: 'webgl', scale: 6, viewport: h.PHONE, frames: [60, 300] },
    { renderer: '2d', scale: 3, viewport: h.VIEWPORT, frames: [60, 300] },
    { renderer: '2d', scale: 2, viewport: { width: 1000, height: 800, deviceScaleFactor: 1 }, frames: [200] },
    { renderer: '2d', scale: 6, viewport: h.PHONE, frames: [300] },
    { renderer: 'image', scale: 3, viewport: h.VIEWPORT, frames: [200] },
    { renderer: 'image', scale: 6, viewport: h.PHONE, frames: [300] },
    // Phones of 2.625 and 1.75 device pixels a CSS pixel, where the
    // window's size in CSS pixels is no whole number: what the page shows,
    // read from the screen as the compositor made it.
    { renderer: 'layers', scale: 5, viewport: FRACTIONAL[0], frames: [200], shown: true },
    { renderer: '2d', scale: 5, viewport: FRACTIONAL[0], frames: [200], shown: true },
    { renderer: 'layers', scale: 3, viewport: FRACTIONAL[1], frames: [200], shown: true },
    { renderer: '2d', scale: 3, viewport: FRACTIONAL[1], frames: [200], shown: true },
  ];
  for (const c of EQUALITY) {
    const name = `the canvas (${c.renderer}) ${c.shown ? 'as shown ' : ''}equals the native recorder's window ` +
        `image at scale ${c.scale}` + (c.viewport.deviceScaleFactor % 1 ? `, ${c.viewport.deviceScaleFactor} device pixels a CSS pixel` : '');
    test(name, { skip: c.viewport.hasTouch && CHROMIUM_ONLY }, async (t) => {
      const record = process.env.QUILLAR_RECORD;
      assert.ok(record && fs.existsSync(record), 'QUILLAR_RECORD must name the native quillar-record');
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-web-'));
      t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
      const page = await h.openGame(chromium.browser, server.url, '?renderer=' + c.renderer, c.viewport);
      if (c.renderer === 'webgl' && !(await hasWebGl2(page))) {
        await page.close();
        t.skip('no WebGL2 in this browser');
        return;
      }
      const got = await page.evaluate(() => [window.quillar.host.renderer, window.quillar.host.displaySize]);
      assert.equal(got[0], c.renderer);
      const desktop = got[1].join('x');
      for (const from of c.frames) {
        await h.waitFrame(page, from);
        const shot = c.shown ? await h.composited(page) : await h.snapshot(page);
        assert.equal(shot.scale, c.scale);
        execFileSync(record, ['--frames', String(shot.frame), '--shots', String(shot.frame), '--window',
          '--desktop', desktop, '--out', dir]);
        const png = path.join(dir, `frame-${String(shot.frame).padStart(6, '0')}.png`);
        const rgb = execFileSync('convert', [png, 'rgb:-'], { maxBuffer: 64 << 20 });
        assert.equal(rgb.length, shot.pixels.length * 3);
        for (let i = 0; i < shot.pixels.length; ++i) {
          const native = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
          if (native !== shot.pixels[i])
            assert.fail(`frame ${shot.frame}, window (${i % shot.width}, ${Math.floor(i / shot.width)}): ` +
                `web ${h.hex(shot.pixels[i])}, native ${h.hex(native)}`);
        }
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('each way of drawing the canvas equals the emulation\'s window image, at any scale and strength', async () => {
    // A screen through every channel value, in column 0 and elsewhere,
    // its rows given stride pixels apart, enlarged with the emulation's
    // tables and held against the emulation's own image of it.
    const page = await chromium.browser.newPage();
    await page.goto(server.url + 'test/present.html');
    const renderers = ['2d'];
    if (await hasWebGl2(page)) renderers.push('webgl');
    for (const renderer of renderers)
      for (const scale of [1, 2, 3, 5, 6])
        for (const strength of [1, 0.5, 0.37, 0])
          for (const stride of [24, 31]) {
            const got = await page.evaluate((...a) => window.present(...a), renderer, scale, strength, stride);
            const what = `${renderer}, scale ${scale}, strength ${strength}, stride ${stride}`;
            assert.equal(got.error, undefined, what);
            assert.equal(got.differ, 0, `${what}: ${got.differ} of ${got.pixels} pixels differ: ${got.first.join('; ')}`);
          }
    await page.close();
  });

  test('Space then Down: the title in the second theme, as the composed window image', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    await page.evaluate(() => {
      window.unhandledKeys = [];
      window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) unhandledKeys.push(e.code); });
    });
    await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 5);
    await h.press(page, ' ');
    await h.waitForScreen(page, isTitle(GREEN));
    await h.press(page, 'ArrowDown');
    await h.waitForScreen(page, isTitle(BLUE), 5000);
    const shot = await h.snapshot(page);
    assert.ok(isTitle(BLUE)(shot));
    assertRows(shot, 0, 16, BLACK, 'band');
    assertComposed(shot);
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, unhandledKeys]);
    assert.deepEqual(scrolled, [0, 0, []], 'the game keys must not reach the page');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the scale is whole in device pixels, from the page\'s size', async () => {
    const cases = [
      // (1100 - 64) / 320 = 3 at 1 device pixel a CSS pixel; at 2, the
      // 1600 x 2200 device pixels give (2200 - 64) / 320 = 6; below
      // 2 x 320 + 64 rows the scale is 1.
      { viewport: { width: 800, height: 1100, deviceScaleFactor: 1 }, scale: 3, css: 576 },
      { viewport: { width: 800, height: 1100, deviceScaleFactor: 2 }, scale: 6, css: 576 },
      { viewport: { width: 1000, height: 800, deviceScaleFactor: 1 }, scale: 2, css: 384 },
      { viewport: { width: 1000, height: 700, deviceScaleFactor: 1 }, scale: 1, css: 192 },
    ];
    for (const c of cases) {
      const page = await chromium.browser.newPage();
      await page.setViewport(c.viewport);
      await page.goto(server.url);
      await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
      const got = await page.evaluate(() => {
        const host = window.quillar.host;
        return [...host.window, host.canvas.getBoundingClientRect().width];
      });
      assert.deepEqual(got, [h.SCREEN_W * c.scale, h.SCREEN_H * c.scale, c.css], JSON.stringify(c.viewport));
      // A page made smaller later shows the whole canvas, proportions kept.
      await page.setViewport({ ...c.viewport, height: 400 });
      const shrunk = await page.evaluate(async () => {
        await new Promise((r) => requestAnimationFrame(r));
        const r = document.querySelector('canvas').getBoundingClientRect();
        return [r.top >= 0 && r.bottom <= window.innerHeight, r.width / r.height];
      });
      assert.equal(shrunk[0], true);
      assert.ok(Math.abs(shrunk[1] - h.SCREEN_W / h.SCREEN_H) < 0.01);
      await page.close();
    }
  });

  test('focus loss releases the keys', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 5);
    // Space goes down and the page loses focus before a frame runs; its
    // key-up goes elsewhere. Released by the blur, Space is never seen
    // down, and the intro keeps waiting.
    await page.evaluate(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
      window.dispatchEvent(new Event('blur'));
    });
    // Thirty frames without focus and thirty with it again: a key left
    // down by the blur would be pressed as soon as focus is back.
    for (const event of ['focus', null]) {
      const f = await page.evaluate(() => window.quillar.host.frames);
      await h.waitFrame(page, f + 30);
      if (event) await page.evaluate((e) => window.dispatchEvent(new Event(e)), event);
    }
    const waiting = await h.snapshot(page);
    assertRows(waiting, 0, 64, GREEN, 'still waiting');
    assertRows(waiting, 290, h.SCREEN_H, BLACK, 'ground');
    // Back in focus, the next press counts: the figure sinks and rises,
    // and the title follows.
    await h.press(page, ' ');
    await h.waitForScreen(page, isTitle(GREEN));
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});


describe('a page that drives the game (a replay)', () => {
  test('fed keys play while the player\'s are ignored; pause holds the frames; speed 2 runs twice as many', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 5);
    await page.evaluate(() => window.quillar.host.input.ignorePlayer(true));
    // The player's Space does nothing now: the intro keeps waiting.
    await h.press(page, ' ');
    const f = await page.evaluate(() => window.quillar.host.frames);
    await h.waitFrame(page, f + 30);
    const waiting = await h.snapshot(page, true);
    assertRows(waiting, 0, 64, GREEN, 'still waiting');
    // Space fed for two frames, through the frame hook: the intro sinks
    // and the title comes.
    await page.evaluate(() => {
      const host = window.quillar.host;
      let from = -1;
      host.loop.onFrame((frames) => {
        if (from < 0) from = frames;
        if (frames === from) host.input.feed(0x20, true);
        if (frames === from + 2) host.input.feed(0x20, false);
      });
    });
    await h.waitForScreen(page, isTitle(GREEN));
    // Paused: no frame runs; at speed 2, twice the frames of real time.
    const rate = (ms) => page.evaluate(async (t) => {
      const host = window.quillar.host;
      const f0 = host.frames;
      const t0 = performance.now();
      await new Promise((r) => setTimeout(r, t));
      return (host.frames - f0) / (performance.now() - t0) * 1000;
    }, ms);
    await page.evaluate(() => window.quillar.host.loop.pause(true));
    await new Promise((r) => setTimeout(r, 50));
    assert.equal(await rate(500), 0, 'frames ran while paused');
    await page.evaluate(() => window.quillar.host.loop.pause(false));
    const normal = await rate(1500);
    await page.evaluate(() => window.quillar.host.loop.setSpeed(2));
    const fast = await rate(1500);
    await page.evaluate(() => window.quillar.host.loop.setSpeed(1));
    assert.ok(Math.abs(normal - 60) < 4, `${normal} frames a second at speed 1`);
    assert.ok(Math.abs(fast - 120) < 8, `${fast} frames a second at speed 2`);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('sound', () => {
  const rates = [
    { name: 'at the synthesizer\'s 192 kHz', query: '', rate: 192000, resampled: false },
    { name: 'resampled to 48 kHz', query: '?audioRate=48000', rate: 48000, resampled: true },
    // Above the synthesizer's rate the resampler goes up (it once failed
    // from 228571 Hz on).
    { name: 'resampled up to 256 kHz', query: '?audioRate=256000', rate: 256000, resampled: true },
    // A rate the browser refuses: its own default instead, resampled.
    { name: 'at the browser\'s own rate when 1 MHz is refused', query: '?audioRate=1000000',
      rate: 'default', resampled: true },
  ];
  for (const c of rates) {
    test(`after the first key the output plays the music, ${c.name}`, { skip: SOUND }, async () => {
      const page = await h.openGame(chromium.browser, server.url + c.query);
      const warnings = [];
      page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
      // The intro's music starts at the end of the reveal.
      await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 30);
      const before = await page.evaluate(() => window.quillar.host.audio.playing);
      assert.equal(before, false, 'sound before any key');
      await page.keyboard.press('a');
      await page.waitForFunction(() => window.quillar.host.audio.playing);
      const got = await page.evaluate(async () => {
        const audio = window.quillar.host.audio;
        const analyser = audio.context.createAnalyser();
        analyser.fftSize = 2048;
        audio.node.connect(analyser);
        const buffer = new Float32Array(analyser.fftSize);
        let peak = 0;
        const end = performance.now() + 1500;
        while (performance.now() < end) {
          await new Promise((r) => setTimeout(r, 20));
          analyser.getFloatTimeDomainData(buffer);
          for (const v of buffer) peak = Math.max(peak, Math.abs(v));
        }
        const own = new AudioContext();
        const ownRate = own.sampleRate;
        await own.close();
        return { peak, rate: audio.context.sampleRate, ownRate, resampled: audio.resampler !== null };
      });
      assert.equal(got.rate, c.rate === 'default' ? got.ownRate : c.rate);
      assert.equal(got.resampled, c.resampled);
      assert.ok(got.peak > 0.01, 'peak ' + got.peak);
      // A refused rate is said, not passed over.
      if (c.rate === 'default') assert.ok(warnings.some((w) => /refused 1000000 Hz/.test(w)), JSON.stringify(warnings));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  // The output at the lowest rates the browser accepts: the browser renders
  // several blocks at a time there (0.128 s at 3000 Hz), which a queue of a
  // few frames ahead once left 86 % empty at 3000 Hz and 16 % at 8000 Hz.
  // What the worklet fills with silence over three seconds of music, once
  // playing has settled, is at most a block's worth.
  const LOW_RATES = [3000, 8000, 11025, 22050];
  for (const rate of LOW_RATES) {
    test(`at ${rate} Hz the output plays without gaps`, { skip: SOUND }, async () => {
      const page = await h.openGame(chromium.browser, server.url + '?audioRate=' + rate);
      await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 30);
      await page.keyboard.press('a');
      await page.waitForFunction(() => window.quillar.host.audio.playing);
      const got = await page.evaluate(async () => {
        const audio = window.quillar.host.audio;
        const wait = (ms) => new Promise((r) => setTimeout(r, ms));
        await wait(1000);
        const t0 = audio.context.currentTime;
        const missed0 = audio.missed;
        await wait(3000);
        // The worklet reports its silence with the next block it is sent.
        await wait(100);
        const frames = (audio.context.currentTime - t0) * audio.context.sampleRate;
        return { rate: audio.context.sampleRate, frames, missed: audio.missed - missed0 };
      });
      assert.equal(got.rate, rate);
      assert.ok(got.frames > 2 * rate, `${got.frames} frames played`);
      assert.ok(got.missed <= 128, `${got.missed} of ${Math.round(got.frames)} frames silent`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('a page from an insecure origin has no sound, and no error: the game goes on', { skip: CHROMIUM_ONLY }, async () => {
    const insecure = server.url.replace('127.0.0.1', 'quillar.test');
    const page = await h.openGame(chromium.browser, insecure);
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
    await h.waitFrame(page, INTRO_FIRST + REVEAL_FRAMES + 5);
    await h.press(page, ' ');
    await h.waitForScreen(page, isTitle(GREEN));
    assert.equal(await page.evaluate(() => window.quillar.host.audio.playing), false);
    assert.ok(warnings.some((w) => /https/.test(w)), JSON.stringify(warnings));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a render of BGM09 (no noise channel, so no rand) equals quillar-synth\'s, sample for sample', async (t) => {
    const synth = process.env.QUILLAR_SYNTH;
    assert.ok(synth && fs.existsSync(synth), 'QUILLAR_SYNTH must name the native quillar-synth');
    // Noise is the one waveform that reads std::rand (its table), whose
    // sequence differs between the C libraries; this track has none.
    const notes = fs.readFileSync(path.join(h.ROOT, 'assets/music/BGM09.qnt'), 'utf8');
    assert.doesNotMatch(notes.replace(/#.*$/gm, ''), /\bnoise\b/);
    const blocks = 3;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-web-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    const wav = path.join(dir, 'bgm09.wav');
    execFileSync(synth, ['--music', '9', '--seed', '1', '--blocks', String(blocks), '--out', wav]);
    const native = wavSamples(fs.readFileSync(wav));

    const page = await chromium.browser.newPage();
    await page.goto(server.url + 'test/render.html');
    const rendered = await page.evaluate((b) => window.render(9, 1, b), blocks);
    await page.close();
    const raw = Buffer.from(rendered.samples, 'base64');
    const web = new Int16Array(raw.buffer, raw.byteOffset, raw.length / 2);
    assert.equal(rendered.fromBlocks, blocks * 16384 * 4);
    assert.equal(web.length, native.length);
    assert.ok(native.some((v) => Math.abs(v) > 1000), 'the track is not silent');
    for (let i = 0; i < web.length; ++i)
      if (web[i] !== native[i]) assert.fail(`sample ${i}: web ${web[i]}, native ${native[i]}`);
  });
});

describe('the web build\'s memory calls', () => {
  // Each case in a module of its own: dirty, the bytes of a block written
  // all over and freed first; calloc(count, size) then gives zero bytes
  // (1), or nothing (0).
  const MB = 1 << 20;
  const callocCases = [
    ['a small block freed dirty, given again', 64, 1, 64, 1],
    ['a page freed dirty', 4096, 4096, 1, 1],
    ['a large block freed dirty, given again', 4 * MB, 1024, 4096, 1],
    ['the top of the heap: dirty below the break, never handed out above it', MB, 8, MB, 1],
    ['memory never handed out, past the initial 32 MB', 0, 40, MB, 1],
    ['count x size past the address space', 0, 0x10000, 0x10000, 0],
  ];
  for (const [name, dirty, count, size, want] of callocCases) {
    test(`calloc: ${name}`, async () => {
      const page = await chromium.browser.newPage();
      await page.goto(server.url + 'test/render.html');
      const got = await page.evaluate(async (d, c, z) => {
        const module = await Quillar({ noInitialRun: true });
        return module._quillar_web_calloc_case(d, c, z);
      }, dirty, count, size);
      await page.close();
      assert.equal(got, want);
    });
  }

  test('memmove and memcpy: 32 bytes moved back, forward, in place and apart', async () => {
    const page = await chromium.browser.newPage();
    await page.goto(server.url + 'test/render.html');
    const shifts = [-32, -16, -5, -1, 0, 1, 5, 16, 32];
    const got = await page.evaluate(async (list) => {
      const module = await Quillar({ noInitialRun: true });
      return list.map((shift) => module._quillar_web_move_case(shift));
    }, shifts);
    await page.close();
    assert.deepEqual(got, shifts.map(() => 1));
  });
});

// The 16-bit samples of a WAV file's data chunk.
function wavSamples(file) {
  assert.equal(file.toString('ascii', 0, 4), 'RIFF');
  assert.equal(file.toString('ascii', 8, 12), 'WAVE');
  for (let at = 12; at + 8 <= file.length;) {
    const id = file.toString('ascii', at, at + 4);
    const size = file.readUInt32LE(at + 4);
    if (id === 'data') {
      const data = file.subarray(at + 8, at + 8 + size);
      return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

describe('pacing and pages', () => {
  // Frames the game runs and animation frames the page gets in 5 s,
  // against the time that really passed.
  async function fiveSeconds(page) {
    await h.waitFrame(page, 40);
    return page.evaluate(async () => {
      const host = window.quillar.host;
      let ticks = 0;
      let counting = true;
      const tick = () => {
        ++ticks;
        if (counting) requestAnimationFrame(tick);
      };
      await new Promise((r) => requestAnimationFrame(r));
      requestAnimationFrame(tick);
      const f0 = host.frames;
      const t0 = performance.now();
      await new Promise((r) => setTimeout(r, 5000));
      counting = false;
      const ms = performance.now() - t0;
      return { frames: host.frames - f0, ms, tickHz: ticks / ms * 1000 };
    });
  }

  function assertSixty(run) {
    const expected = run.ms / 1000 * 60;
    assert.ok(Math.abs(run.frames - expected) <= 6,
        `${run.frames} frames in ${run.ms.toFixed(0)} ms (${expected.toFixed(1)} expected)`);
  }

  test('60 frames per second: 300 ± 6 frames in 5 s', async () => {
    const page = await h.openGame(chromium.browser, server.url);
    assertSixty(await fiveSeconds(page));
    await page.close();
  });

  test('a display that ticks faster does not make the game faster', { skip: CHROMIUM_ONLY }, async () => {
    // Chromium without its frame-rate limit ticks as fast as it can.
    const fast = await h.launchBrowser(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
    try {
      const page = await h.openGame(fast.browser, server.url);
      const run = await fiveSeconds(page);
      assert.ok(run.tickHz > 75, `the page ticked at ${run.tickHz.toFixed(1)} Hz only`);
      assertSixty(run);
    } finally {
      await fast.close();
    }
  });

  test('a second tab and a reload start cleanly', async () => {
    const first = await h.openGame(chromium.browser, server.url);
    await h.waitFrame(first, 60);
    const second = await h.openGame(chromium.browser, server.url);
    await h.waitFrame(second, 60);
    const revealed = (s) => s.frame >= 60 && s.screen(100, 5) === GREEN && s.screen(100, 300) === BLACK;
    assert.ok(revealed(await h.snapshot(second)));

    await first.bringToFront();
    await first.reload();
    await first.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    const restarted = await first.evaluate(() => window.quillar.host.frames);
    assert.ok(restarted < 40, 'frames after the reload: ' + restarted);
    await h.waitFrame(first, 60);
    assert.ok(revealed(await h.snapshot(first)));
    assert.deepEqual(first.problems, []);
    assert.deepEqual(second.problems, []);
    await first.close();
    await second.close();
  });
});
