// Where the renderer's main thread spends a frame while a page idles, or
// with --play while the game plays (the run bench/web/play.js feeds it):
// DevTools' sampling profiler over a few seconds, each function's own time
// per frame, the largest first. "(program)" is the browser's own work on
// that thread (style, layout, paint, committing frames to the compositor),
// "(idle)" the time left. A bundle built with emscripten's
// --profiling-funcs names its WebAssembly functions.
//   node bench/web/profile.js [--phone] [--play] [--seconds N] [--top N] [PAGE]
// PAGE: a path under the bundle's server ('' the game, '?renderer=2d' a
// way of drawing, 'bench/baseline.html' the baseline,
// 'bench/baseline.html?sound' the baseline with the game's sound output); QUILLAR_WEB_DIST
// names the bundle (bench/web/run.sh's default build/web/dist).
'use strict';
const fs = require('node:fs');
const path = require('node:path');

// The command line, read before anything starts: each option once, the
// numbers whole from 1 on, at most one PAGE.
const USAGE = 'usage: node bench/web/profile.js [--phone] [--play] [--seconds N] [--top N] [PAGE]';
const fail = (message) => {
  console.error(`bench/web/profile.js: ${message} (see bench/web/profile.js --help)`);
  process.exit(2);
};
const args = process.argv.slice(2);
if (args.includes('--help')) {
  const text = fs.readFileSync(__filename, 'utf8').split('\n');
  const header = text.slice(0, text.findIndex((line) => !line.startsWith('//')));
  console.log(USAGE + '\n\n' + header.map((line) => line.replace(/^\/\/ ?/, '')).join('\n'));
  process.exit(0);
}
const given = new Set();
const pages = [];
const numbers = { '--seconds': 4, '--top': 25 };
let phone = false;
let playing = false;
for (let i = 0; i < args.length; ++i) {
  const name = args[i];
  if (!name.startsWith('--')) {
    pages.push(name);
    continue;
  }
  if (name !== '--phone' && name !== '--play' && !(name in numbers)) fail(`unknown option ${JSON.stringify(name)}`);
  if (given.has(name)) fail(`${name} given twice`);
  given.add(name);
  if (name === '--phone' || name === '--play') {
    if (name === '--phone') phone = true;
    else playing = true;
    continue;
  }
  if (i + 1 >= args.length) fail(`${name} needs a value`);
  if (!/^[1-9][0-9]{0,5}$/.test(args[i + 1])) fail(`${name} takes a whole number from 1 on, not ${JSON.stringify(args[i + 1])}`);
  numbers[name] = Number(args[++i]);
}
if (pages.length > 1) fail(`unexpected argument ${JSON.stringify(pages[1])}`);
const SECONDS = numbers['--seconds'];
const TOP = numbers['--top'];
const PAGE = pages[0] || '';
// The browser's client library only once the command line is known good
// (--help answers on a fresh clone, before npm ci).
const h = require('../../tests/web/harness.js');
const play = require('./play.js');

async function main() {
  const server = await h.startServer({ '/bench': __dirname, '/page': path.join(__dirname, '../../platform/web') });
  const chromium = await h.launchBrowser();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport(phone ? h.PHONE : h.VIEWPORT);
    if (playing && !PAGE.startsWith('bench/')) {
      await play.open(page, server.url + PAGE);
    } else {
      await page.goto(server.url + PAGE);
      await page.waitForFunction(() => window.quillar && window.quillar.host.frames >= 200, { timeout: 30000 });
      // The baseline with sound (bench/baseline.html?sound) starts it on a key.
      if (playing) await page.keyboard.press('Shift');
    }
    const session = await page.createCDPSession();
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    const f0 = await page.evaluate(() => window.quillar.host.frames);
    await session.send('Profiler.start');
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const { profile } = await session.send('Profiler.stop');
    const frames = await page.evaluate(() => window.quillar.host.frames) - f0;
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map();
    let total = 0;
    profile.samples.forEach((id, i) => {
      const n = byId.get(id);
      const f = n.callFrame;
      const key = `${f.functionName || '(anonymous)'} ${f.url ? f.url.split('/').pop() + ':' + f.lineNumber : ''}`;
      const us = profile.timeDeltas[i] || 0;
      self.set(key, (self.get(key) || 0) + us);
      total += us;
    });
    const renderer = await page.evaluate(() => window.quillar.host.renderer);
    console.log(`${PAGE || 'the game'} (${renderer}) at ${phone ? 3 : 1} device pixel(s) per CSS pixel` +
        `${playing ? ', playing' : ''}: ` +
        `${frames} frames in ${(total / 1e6).toFixed(2)} s; own time per frame, ms, and share of the thread`);
    for (const [key, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP))
      console.log(`  ${(us / frames / 1000).toFixed(3).padStart(8)} ${(us / total * 100).toFixed(2).padStart(6)} %  ${key}`);
  } finally {
    await chromium.close();
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
