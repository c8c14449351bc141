// Measures the web bundle against a minimal page that only puts a 192 x 320
// buffer into a canvas each frame and lets the browser enlarge it
// (baseline.html), in one run of one headless Chromium, at 1 and at 3
// device pixels per CSS pixel (the second as a phone: 412 x 915, touch):
// the browser's processor time while the intro waits and while playing
// (a whole run steered through the levels, play.js; playing also against
// the baseline with the game's sound output, baseline.html?sound), the
// main thread's time per frame, the frames per second with the processor
// slowed 4 and 6 times (DevTools' throttling), load to first frame on a
// first visit and on a reload (and for the game the steps on the way: its
// main begun, its window made), and
// the bundle's size raw and gzipped. The game is measured with each way of drawing its
// canvas: as the page chooses (auto), and forced to the compositor's
// layers, to WebGL2, to the 2-D canvas and to the finished image put whole.
//
// The processor time idle is measured in rounds (each round opens every
// page afresh, one after another, so a load on the machine that comes and
// goes falls on all of them alike); each figure is the median of the
// rounds and each ratio the median of the rounds' own ratios, with their
// range. It is also split by where it goes: Chromium's processes by their
// --type (the browser, the renderer's main thread, its compositor thread
// and its other threads, the GPU process, which composes the page on the
// processor where there is no graphics hardware, the utility processes),
// and the browser's gamepad polling thread, which runs while a page reads
// the controllers.
//   node bench/web/measure.js [--seconds N] [--loads N] [--rounds N]
// (bench/web/run.sh builds the bundle and installs the client library first.)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

// The command line, read before anything starts: each option once, each
// value a whole number from 1 on.
const USAGE = 'usage: node bench/web/measure.js [--seconds N] [--loads N] [--rounds N]';
const options = { '--seconds': 5, '--loads': 5, '--rounds': 3 };
{
  const fail = (message) => {
    console.error(`bench/web/measure.js: ${message} (see bench/web/measure.js --help)`);
    process.exit(2);
  };
  const args = process.argv.slice(2);
  const given = new Set();
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i];
    if (name === '--help') {
      const text = fs.readFileSync(__filename, 'utf8').split('\n');
      const header = text.slice(0, text.findIndex((line) => !line.startsWith('//')));
      console.log(USAGE + '\n\n' + header.map((line) => line.replace(/^\/\/ ?/, '')).join('\n'));
      process.exit(0);
    }
    if (!(name in options)) fail(`unknown option ${JSON.stringify(name)}`);
    if (given.has(name)) fail(`${name} given twice`);
    given.add(name);
    if (i + 1 >= args.length) fail(`${name} needs a value`);
    if (!/^[1-9][0-9]{0,5}$/.test(args[i + 1])) fail(`${name} takes a whole number from 1 on, not ${JSON.stringify(args[i + 1])}`);
    options[name] = Number(args[i + 1]);
  }
}
// The browser's client library only once the command line is known good
// (--help answers on a fresh clone, before npm ci).
const h = require('../../tests/web/harness.js');
const play = require('./play.js');
const SECONDS = options['--seconds'];
const LOADS = options['--loads'];
const ROUNDS = options['--rounds'];
const TICKS = 100;  // clock ticks a second in /proc/PID/stat (USER_HZ)
// Playing, measured for as long as idle (at most a minute: the run played
// reaches its ending after about 73 s of play); twice as many rounds, of
// the baseline and the game as it chooses.
const PLAY_SECONDS = Math.min(SECONDS, play.MOST_SECONDS);
const PLAY_ROUNDS = 2 * ROUNDS;
// The baseline with the game's sound output (baseline.html).
const SOUND_PAGE = 'bench/baseline.html?sound';

// Where the processor time goes: the kinds of thread, in the order shown.
const KINDS = ['browser', 'gamepad', 'main', 'compositor', 'renderer', 'gpu', 'utility', 'other'];
const KIND_NAMES = {
  browser: 'browser', gamepad: 'pads', main: 'main', compositor: 'compos.', renderer: 'rend.oth',
  gpu: 'gpu proc', utility: 'utility', other: 'other',
};

