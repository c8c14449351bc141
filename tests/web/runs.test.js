// Runs in the page: a run played there is the run the native recorder
// replays, frame for frame; its link opens the page as a replay of it,
// labelled, deaf to the player's keys, with its controls, frame for frame
// the same; the share control hands the link over; a damaged link is told
// in one line and the game plays on.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness.js');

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

// The page's window image with the frame it shows, and the recorder's
// window image of the same frame of the same run on the same desktop.
async function sameAsRecorder(page, link, dir) {
  const shot = await h.snapshot(page);
  const desktop = await page.evaluate(() => window.quillar.host.displaySize.join('x'));
  execFileSync(process.env.QUILLAR_RECORD, ['--run', link, '--frames', String(shot.frame), '--shots',
    String(shot.frame), '--window', '--desktop', desktop, '--out', dir]);
  const png = path.join(dir, `frame-${String(shot.frame).padStart(6, '0')}.png`);
  const rgb = execFileSync('convert', [png, 'rgb:-'], { maxBuffer: 64 << 20 });
  assert.equal(rgb.length, shot.pixels.length * 3);
  for (let i = 0; i < shot.pixels.length; ++i) {
    const native = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    if (native !== shot.pixels[i])
      assert.fail(`frame ${shot.frame}, window (${i % shot.width}, ${Math.floor(i / shot.width)}): ` +
          `web ${h.hex(shot.pixels[i])}, native ${h.hex(native)}`);
  }
  return shot.frame;
}

// Keeps every block of sound the program hands the page's output (192 kHz
// stereo 16-bit, before any resampling), for soundOf.
async function keepSound(page) {
  await page.evaluate(() => {
    const q = window.quillar, host = q.host, feed = host.audioFeed;
    window.keptSound = [];
    host.audioFeed = (ptr, count) => {
      const memory = q.HEAP16 || new Int16Array((q.HEAPU8 || q.wasmMemory || q.wasmExports.memory).buffer);
      window.keptSound.push(memory.slice(ptr >> 1, (ptr >> 1) + count * 2));
      return feed(ptr, count);
    };
  });
}

// The blocks kept, each a Buffer of its samples.
async function soundOf(page) {
  const blocks = await page.evaluate(() => window.keptSound.map((b) => {
    const bytes = new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }));
  return blocks.map((b) => Buffer.from(b, 'base64'));
}

// The luma plane of a frame of a video decoded, as it is stored.
function videoLuma(file, n, pixels) {
  const yuv = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-map', '0:v', '-vf', `select=eq(n\\,${n})`,
    '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'yuv420p', '-'], { maxBuffer: 64 << 20 });
  return yuv.subarray(0, pixels);
}

