// The host table (tests/host/host_cases.txt) over the browser host: the
// host probe (host_probe.cpp) in headless Chromium, driven by the page's
// keys and focus events and read through its key log and its canvas. The
// page has no close box, so the close cases are the other hosts' alone.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness.js');

const LETTERS = { 1: 'u', 6: 'p', 4: 'h', 9: 'r' };

// The table, as the C++ drivers read it (tests/host/host_cases.h).
function readCases() {
  const text = fs.readFileSync(path.join(h.ROOT, 'tests/host/host_cases.txt'), 'utf8');
  const cases = [];
  for (const line of text.split('\n')) {
    if (!line.trim() || line.trim().startsWith('#')) continue;
    const fields = line.split('|').map((f) => f.trim());
    const head = fields[0].match(/^(\S+)\s+(.*)$/);
    const c = { kind: head[1], name: head[2], fields: fields.slice(1) };
    if (c.kind === 'keys' || c.kind === 'frames') {
      c.steps = c.fields[0].split(';').map((s) => {
        const [action, frames] = s.trim().split(/\s+/);
        return { action, frames: Number(frames) };
      });
      c.seen = c.fields[1];
      for (const other of c.fields.slice(2)) {
        const [host, seen] = other.split('=');
        if (host === 'web') c.seen = seen;
      }
    }
    cases.push(c);
  }
  return cases;
}

const CASES = readCases();
const casesOf = (kind) => CASES.filter((c) => c.kind === kind);
const collapse = (letters) => letters.replace(/(.)\1+/g, '$1');

let server;
let chromium;

before(async () => {
  assert.ok(fs.existsSync(path.join(h.DIST, '../tests/web/probe/quillar.wasm')) ||
      process.env.QUILLAR_WEB_PROBE, 'no host probe built');
  server = await h.startServer();
  chromium = await h.launchBrowser();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) await server.stop();
});

const frames = (page) => page.evaluate(() => window.quillar.host.frames);

// A colour on a scanline row of opacity a, as the emulation rounds it.
const dark = (v, a) => Math.trunc(Math.fround(Math.fround(v * Math.fround(1 - a)) + 0.5));
const darkened = (col, a) => dark(col >> 16 & 255, a) << 16 | dark(col >> 8 & 255, a) << 8 | dark(col & 255, a);

