// The browser host's pure parts, in node: the resampler's alias rejection
// and streaming, and the frame pacer on displays of every rate.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');

const WEB = path.resolve(__dirname, '../../platform/web');
// The page's own scripts, as the bundle includes them.
function load(file, name) {
  return new Function(fs.readFileSync(path.join(WEB, file), 'utf8') + '\nreturn ' + name + ';')();
}
const makeResampler = load('resampler.js', 'makeResampler');
const makeFramePacer = load('pacer.js', 'makeFramePacer');

const IN_RATE = 192000;

function sine(frequency, frames) {
  const out = new Float32Array(frames * 2);
  for (let i = 0; i < frames; ++i) {
    const v = 0.9 * Math.sin(2 * Math.PI * frequency * i / IN_RATE);
    out[2 * i] = v;
    out[2 * i + 1] = -v;
  }
  return out;
}

// What is left of the left channel once the best sinusoid at frequency is
// taken out (nothing is taken out at or past the output's Nyquist
// frequency), in dB against the input's level; and that sinusoid's gain.
function residual(out, frequency, rate) {
  const frames = out.length / 2;
  const a = Math.floor(frames * 0.2);
  const b = Math.floor(frames * 0.9);
  let ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (let k = a; k < b; ++k) {
    const p = 2 * Math.PI * frequency * k / rate;
    const s = Math.sin(p), c = Math.cos(p), y = out[2 * k];
    ss += s * s; sc += s * c; cc += c * c; ys += y * s; yc += y * c;
  }
  let A = 0, B = 0;
  if (frequency < rate / 2) {
    const det = ss * cc - sc * sc;
    A = (ys * cc - yc * sc) / det;
    B = (yc * ss - ys * sc) / det;
  }
  let e = 0;
  for (let k = a; k < b; ++k) {
    const p = 2 * Math.PI * frequency * k / rate;
    const y = out[2 * k] - A * Math.sin(p) - B * Math.cos(p);
    e += y * y;
  }
  return { db: 10 * Math.log10(e / (b - a) / (0.9 * 0.9 / 2)), gain: Math.hypot(A, B) / 0.9 };
}

describe('resampler', () => {
  for (const rate of [48000, 44100, 96000]) {
    test(`192 kHz to ${rate} Hz: alias products below -60 dB across a sweep to 96 kHz`, () => {
      let worst = { db: -Infinity };
      for (let f = 250; f < IN_RATE / 2; f += 1000) {
        const r = residual(makeResampler(IN_RATE, rate).process(sine(f, 24000)), f, rate);
        if (r.db > worst.db) worst = { db: r.db, f };
        // The pass band comes through at full level.
        if (f <= 0.42 * rate) assert.ok(Math.abs(r.gain - 1) < 0.01, `${f} Hz: gain ${r.gain}`);
      }
      assert.ok(worst.db < -60, `${worst.db.toFixed(1)} dB at ${worst.f} Hz`);
    });
  }

  // Every rate an AudioContext may report, at the edges: the lowest, the
  // rates around the synthesizer's where the filter's edges cross, and the
  // highest. Going up, what must stay out are the images above 96 kHz.
  const edges = [
    { rate: 8000, step: 200 },
    { rate: 11025, step: 250 },
    { rate: 191999, step: 4000 },
    { rate: 192001, step: 4000 },
    { rate: 228570, step: 4000 },
    { rate: 228571, step: 4000 },
    { rate: 229000, step: 4000 },
    { rate: 256000, step: 4000 },
    { rate: 384000, step: 6000 },
    { rate: 768000, step: 8000 },
  ];
  for (const { rate, step } of edges) {
    test(`192 kHz to ${rate} Hz: pass band at full level, aliases and images below -60 dB`, () => {
      const lower = Math.min(rate, IN_RATE);
      let worst = { db: -Infinity };
      let frames = 0;
      for (let f = step / 2; f < lower / 2; f += step) {
        const r = makeResampler(IN_RATE, rate);
        assert.ok(Number.isInteger(r.taps) && r.taps > 0 && r.taps < 4096, `${r.taps} taps`);
        const out = r.process(sine(f, 12000));
        frames = out.length / 2;
        const fit = residual(out, f, rate);
        if (fit.db > worst.db) worst = { db: fit.db, f };
        if (f <= 0.42 * lower) assert.ok(Math.abs(fit.gain - 1) < 0.01, `${f} Hz: gain ${fit.gain}`);
      }
      assert.ok(worst.db < -60, `${worst.db.toFixed(1)} dB at ${worst.f} Hz`);
      // 12000 frames in: the ratio's worth out, less the kernel's reach.
      const expected = 12000 * rate / IN_RATE;
      assert.ok(frames <= expected + 1 && frames >= expected - makeResampler(IN_RATE, rate).taps * rate / IN_RATE - 1,
          `${frames} frames out of ${expected}`);
    });
  }

  test('the output does not depend on how the input is cut', () => {
    const input = sine(3000, 9000);
    for (let i = 0; i < input.length; i += 7) input[i] += 0.05 * Math.sin(i * 1.3);
    const whole = makeResampler(IN_RATE, 44100).process(input);
    const r = makeResampler(IN_RATE, 44100);
    const parts = [];
    const sizes = [1, 2, 127, 128, 1000, 3, 4096];
    for (let at = 0, i = 0; at < input.length; ++i) {
      const next = Math.min(input.length, at + 2 * sizes[i % sizes.length]);
      parts.push(r.process(input.subarray(at, next)));
      at = next;
    }
    let cut = [];
    for (const p of parts) cut = cut.concat(Array.from(p));
    assert.equal(cut.length, whole.length);
    for (let i = 0; i < whole.length; ++i) assert.equal(cut[i], whole[i], 'sample ' + i);
  });

  test('every input frame comes out once: lengths follow the ratio', () => {
    const r = makeResampler(IN_RATE, 48000);
    let frames = 0;
    for (let i = 0; i < 100; ++i) frames += r.process(new Float32Array(2 * 1923)).length / 2;
    // 192300 frames in: 48075 out, less the kernel's half width held back.
    assert.ok(frames <= 48075 && frames >= 48075 - r.taps, String(frames));
  });
});