function kindOf(type, tid, pid, comm) {
  if (type === 'browser') return /^Gamepad/.test(comm) ? 'gamepad' : 'browser';
  if (type === 'renderer') return tid === pid ? 'main' : comm === 'Compositor' ? 'compositor' : 'renderer';
  if (type === 'gpu-process') return 'gpu';
  if (type === 'utility') return 'utility';
  return 'other';
}

// CPU seconds used so far by a process and all its descendants, in all
// and by kind of thread.
function treeCpu(root) {
  const parent = new Map();
  const procs = [];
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
    procs.push(Number(entry));
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p)) if (p === root) return true;
    return false;
  };
  const kinds = Object.fromEntries(KINDS.map((k) => [k, 0]));
  let total = 0;
  for (const pid of procs) {
    if (!inTree(pid)) continue;
    let type = 'browser';
    let tids = [];
    try {
      const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (m) type = m[1];
      tids = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      let stat;
      try {
        stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      } catch {
        continue;
      }
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const seconds = (Number(fields[11]) + Number(fields[12])) / TICKS;
      kinds[kindOf(type, Number(tid), pid, comm)] += seconds;
      total += seconds;
    }
  }
  return { total, kinds };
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

// Load to first frame: each first visit in a context of its own, so
// nothing is cached and no service worker answers (the server sends
// no-store); then a reload of the same page, once the game's service worker
// (when it has one) keeps its files.
async function measureLoads(browser, url, viewport) {
  const loads = [];
  const reloads = [];
  // The steps of the game's load (page_host.js): main begins, the window
  // is made, the first picture (the baseline has only the last).
  const steps = { load: [], reload: [] };
  const step = () => page.evaluate(() => {
    const { mainAt, windowAt, firstPresentAt } = window.quillar.host;
    return [mainAt, windowAt, firstPresentAt];
  });
  const first = async (list) => {
    const s = await step();
    list.push(s);
    return s[2];
  };
  const shown = () => page.waitForFunction(() => window.quillar && window.quillar.host.presents > 0);
  let page;
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.createBrowserContext();
    page = await context.newPage();
    await page.setViewport(viewport);
    await page.goto(url);
    await shown();
    loads.push(await first(steps.load));
    await page.evaluate(() => (navigator.serviceWorker && document.querySelector('link[rel=manifest]')
      ? navigator.serviceWorker.ready : null));
    await page.reload();
    await shown();
    reloads.push(await first(steps.reload));
    await context.close();
  }
  const stepMedians = (list) => [0, 1, 2].map((k) => median(list.map((s) => s[k] || 0)));
  return { load: median(loads), reload: median(reloads),
    steps: { load: stepMedians(steps.load), reload: stepMedians(steps.reload) } };
}

// Frame cost and CPU: one page left alone past the intro's reveal (the
// game then waits for Space) for SECONDS, or playing for PLAY_SECONDS (a
// whole run steered through the levels, play.js, from play.FROM on, while
// the road moves and the music plays); then, when asked, the same page slowed down.
async function measureIdle(browser, url, pid, viewport, slowed, playing = false) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const game = url.indexOf('baseline') < 0;
  if (playing && game) await play.open(page, url);
  else {
    await page.goto(url);
    await ready(page, 200);
    // The sound starts on a key.
    if (playing && url.endsWith(SOUND_PAGE)) {
      await page.keyboard.press('Shift');
      await page.waitForFunction(() => window.quillar.host.audio.playing);
    }
  }
  const read = () => page.evaluate(() => {
    const { frames, busyMs, renderer, presents, draws } = window.quillar.host;
    return { frames, busyMs, renderer, draws: draws === undefined ? presents : draws, now: performance.now() };
  });
  const before = await read();
  const cpu0 = treeCpu(pid);
  const seconds = playing ? PLAY_SECONDS : SECONDS;
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const cpu1 = treeCpu(pid);
  const after = await read();
  const frames = after.frames - before.frames;
  const wall = (after.now - before.now) / 1000;
  const result = {
    renderer: after.renderer || '',
    frameMs: (after.busyMs - before.busyMs) / frames,
    drawsPerFrame: (after.draws - before.draws) / frames,
    fps: frames / wall,
    cpuPercent: (cpu1.total - cpu0.total) / seconds * 100,
    kinds: Object.fromEntries(KINDS.map((k) => [k, (cpu1.kinds[k] - cpu0.kinds[k]) / seconds * 100])),
  };
  if (slowed) {
    result.fps4 = await throttledFps(page, 4);
    result.fps6 = await throttledFps(page, 6);
  }
  await context.close();
  return result;
}

