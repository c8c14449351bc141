// Play for the benchmarks: the whole run of docs/quillar-run.keys (seed 1),
// which steers the runner through every level, fed to the page a frame at
// a time through its frame hook, so play lasts about 73 s (it begins at
// frame 567; the ending comes at frame 4997).
//   open(page, url)  opens the game on url with the run playing and the
//                    sound started, and waits until play has begun
'use strict';
const fs = require('node:fs');
const path = require('node:path');

// [frame, key, down] for each change, a tap down in its frame and up in the
// next.
const EVENTS = (() => {
  const CODES = { space: 0x20, left: 0x25, up: 0x26, right: 0x27, down: 0x28 };
  const events = [];
  const text = fs.readFileSync(path.join(__dirname, '../../docs/quillar-run.keys'), 'utf8');
  for (const line of text.split('\n')) {
    const m = /^\s*(\d+)\s+(space|left|right|up|down)\s+(tap|down|up)\s*$/.exec(line.replace(/#.*/, ''));
    if (!m) continue;
    const frame = Number(m[1]), key = CODES[m[2]];
    if (m[3] === 'tap') events.push([frame, key, true], [frame + 1, key, false]);
    else events.push([frame, key, m[3] === 'down']);
  }
  if (!events.length) throw new Error('docs/quillar-run.keys holds no keys');
  return events;
})();

// Measured from this frame on, a little after play begins.
const FROM = 600;
// The most seconds of play the run gives from FROM.
const MOST_SECONDS = 60;

async function open(page, url) {
  await page.goto(url + '#seed=1');
  await page.waitForFunction(() => window.quillar && window.quillar.host.loop);
  await page.evaluate((events) => {
    const host = window.quillar.host;
    host.input.ignorePlayer(true);
    let next = 0;
    // Each event fed as the frame before its own goes on: in the pump ahead
    // of its frame.
    host.loop.onFrame((frames) => {
      while (next < events.length && events[next][0] <= frames + 1) {
        host.input.feed(events[next][1], events[next][2]);
        ++next;
      }
    });
  }, EVENTS);
  // A key the game does not read: the user's activation the sound needs.
  await page.keyboard.press('Shift');
  await page.waitForFunction((f) => window.quillar.host.frames >= f, { timeout: 60000 }, FROM);
}

module.exports = { EVENTS, FROM, MOST_SECONDS, open };