describe('frame pacer', () => {
  // Simulates seconds of a display at hz whose ticks jitter by up to
  // jitter ms, with an optional stall; counts the frames run per tick.
  function run({ hz, seconds, jitter = 0, stallAt = -1, stallMs = 0, speed = 0 }) {
    const pacer = makeFramePacer(1000 / 60);
    if (speed) pacer.setSpeed(speed);
    let seed = 12345;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const perTick = [];
    let frames = 0;
    // The first frame runs at 0, before any tick.
    pacer.start(0);
    pacer.ran();
    frames = 1;
    const ticks = Math.round(seconds * hz);
    let stall = 0;
    for (let i = 1; i <= ticks; ++i) {
      if (i === stallAt) stall = stallMs;
      const t = i * 1000 / hz + stall + (i < ticks ? (random() - 0.5) * jitter : 0);
      pacer.tick(t);
      let n = 0;
      while (pacer.due()) {
        pacer.ran();
        ++n;
      }
      perTick.push(n);
      frames += n;
    }
    return { frames, perTick };
  }

  const displays = [
    { name: '60 Hz', hz: 60, jitter: 2, most: 2 },
    { name: '59.94 Hz', hz: 59.94, jitter: 1, most: 2 },
    { name: '75 Hz', hz: 75, jitter: 1, most: 1 },
    { name: '120 Hz', hz: 120, jitter: 1, most: 1 },
    { name: '144 Hz', hz: 144, jitter: 1, most: 1 },
    { name: '240 Hz', hz: 240, jitter: 0.5, most: 1 },
    { name: '30 Hz', hz: 30, jitter: 2, most: 2 },
  ];
  for (const d of displays) {
    test(`${d.name}: 60 frames a second of elapsed time`, () => {
      const { frames, perTick } = run({ hz: d.hz, seconds: 10, jitter: d.jitter });
      assert.ok(Math.abs(frames - 600) <= 2, `${frames} frames in 10 s`);
      assert.ok(Math.max(...perTick) <= d.most, `up to ${Math.max(...perTick)} frames in a tick`);
    });
  }

  // A replay played faster or slower runs that many frames a 1/60 s;
  // a speed that is no number or not above 0 is real time.
  const speeds = [
    { speed: 0.5, frames: 300 }, { speed: 2, frames: 1200 }, { speed: 4, frames: 2400 },
    { speed: -1, frames: 600 }, { speed: NaN, frames: 600 },
  ];
  for (const c of speeds) {
    test(`at speed ${c.speed}: ${c.frames} frames in 10 s of a 60 Hz display`, () => {
      const { frames } = run({ hz: 60, seconds: 10, jitter: 1, speed: c.speed });
      assert.ok(Math.abs(frames - c.frames) <= 2, `${frames} frames`);
    });
  }

  test('a steady 60 Hz display runs exactly one frame a tick', () => {
    const { perTick } = run({ hz: 60, seconds: 5 });
    assert.deepEqual([...new Set(perTick)], [1]);
  });

  test('after a stall at most one frame of catching up', () => {
    const { frames, perTick } = run({ hz: 60, seconds: 4, stallAt: 120, stallMs: 1000 });
    assert.equal(perTick[119], 2, 'the tick after the stall');
    assert.ok(perTick.every((n) => n <= 2));
    // The second lost to the stall stays lost, but for that one frame.
    assert.ok(Math.abs(frames - (240 + 1 + 1)) <= 1, String(frames));
  });
});