// The "last 15 s" control's clip of the run that ended: a WebM with one
// video stream of the clip's frames at 60 a second and one Opus stream as
// long; its first, middle and last frames are the recorder's window images
// of those frames of the run (at the clip's scale, 2: a desktop of 420 x
// 720), within the encoder's loss.
// It also logs the clip's size and encoding time (the README's figures).
async function clipIsTheRun(page, link, dir) {
  assert.equal(await visible(page, 'runs-clip'), true);
  assert.equal(await visible(page, 'runs-clip-last'), true);
  // One second past the run's end shown, the clip goes to there.
  await page.waitForFunction(() => window.quillar.host.frames > window.quillar._web_run_end() + 60);
  await page.evaluate(() => { window.quillar.runs.lastClip = null; });
  await page.click('#runs-clip-last');
  await page.waitForFunction(() => window.quillar.runs.lastClip || /No clip/.test(
    document.getElementById('runs-status').textContent), { timeout: 90000 });
  const status = await page.$eval('#runs-status', (e) => e.textContent);
  assert.match(status, /^clip saved: quillar-run-\d+-\d+\.webm \(\d+ KB\)$/);
  const clip = await page.evaluate(() => {
    const c = window.quillar.runs.lastClip;
    let text = '';
    for (let i = 0; i < c.bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, c.bytes.subarray(i, i + 0x8000));
    return { bytes: btoa(text), frames: c.frames, firstFrame: c.firstFrame, end: window.quillar._web_run_end(),
             encodeMs: c.encodeMs };
  });
  // The run's last 15 s up to one second past its end.
  assert.equal(clip.firstFrame + clip.frames - 1, clip.end + 60);
  // The page keeps every frame from the first it showed (frame 1).
  assert.equal(clip.frames, Math.min(15 * 60, clip.end + 60));
  console.log(`# clip: ${clip.frames / 60} s, ${Math.round(clip.bytes.length * 3 / 4 / 1024)} KB, ` +
    `encoded in ${Math.round(clip.encodeMs)} ms`);
  const file = path.join(dir, 'clip.webm');
  fs.writeFileSync(file, Buffer.from(clip.bytes, 'base64'));
  const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams',
    '-show_format', '-of', 'json', file]));
  const video = probe.streams.filter((s) => s.codec_type === 'video');
  const audio = probe.streams.filter((s) => s.codec_type === 'audio');
  assert.equal(video.length, 1);
  assert.equal(audio.length, 1);
  assert.match(video[0].codec_name, /^vp[89]$/);
  assert.equal(audio[0].codec_name, 'opus');
  assert.equal([video[0].width, video[0].height].join('x'), '384x640');
  assert.equal(Number(video[0].nb_read_frames), clip.frames);
  const seconds = clip.frames / 60;
  assert.ok(Math.abs(Number(probe.format.duration) - seconds) <= 1 / 60,
    `the clip lasts ${probe.format.duration} s, not ${seconds}`);
  // Its sound, decoded: the clip's length to within a frame.
  const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-map', '0:a', '-f', 's16le', '-ac', '2',
    '-ar', '48000', '-'], { maxBuffer: 64 << 20 });
  assert.ok(Math.abs(pcm.length / 4 - seconds * 48000) <= 800,
    `${pcm.length / 4} samples of sound for ${seconds} s`);
  let loud = 0;
  for (let i = 0; i < pcm.length; i += 2) loud = Math.max(loud, Math.abs(pcm.readInt16LE(i)));
  assert.ok(loud > 1000, 'the clip is silent');
  for (const n of [0, Math.floor(clip.frames / 2), clip.frames - 1]) {
    const frame = clip.firstFrame + n;
    execFileSync(process.env.QUILLAR_RECORD, ['--run', link, '--frames', String(frame), '--shots',
      String(frame), '--window', '--desktop', '420x720', '--out', dir]);
    const png = path.join(dir, `frame-${String(frame).padStart(6, '0')}.png`);
    const native = execFileSync('convert', [png, 'rgb:-'], { maxBuffer: 64 << 20 });
    // The clip is 4:2:0 (the colours at half the resolution, so across a
    // scanline they blend): its luma is compared, full range BT.709 as
    // the clip is tagged.
    const luma = videoLuma(file, n, native.length / 3);
    let sum = 0, far = 0;
    for (let i = 0; i < luma.length; ++i) {
      const y = 0.2126 * native[3 * i] + 0.7152 * native[3 * i + 1] + 0.0722 * native[3 * i + 2];
      const d = Math.abs(y - luma[i]);
      sum += d;
      if (d > 24) ++far;
    }
    const mean = sum / luma.length;
    // (The frame before or after differs in some 850 pixels.)
    assert.ok(mean < 1 && far < luma.length / 2000,
      `clip frame ${n} is not the recorder's frame ${frame}: mean difference ${mean}, ${far} pixels far off`);
  }
}