async function main() {
  const files = fs.readdirSync(h.DIST).filter((f) => fs.statSync(path.join(h.DIST, f)).isFile()).sort();
  const sizes = files.map((name) => {
    const data = fs.readFileSync(path.join(h.DIST, name));
    return { name, raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  });
  // /page: the page's own scripts, for the baseline with sound.
  const server = await h.startServer({ '/bench': __dirname, '/page': path.join(__dirname, '../../platform/web') });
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
    const pages = [['baseline', 'bench/baseline.html'], ...ways.map(([name, query]) => [name, query])];
    for (const display of displays) {
      // Per page: the loads, the throttled rates, ROUNDS idle rounds and
      // ROUNDS rounds playing.
      const runs = pages.map(() => ({ idle: [], play: [] }));
      for (let i = 0; i < pages.length; ++i)
        runs[i].load = await measureLoads(chromium.browser, server.url + pages[i][1], display.viewport);
      for (let round = 0; round < ROUNDS; ++round)
        for (let i = 0; i < pages.length; ++i)
          runs[i].idle.push(await measureIdle(chromium.browser, server.url + pages[i][1], pid, display.viewport,
              round === 0));
      // Playing: the baseline, the baseline with the game's sound output
      // (what sound alone costs) and the game, in turn.
      const sounding = { play: [] };
      for (let round = 0; round < PLAY_ROUNDS; ++round)
        for (let i = 0; i < 2; ++i) {
          runs[i].play.push(await measureIdle(chromium.browser, server.url + pages[i][1], pid, display.viewport,
              false, true));
          if (i === 0)
            sounding.play.push(await measureIdle(chromium.browser, server.url + SOUND_PAGE, pid, display.viewport,
                false, true));
        }
      const base = runs[0];
      const med = (run, f, state = 'idle') => median(run[state].map(f));
      // The median of the rounds' own ratios, and their range.
      const ratio = (run, f, state = 'idle') => {
        const r = run[state].map((x, i) => f(x) / f(base[state][i]));
        return `${median(r).toFixed(2)} (${Math.min(...r).toFixed(2)}-${Math.max(...r).toFixed(2)})`;
      };
      const label = (name, run) => name === 'baseline' ? 'baseline'
        : name === 'auto' ? `game (${run.idle[0].renderer})` : `game ${name}`;
      out.push('');
      out.push(`${display.name}; median of ${LOADS} loads and of ${ROUNDS} rounds of ${SECONDS} s idle in the ` +
          'intro; ratios to the baseline: median (range over the rounds)');
      out.push('  ' + 'page'.padEnd(16) + ['CPU %', 'ratio', 'ms/frame', 'ratio', 'draws/f', 'fps', 'fps 4x',
        'fps 6x', 'load ms', 'ratio'].map((t, i) => t.padStart(i === 1 || i === 3 ? 20 : 9)).join(''));
      for (let i = 0; i < pages.length; ++i) {
        const run = runs[i];
        const first = run.idle[0];
        const cells = [med(run, (x) => x.cpuPercent).toFixed(1), ratio(run, (x) => x.cpuPercent),
          med(run, (x) => x.frameMs).toFixed(3), ratio(run, (x) => x.frameMs),
          med(run, (x) => x.drawsPerFrame).toFixed(2), med(run, (x) => x.fps).toFixed(1), first.fps4.toFixed(1),
          first.fps6.toFixed(1), run.load.load.toFixed(1), (run.load.load / base.load.load).toFixed(2)];
        out.push('  ' + label(pages[i][0], run).padEnd(16) +
            cells.map((c, j) => c.padStart(j === 1 || j === 3 ? 20 : 9)).join(''));
      }
      out.push(`  playing (docs/quillar-run.keys from frame ${play.FROM}), ${PLAY_ROUNDS} rounds of ` +
          `${PLAY_SECONDS} s; the loads: first visit and reload`);
      out.push('  ' + 'page'.padEnd(16) + ['CPU %', 'ratio', 'ms/frame', 'ratio', 'draws/f', 'fps', 'load ms',
        'ratio', 'reload ms', 'ratio'].map((t, i) => t.padStart(i === 1 || i === 3 ? 20 : 10)).join(''));
      for (let i = 0; i < pages.length; ++i) {
        const run = runs[i];
        const played = run.play.length > 0;
        const cells = played ? [med(run, (x) => x.cpuPercent, 'play').toFixed(1),
          ratio(run, (x) => x.cpuPercent, 'play'), med(run, (x) => x.frameMs, 'play').toFixed(3),
          ratio(run, (x) => x.frameMs, 'play'), med(run, (x) => x.drawsPerFrame, 'play').toFixed(2),
          med(run, (x) => x.fps, 'play').toFixed(1)] : ['', '', '', '', '', ''];
        cells.push(run.load.load.toFixed(1), (run.load.load / base.load.load).toFixed(2),
          run.load.reload.toFixed(1), (run.load.reload / base.load.reload).toFixed(2));
        out.push('  ' + label(pages[i][0], run).padEnd(16) +
            cells.map((c, j) => c.padStart(j === 1 || j === 3 ? 20 : 10)).join(''));
      }
      out.push('  the loads\' steps (ms from the start of the navigation, medians): main begins (the program ' +
          'fetched, compiled and made an instance), the window is made (its own setup done), first frame');
      out.push('  ' + 'page'.padEnd(16) + ['main', 'window', 'first', 'reload: main', 'window', 'first']
        .map((t, i) => t.padStart(i === 3 ? 15 : 9)).join(''));
      for (let i = 1; i < pages.length; ++i) {
        const { load, reload } = runs[i].load.steps;
        out.push('  ' + label(pages[i][0], runs[i]).padEnd(16) + [...load, ...reload]
          .map((v, j) => v.toFixed(1).padStart(j === 3 ? 15 : 9)).join(''));
      }
      {
        // The baseline with sound, and the game against it.
        const f = (x) => x.cpuPercent;
        const against = sounding.play.map((x, i) => f(runs[1].play[i]) / f(x));
        out.push('  ' + 'baseline+sound'.padEnd(16) + [med(sounding, f, 'play').toFixed(1), ratio(sounding, f, 'play'),
          med(sounding, (x) => x.frameMs, 'play').toFixed(3), ratio(sounding, (x) => x.frameMs, 'play'),
          med(sounding, (x) => x.drawsPerFrame, 'play').toFixed(2), med(sounding, (x) => x.fps, 'play').toFixed(1)]
            .map((c, j) => c.padStart(j === 1 || j === 3 ? 20 : 10)).join(''));
        out.push(`  the game playing / the baseline with sound: ${median(against).toFixed(2)} ` +
            `(${Math.min(...against).toFixed(2)}-${Math.max(...against).toFixed(2)})`);
      }
      for (const state of ['idle', 'play']) {
        out.push(`  where it goes ${state === 'idle' ? 'idle' : 'playing'} (% of a core, medians): the browser ` +
            'process, its gamepad polling, the renderer\'s main thread, its compositor, its other threads, the GPU ' +
            'process, utility processes, others');
        out.push('  ' + 'page'.padEnd(16) + KINDS.map((k) => KIND_NAMES[k].padStart(9)).join(''));
        for (let i = 0; i < pages.length; ++i)
          if (runs[i][state].length) {
            out.push('  ' + label(pages[i][0], runs[i]).padEnd(16) +
                KINDS.map((k) => med(runs[i], (x) => x.kinds[k], state).toFixed(1).padStart(9)).join(''));
            if (state === 'play' && i === 0)
              out.push('  ' + 'baseline+sound'.padEnd(16) +
                  KINDS.map((k) => med(sounding, (x) => x.kinds[k], state).toFixed(1).padStart(9)).join(''));
          }
      }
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