describe('host table', () => {
  test('the table has its cases', () => {
    for (const kind of ['keys', 'window', 'picture', 'changes', 'pacing']) assert.ok(casesOf(kind).length > 0, kind);
  });

  for (const c of casesOf('keys')) {
    test(`keys: ${c.name}`, async () => {
      const page = await h.openGame(chromium.browser, server.url, 'test/probe.html');
      await h.waitFrame(page, 5);
      const mark = await page.evaluate(() => window.quillar.keyLog.length);
      await h.waitFrame(page, (await frames(page)) + 3);
      for (const step of c.steps) {
        if (step.action === 'down') await page.keyboard.down(' ');
        if (step.action === 'up') await page.keyboard.up(' ');
        // Down and up in one task: no frame can poll in between.
        if (step.action === 'tap') {
          await page.evaluate(() => {
            window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
            window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }));
          });
        }
        if (step.action === 'blur' || step.action === 'focus')
          await page.evaluate((e) => window.dispatchEvent(new Event(e)), step.action);
        await h.waitFrame(page, (await frames(page)) + step.frames);
      }
      const log = await page.evaluate((m) => window.quillar.keyLog.slice(m), mark);
      const letters = log.map((s) => LETTERS[s] || '?').join('');
      assert.equal(collapse(letters), c.seen, letters);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  for (const c of casesOf('window')) {
    test(`window: ${c.name}`, async () => {
      const [title, scale] = [c.fields[0], Number(c.fields[1])];
      const page = await h.openGame(chromium.browser, server.url,
          'test/probe.html?title=' + encodeURIComponent(title));
      await h.waitFrame(page, 3);
      // The window's client size is the host's (however the page draws
      // the canvas); its place, the canvas's on the page.
      const got = await page.evaluate(() => {
        const [width, height] = window.quillar.host.window;
        const r = document.querySelector('canvas').getBoundingClientRect();
        return { title: document.title, width, height,
          middle: [(r.left + r.right) / 2, (r.top + r.bottom) / 2], page: [innerWidth / 2, innerHeight / 2] };
      });
      assert.equal(got.title, title);
      assert.deepEqual([got.width, got.height], [scale * h.SCREEN_W, scale * h.SCREEN_H]);
      // Centred in the page, the browser's desktop.
      assert.ok(Math.abs(got.middle[0] - got.page[0]) <= 1 && Math.abs(got.middle[1] - got.page[1]) <= 1,
          JSON.stringify(got));
      await page.close();
    });
  }

  for (const c of casesOf('picture')) {
    test(`picture: ${c.name}`, async () => {
      const strength = Number(c.fields[0]);
      const page = await h.openGame(chromium.browser, server.url, 'test/probe.html?scanlines=' + strength);
      await h.waitFrame(page, 3);
      const shot = await h.snapshot(page);
      assert.deepEqual([shot.width, shot.height], [h.SCALE * h.SCREEN_W, h.SCALE * h.SCREEN_H]);
      // Each screen pixel a solid block, read from a row no scanline
      // crosses; the first row of every block but the top ones darkened,
      // column 0 by half (the line starts at x = 0.5).
      let off = 0;
      for (let y = 0; y < shot.height; ++y)
        for (let x = 0; x < shot.width; ++x) {
          const screen = shot.screen(Math.floor(x / h.SCALE), Math.floor(y / h.SCALE));
          let want = screen;
          if (y % h.SCALE === 0 && y > 0 && strength > 0)
            want = darkened(screen, Math.fround(strength * (x === 0 ? 0.5 : 1)));
          if (shot.pixels[y * shot.width + x] !== want) ++off;
        }
      assert.equal(off, 0);
      await page.close();
    });
  }

  // The screen of testkit/changing_screen.h at a frame.
  const changingPixel = (x, y, frame) => {
    if (x >= 8 && x < 16 && y >= 40 && y < 48 && frame >= 10 && frame < 20) return 0xF0E0D0;
    if (x >= 96 && x < 104 && y >= 200 && y < 208 && frame >= 20) return 0x0A0B0C;
    return 0x102030 * ((Math.floor(x / 8) + Math.floor(y / 8) * 3) % 7 + 1);
  };

  for (const c of casesOf('changes')) {
    // Every way of drawing the canvas keeps what it showed and redraws
    // only the rows that changed; each must end up showing the last screen.
    for (const renderer of ['layers', '2d', 'webgl', 'image']) {
      test(`changes: ${c.name}, drawn by ${renderer}`, async (t) => {
        const strength = Number(c.fields[0]);
        const page = await h.openGame(chromium.browser, server.url,
            `test/probe.html?changes&scanlines=${strength}&renderer=${renderer}`);
        await h.waitFrame(page, 40);
        const got = await page.evaluate(() => window.quillar.host.renderer);
        if (renderer === 'webgl' && got !== 'webgl') {
          t.skip('no WebGL2 here');
          await page.close();
          return;
        }
        const shot = await h.snapshot(page);
        assert.deepEqual([shot.width, shot.height], [h.SCALE * h.SCREEN_W, h.SCALE * h.SCREEN_H]);
        let off = 0;
        for (let y = 0; y < shot.height; ++y)
          for (let x = 0; x < shot.width; ++x) {
            let want = changingPixel(Math.floor(x / h.SCALE), Math.floor(y / h.SCALE), 40);
            if (y % h.SCALE === 0 && y > 0 && strength > 0)
              want = darkened(want, Math.fround(strength * (x === 0 ? 0.5 : 1)));
            if (shot.pixels[y * shot.width + x] !== want) ++off;
          }
        assert.equal(off, 0, `drawn by ${got}`);
        // The held screen is drawn once, not every frame.
        const draws = await page.evaluate(async () => {
          const host = window.quillar.host;
          const [f0, d0] = [host.frames, host.draws];
          await new Promise((r) => setTimeout(r, 500));
          return { frames: host.frames - f0, draws: host.draws - d0 };
        });
        assert.ok(draws.frames >= 10, JSON.stringify(draws));
        if (got !== 'image') assert.equal(draws.draws, 0, JSON.stringify(draws));
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    }
  }

  for (const c of casesOf('pacing').filter((p) => p.fields[0] === '60')) {
    test(`pacing: ${c.name}`, async () => {
      // The page's display runs at the animation frames' rate, told as 60:
      // every paint runs one frame.
      const page = await h.openGame(chromium.browser, server.url, 'test/probe.html');
      await h.waitFrame(page, 10);
      const count = () => page.evaluate(() => [window.quillar.host.frames, window.quillar.host.presents]);
      const [f0, p0] = await count();
      await new Promise((r) => setTimeout(r, 1000));
      const [f1, p1] = await count();
      assert.equal(c.fields[1], 'paint');
      assert.ok(f1 - f0 >= 20, 'frames ran: ' + (f1 - f0));
      assert.ok(Math.abs((f1 - f0) - (p1 - p0)) <= 1, `frames ${f1 - f0}, paints ${p1 - p0}`);
      await page.close();
    });
  }
});