// Where the browser has no WebCodecs, "save clip" makes the run into an
// animated GIF, a frame every 2/100 s: its first, middle and last frames
// are the recorder's window images due at their times, exactly.
async function gifIsTheRun(page, link, dir) {
  await page.evaluate(() => {
    window.quillar.runs.lastClip = null;
    delete window.VideoEncoder;
    delete window.AudioEncoder;
  });
  await page.click('#runs-clip');
  await page.waitForFunction(() => window.quillar.runs.lastClip || /No clip/.test(
    document.getElementById('runs-status').textContent), { timeout: 90000 });
  assert.match(await page.$eval('#runs-status', (e) => e.textContent), /^clip saved: quillar-run-\d+-\d+\.gif /);
  const clip = await page.evaluate(() => {
    const c = window.quillar.runs.lastClip;
    let text = '';
    for (let i = 0; i < c.bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, c.bytes.subarray(i, i + 0x8000));
    return { bytes: btoa(text), frames: c.frames, firstFrame: c.firstFrame, seconds: c.seconds, encodeMs: c.encodeMs };
  });
  console.log(`# gif: ${clip.seconds} s, ${Math.round(clip.bytes.length * 3 / 4 / 1024)} KB, ` +
    `encoded in ${Math.round(clip.encodeMs)} ms`);
  assert.equal(clip.frames, Math.ceil(clip.seconds * 50));
  const file = path.join(dir, 'clip.gif');
  fs.writeFileSync(file, Buffer.from(clip.bytes, 'base64'));
  const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', file]));
  assert.equal(Number(probe.streams[0].nb_read_frames), clip.frames);
  for (const j of [0, Math.floor(clip.frames / 2), clip.frames - 1]) {
    const frame = clip.firstFrame + Math.floor(j * 6 / 5);
    execFileSync(process.env.QUILLAR_RECORD, ['--run', link, '--frames', String(frame), '--shots',
      String(frame), '--window', '--desktop', '420x720', '--out', dir]);
    const png = path.join(dir, `frame-${String(frame).padStart(6, '0')}.png`);
    const native = execFileSync('convert', [png, 'rgb:-'], { maxBuffer: 64 << 20 });
    const decoded = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${j})`,
      '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 64 << 20 });
    assert.ok(decoded.equals(native), `GIF frame ${j} is not the recorder's frame ${frame}`);
  }
}

const visible = (page, id) => page.$eval('#' + id, (e) => !e.hidden && e.getClientRects().length > 0);

