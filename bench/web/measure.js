// Measures the web bundle against a minimal page that only puts a 192 x 320
// buffer into a canvas each frame and lets the browser enlarge it
// (baseline.html), in one run of one headless Chromium, at 1 and at 3
// device pixels per CSS pixel (the second as a phone: 412 x 915, touch):
// the browser's processor time while the intro waits, the main thread's
// time per frame, the frames per second with the processor slowed 4 and 6
// times (DevTools' throttling), load to first frame, and the bundle's size
// raw and gzipped. The game is measured with each way of drawing its
// canvas: as the page chooses (auto), and forced to the compositor's
// layers, to WebGL2, to the 2-D canvas and to the finished image put whole.
//   node bench/web/measure.js [--seconds N] [--loads N]
// (bench/web/run.sh builds the bundle and installs the client library first.)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness.js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const SECONDS = option('--seconds', 5);
const LOADS = option('--loads', 5);
const TICKS = 100;  // clock ticks a second in /proc/PID/stat (USER_HZ)

// CPU seconds used so far by a process and all its descendants.
function treeCpu(root) {
  const parent = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(entry), Number(fields[1]));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / TICKS);
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p)) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const ready = (page, frames) => page.waitForFunction(
    (f) => window.quillar && window.quillar.host.frames >= f, { timeout: 30000 }, frames);

// Frames per second over a few seconds with the page's processor slowed.
async function throttledFps(page, rate) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', { rate });
  await new Promise((r) => setTimeout(r, 500));
  const fps = await page.evaluate(async (ms) => {
    const host = window.quillar.host;
    const f0 = host.frames;
    const t0 = performance.now();
    await new Promise((r) => setTimeout(r, ms));
    return (host.frames - f0) / (performance.now() - t0) * 1000;
  }, 3000);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await session.detach();
  return fps;
}

async function measurePage(browser, url, pid, viewport) {
  // Load to first frame: each load in a context of its own, so nothing is
  // cached and no service worker answers (the server sends no-store).
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.goto(url);
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    loads.push(await page.evaluate(() => window.quillar.host.firstPresentAt));
    await context.close();
  }
  // Frame cost and CPU: one page left alone past the intro's reveal (the
  // game then waits for Space); then the same page slowed down.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.goto(url);
  await ready(page, 200);
  const read = () => page.evaluate(() => {
    const { frames, busyMs, renderer } = window.quillar.host;
    return { frames, busyMs, renderer, now: performance.now() };
  });
  const before = await read();
  const cpu0 = treeCpu(pid);
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const cpu1 = treeCpu(pid);
  const after = await read();
  const frames = after.frames - before.frames;
  const wall = (after.now - before.now) / 1000;
  const result = {
    renderer: after.renderer || '',
    firstFrameMs: median(loads),
    frameMs: (after.busyMs - before.busyMs) / frames,
    fps: frames / wall,
    cpuPercent: (cpu1 - cpu0) / SECONDS * 100,
    fps4: await throttledFps(page, 4),
    fps6: await throttledFps(page, 6),
  };
  await context.close();
  return result;
}

async function main() {
  const files = fs.readdirSync(h.DIST).filter((f) => fs.statSync(path.join(h.DIST, f)).isFile()).sort();
  const sizes = files.map((name) => {
    const data = fs.readFileSync(path.join(h.DIST, name));
    return { name, raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  });
  const server = await h.startServer({ '/bench': __dirname });
  const chromium = await h.launchBrowser();
  const pid = chromium.browser.process().pid;
  const out = [];
  try {
    out.push('bundle (bytes)              raw     gzip -9');
    for (const s of sizes) out.push(`  ${s.name.padEnd(24)} ${String(s.raw).padStart(8)} ${String(s.gzip).padStart(10)}`);
    const total = (list) => list.reduce((a, s) => ({ raw: a.raw + s.raw, gzip: a.gzip + s.gzip }), { raw: 0, gzip: 0 });
    const program = total(sizes.filter((s) => /^quillar\.(js|wasm)$/.test(s.name)));
    const all = total(sizes);
    out.push(`  ${'quillar.js + .wasm'.padEnd(24)} ${String(program.raw).padStart(8)} ${String(program.gzip).padStart(10)}`);
    out.push(`  ${'everything'.padEnd(24)} ${String(all.raw).padStart(8)} ${String(all.gzip).padStart(10)}`);
    const displays = [
      { name: '1 device pixel per CSS pixel (800 x 1100)', viewport: h.VIEWPORT },
      { name: '3 device pixels per CSS pixel (a phone, 412 x 915)', viewport: h.PHONE },
    ];
    const ways = [['auto', ''], ['layers', '?renderer=layers'], ['webgl', '?renderer=webgl'], ['2d', '?renderer=2d'],
      ['image', '?renderer=image']];
    for (const display of displays) {
      const base = await measurePage(chromium.browser, server.url + 'bench/baseline.html', pid, display.viewport);
      const rows = [];
      for (const [name, query] of ways)
        rows.push({ name, r: await measurePage(chromium.browser, server.url + query, pid, display.viewport) });
      out.push('');
      out.push(`${display.name}; median of ${LOADS} loads, ${SECONDS} s idle in the intro; ratio to the baseline`);
      out.push('  ' + 'page'.padEnd(16) + ['CPU %', 'ratio', 'ms/frame', 'ratio', 'fps', 'fps 4x', 'fps 6x', 'load ms', 'ratio']
          .map((t) => t.padStart(9)).join(''));
      const line = (label, r) => {
        const cells = [r.cpuPercent.toFixed(1), (r.cpuPercent / base.cpuPercent).toFixed(2),
          r.frameMs.toFixed(3), (r.frameMs / base.frameMs).toFixed(2), r.fps.toFixed(1), r.fps4.toFixed(1),
          r.fps6.toFixed(1), r.firstFrameMs.toFixed(1), (r.firstFrameMs / base.firstFrameMs).toFixed(2)];
        out.push('  ' + label.padEnd(16) + cells.map((c) => c.padStart(9)).join(''));
      };
      line('baseline', base);
      for (const { name, r } of rows) line(name === 'auto' ? `game (${r.renderer})` : `game ${name}`, r);
    }
    console.log(out.join('\n'));
  } finally {
    await chromium.close();
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
