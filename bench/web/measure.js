// Measures the web bundle against a minimal page that only blits a
// 192 x 320 buffer each frame (baseline.html), in one run of one headless
// Chromium: the bundle's size (raw and gzip), load to first frame, the main
// thread's time per frame, and the browser's CPU while the intro waits.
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

async function measurePage(browser, url, pid) {
  // Load to first frame: a fresh page each time, nothing cached (the
  // server sends no-store).
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await browser.newPage();
    await page.setViewport(h.VIEWPORT);
    await page.goto(url);
    await page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
    loads.push(await page.evaluate(() => window.quillar.host.firstPresentAt));
    await page.close();
  }
  // Frame cost and CPU: one page left alone past the intro's reveal (the
  // game then waits for Space).
  const page = await browser.newPage();
  await page.setViewport(h.VIEWPORT);
  await page.goto(url);
  await page.waitForFunction(() => window.quillar && window.quillar.host.frames >= 200,
      { timeout: 30000 });
  const read = () => page.evaluate(() => {
    const { frames, busyMs } = window.quillar.host;
    return { frames, busyMs, now: performance.now() };
  });
  const before = await read();
  const cpu0 = treeCpu(pid);
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const cpu1 = treeCpu(pid);
  const after = await read();
  await page.close();
  const frames = after.frames - before.frames;
  const wall = (after.now - before.now) / 1000;
  return {
    firstFrameMs: median(loads),
    frameMs: (after.busyMs - before.busyMs) / frames,
    fps: frames / wall,
    cpuPercent: (cpu1 - cpu0) / SECONDS * 100,
  };
}

async function main() {
  const files = ['quillar.wasm', 'quillar.js', 'index.html'];
  const sizes = files.map((name) => {
    const data = fs.readFileSync(path.join(h.DIST, name));
    return { name, raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  });
  const server = await h.startServer({ '/bench': __dirname });
  const chromium = await h.launchBrowser();
  const pid = chromium.browser.process().pid;
  try {
    const game = await measurePage(chromium.browser, server.url, pid);
    const base = await measurePage(chromium.browser, server.url + 'bench/baseline.html', pid);
    const out = [];
    out.push('bundle (bytes)          raw      gzip -9');
    for (const s of sizes) out.push(`  ${s.name.padEnd(18)} ${String(s.raw).padStart(8)} ${String(s.gzip).padStart(10)}`);
    const wasmJs = sizes.slice(0, 2).reduce((a, s) => ({ raw: a.raw + s.raw, gzip: a.gzip + s.gzip }), { raw: 0, gzip: 0 });
    out.push(`  ${'wasm + js'.padEnd(18)} ${String(wasmJs.raw).padStart(8)} ${String(wasmJs.gzip).padStart(10)}`);
    out.push('');
    out.push(`                          game    baseline   ratio   (median of ${LOADS} loads; ${SECONDS} s idle in the intro)`);
    const row = (label, g, b, digits) =>
      out.push(`  ${label.padEnd(22)} ${g.toFixed(digits).padStart(7)} ${b.toFixed(digits).padStart(10)} ${(g / b).toFixed(2).padStart(7)}`);
    row('load to first frame ms', game.firstFrameMs, base.firstFrameMs, 1);
    row('main thread ms/frame', game.frameMs, base.frameMs, 3);
    row('frames per second', game.fps, base.fps, 1);
    row('browser CPU % of core', game.cpuPercent, base.cpuPercent, 1);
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