describe('runs', () => {
  let link = '';
  let dir;
  before(() => { dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-runs-')); });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  test('a run played in the page is the run the recorder replays, and the share control hands over its link',
    { timeout: 120000 }, async () => {
      assert.ok(process.env.QUILLAR_RECORD, 'QUILLAR_RECORD must name the native quillar-record');
      const page = await h.openGame(chromium.browser, server.url, '?renderer=2d');
      await keepSound(page);
      assert.equal(await visible(page, 'runs-share'), false);
      // Space at the intro, Space at the title's menu, then the descent
      // left to itself ends in the house.
      await h.waitFrame(page, 250);
      await h.press(page, 'Space');
      await h.waitFrame(page, 600);
      await h.press(page, 'Space');
      await page.waitForFunction(() => window.quillar._web_runs_ended() > 0, { timeout: 90000 });
      // The control comes with the frame after.
      await page.waitForFunction(() => !document.getElementById('runs-share').hidden);
      assert.equal(await visible(page, 'runs-share'), true);
      link = await page.evaluate(() => window.quillar.runs.link());
      assert.match(link, /^http:\/\/[^#]+\?renderer=2d#run=[A-Za-z0-9_-]+$/);
      assert.ok(link.split('#')[1].length <= 1024, 'a link of ' + link.length + ' characters');
      const frame = await sameAsRecorder(page, link, dir);
      // The sound the page played is the recorder's WAV of the run: from
      // a second after its output starts (on the first key, Space at
      // frame 250: until then the page paces the sound itself, and the
      // hand-over to the output's clock moves where blocks fall), every
      // block is the WAV's, sample for sample, each after the one before
      // (the page drops the sound of a frame it was too late for, never
      // changes it).
      const blocks = await soundOf(page);
      execFileSync(process.env.QUILLAR_RECORD, ['--run', link, '--frames', String(frame),
        '--wav', path.join(dir, 'run.wav')]);
      const wav = fs.readFileSync(path.join(dir, 'run.wav'));
      const data = wav.indexOf('data', 12) + 8;
      assert.ok(data > 8, 'no data chunk in the WAV');
      const recorded = wav.subarray(data);
      const FRAME_BYTES = 4, SECOND = 192000 * FRAME_BYTES, SETTLED = (250 / 60 + 1) * SECOND;
      let heard = 0, at = -1, compared = 0;
      for (const block of blocks) {
        heard += block.length;
        // Only where the whole block was played by the recorder's last frame.
        if (heard <= SETTLED || block.length < 4096) continue;
        // The first match on a frame's boundary: a block of one repeated
        // value (a silence) also matches between a frame's samples.
        let found = recorded.indexOf(block, at < 0 ? 0 : at);
        while (found >= 0 && found % FRAME_BYTES !== 0) found = recorded.indexOf(block, found + 1);
        if (found < 0 && at + block.length > recorded.length) break;
        assert.ok(found >= 0 && found % FRAME_BYTES === 0,
          `the page's sound at ${(heard - block.length) / FRAME_BYTES} frames is not the recorder's`);
        if (at >= 0 && found !== at)
          assert.ok(found > at, `the page's sound went back to ${found / FRAME_BYTES} in the WAV`);
        at = found + block.length;
        compared += block.length;
      }
      assert.ok(compared >= 3 * SECOND, `only ${compared / SECOND} s of the page's sound compared`);
      // No share sheet here: the clipboard gets the link.
      await page.evaluate(() => {
        Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
        navigator.clipboard.writeText = (text) => { window.copied = text; return Promise.resolve(); };
      });
      await page.click('#runs-share');
      await page.waitForFunction(() => window.copied !== undefined);
      assert.equal(await page.evaluate(() => window.copied), link);
      assert.equal(await page.$eval('#runs-status', (e) => e.textContent), 'link copied');
      await clipIsTheRun(page, link, dir);
      await gifIsTheRun(page, link, dir);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

  test('its link replays it frame for frame, labelled, deaf to the keys, with pause and speeds',
    { timeout: 120000 }, async () => {
      assert.ok(link, 'the run of the test before');
      const page = await h.openGame(chromium.browser, link.replace(/#.*$/, ''), '#' + link.split('#')[1]);
      assert.equal(await page.evaluate(() => window.quillar.runs.state()), 'replay');
      await page.waitForFunction(() => !document.getElementById('runs-label').hidden);
      assert.equal(await visible(page, 'runs-label'), true);
      assert.equal(await page.$eval('#runs-label', (e) => e.textContent), 'Replay');
      for (const id of ['runs-pause', 'runs-x1', 'runs-x2', 'runs-x4', 'runs-restart', 'runs-field'])
        assert.equal(await visible(page, id), true, id);
      // Paused, no frame runs.
      await page.click('#runs-pause');
      const paused = await page.evaluate(() => window.quillar.host.frames);
      await new Promise((r) => setTimeout(r, 400));
      assert.ok(await page.evaluate(() => window.quillar.host.frames) <= paused + 1);
      await page.click('#runs-pause');
      // The player's keys do nothing while it plays, at four times the speed.
      await page.click('#runs-x4');
      for (let i = 0; i < 6; ++i) {
        await h.press(page, 'ArrowLeft');
        await h.press(page, 'Space');
      }
      await page.waitForFunction(() => window.quillar.runs.state() === 'replayed', { timeout: 60000 });
      await page.waitForFunction(() => /ended/.test(document.getElementById('runs-label').textContent));
      await sameAsRecorder(page, link, dir);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

  test('a damaged link is told in one line and the game plays', async () => {
    const page = await h.openGame(chromium.browser, server.url, '?renderer=2d#run=eNpjAAAAAQAB');
    await h.waitFrame(page, 40);
    assert.equal(await page.evaluate(() => window.quillar.runs.state()), 'play');
    const status = await page.$eval('#runs-status', (e) => e.textContent);
    assert.match(status, /^This link cannot be replayed: /);
    assert.ok(!status.includes('\n'));
    await page.close();
  });
});
