// Clips of runs in the page: a WebM video with sound made from the exact
// frames the game showed, never from a capture of the canvas.
//
// While the game plays, every picture handed to the page is kept as the
// screen's colours by index into one palette (the screen has few colours),
// only the rows the host says changed, with the scanline tables whenever
// they change; and every block of sound the program plays (192 kHz stereo),
// with the frame it came in. At most the last MOST_SECONDS are kept: the
// oldest frame's rows are folded into a base screen as it goes.
//
// "save clip" (the run) and "last 15 s", shown beside the picture once a
// run has ended, encode those frames after the fact, so no game frame waits
// for them: the screen enlarged at CLIP_SCALE with the scanlines as the
// window image has them (scanline rows k * scale, k = 1 .. h - 1: column 0
// through the edge table, the rest through the full one), VP9 (else VP8)
// by WebCodecs' VideoEncoder at 60 frames a second, the sound resampled to
// 48 kHz (resampler.js) and encoded as Opus, each frame's sound placed at
// its frame's time, muxed into WebM by webm-muxer (loaded only then). The
// clip is downloaded, or handed to the share sheet on a touch device that
// takes files. Without WebCodecs the clip is an animated GIF (gifClip).
// The clip runs from the first frame kept, or 15 s before its
// end, to one second past the frame the run ended in (or to the frame
// shown, when that second has not yet gone by).
//
// Module['runs'].clip(lastSeconds) makes one (a promise of
// { bytes, type, name, frames, firstFrame, seconds, encodeMs });
// runs.lastClip is the last made.
var pageClip = (function () {
  var MOST_SECONDS = 120;
  var FPS = 60;
  var IN_RATE = 192000;
  var OUT_RATE = 48000;
  var CLIP_SCALE = 2;
  var LAST_SECONDS = 15;
  var runs = Module['runs'];

  // The screens kept: base holds the screen at frames[0]; every later entry
  // holds its changed rows (from, rows) and its tables when they changed.
  var palette = new Uint32Array(256), colours = 0, index = new Map();
  var base = null, baseTables = null, width = 0, height = 0;
  // The first screen of a size as it came (its words, stride apart), put
  // into base by index only at the next picture or clip: the first frame
  // reaches the canvas without waiting for it.
  var pending = null, pendingStride = 0;
  var frames = [];
  var sounds = [];  // { frame, samples (Int16Array, interleaved stereo) }
  var overflow = false;

  function colourIndex(v) {
    var i = index.get(v);
    if (i !== undefined) return i;
    if (colours === 256) { overflow = true; return 0; }
    palette[colours] = v;
    index.set(v, colours);
    return colours++;
  }

  function rowsOf(words, stride, from, to) {
    var out = new Uint8Array((to - from) * width);
    var seen = -1, seenIndex = 0;  // runs of one colour skip the lookup
    for (var y = from, i = 0; y < to; ++y) {
      for (var x = 0, row = y * stride; x < width; ++x, ++i) {
        var v = words[row + x] & 0xFFFFFF;
        if (v !== seen) { seen = v; seenIndex = colourIndex(v); }
        out[i] = seenIndex;
      }
    }
    return out;
  }

  function fold(screen, entry) {
    if (entry.rows) screen.set(entry.rows, entry.from * width);
  }

  function settle() {
    if (!pending) return;
    base = rowsOf(pending, pendingStride, 0, height);
    pending = null;
  }

  function keepPicture(ptr, w, h, stride, full, edge, tablesChanged, changedFirst, changedCount) {
    settle();
    if (overflow) return;
    var words = new Uint32Array(HEAPU8.buffer, ptr, stride * (h - 1) + w);
    var frame = webHost.frames;
    var tables;
    if (!base || w !== width || h !== height) {
      width = w;
      height = h;
      frames = [];
      sounds = sounds.filter(function (s) { return s.frame >= frame; });
      base = null;
      pending = words.slice();
      pendingStride = stride;
      baseTables = full ? { full: HEAPU8.slice(full, full + 256), edge: HEAPU8.slice(edge, edge + 256) } : null;
      frames.push({ frame: frame, from: 0, rows: null, tables: undefined });
      return;
    }
    if (tablesChanged)
      tables = full ? { full: HEAPU8.slice(full, full + 256), edge: HEAPU8.slice(edge, edge + 256) } : null;
    var from = Math.max(0, changedFirst | 0), to = Math.min(h, from + Math.max(0, changedCount | 0));
    frames.push({ frame: frame, from: from, rows: to > from ? rowsOf(words, stride, from, to) : null,
                  tables: tables });
    // The oldest frames past the bound fold into the base.
    var drop = 0;
    while (frames.length - drop > 1 && frame - frames[drop + 1].frame >= MOST_SECONDS * FPS) {
      ++drop;
      fold(base, frames[drop]);
      if (frames[drop].tables !== undefined) baseTables = frames[drop].tables;
    }
    if (drop) {
      frames.splice(0, drop);
      frames[0] = { frame: frames[0].frame, from: 0, rows: null, tables: undefined };
      var first = frames[0].frame, cut = 0;
      while (cut < sounds.length && sounds[cut].frame < first) ++cut;
      if (cut) sounds.splice(0, cut);
    }
  }

  function keepSound(ptr, count) {
    if (!base && !pending) return;
    sounds.push({ frame: webHost.frames, samples: HEAP16.slice(ptr >> 1, (ptr >> 1) + count * 2) });
  }

  // The host's calls, kept before they go on to the page.
  var present = webHost.presentPicture, feed = webHost.audioFeed;
  webHost.presentPicture = function (ptr, w, h, stride, scale, full, edge, changed, changedFirst, changedCount) {
    keepPicture(ptr, w, h, stride, full, edge, changed, changedFirst, changedCount);
    return present.apply(null, arguments);
  };
  webHost.audioFeed = function (ptr, count) {
    keepSound(ptr, count);
    return feed(ptr, count);
  };

  // The window image of a screen of indices at scale s, as RGBX bytes.
  function compose(screen, tables, s, out) {
    var W = width * s, words = new Uint32Array(out.buffer);
    for (var Y = 0, i = 0; Y < height * s; ++Y) {
      var sy = Y / s | 0, lined = tables && s > 1 && sy > 0 && Y % s === 0, row = sy * width;
      for (var X = 0; X < W; ++X, ++i) {
        var v = palette[screen[row + (X / s | 0)]];
        var r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
        if (lined) {
          var t = X === 0 ? tables.edge : tables.full;
          r = t[r]; g = t[g]; b = t[b];
        }
        words[i] = 0xFF000000 | b << 16 | g << 8 | r;
      }
    }
  }

  var muxerLoad = null;
  function loadMuxer() {
    if (!muxerLoad) {
      muxerLoad = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = 'webm-muxer.js';
        script.onload = function () { resolve(window['WebMMuxer']); };
        script.onerror = function () { muxerLoad = null; reject(new Error('the muxer did not load')); };
        document.head.appendChild(script);
      });
    }
    return muxerLoad;
  }

  function videoConfig(w, h) {
    var tries = [['vp09.00.10.08', 'V_VP9'], ['vp8', 'V_VP8']];
    function next(i) {
      if (i === tries.length) return Promise.reject(new Error('this browser encodes neither VP9 nor VP8'));
      var config = { codec: tries[i][0], width: w, height: h, bitrate: 2500000, framerate: FPS,
                     latencyMode: 'quality' };
      return VideoEncoder.isConfigSupported(config).then(function (r) {
        return r.supported ? { config: config, mux: tries[i][1] } : next(i + 1);
      }, function () { return next(i + 1); });
    }
    return next(0);
  }

  // The clip's sound: each frame's blocks from that frame's time on (after
  // any sound of the frames before), as 48 kHz interleaved floats.
  function clipSound(first, count) {
    var PER_FRAME = IN_RATE / FPS;
    var raw = new Float32Array(count * PER_FRAME * 2), at = 0;
    for (var i = 0; i < sounds.length; ++i) {
      var s = sounds[i];
      if (s.frame < first || s.frame >= first + count) continue;
      at = Math.max(at, (s.frame - first) * PER_FRAME * 2);
      for (var j = 0; j < s.samples.length && at < raw.length; ++j) raw[at++] = s.samples[j] / 32768;
    }
    var resampler = makeResampler(IN_RATE, OUT_RATE);
    var wanted = count * (OUT_RATE / FPS) * 2;
    var parts = [resampler.process(raw), resampler.process(new Float32Array(IN_RATE / 10 * 2))];
    var out = new Float32Array(wanted), n = 0;
    for (var k = 0; k < parts.length && n < wanted; ++k) {
      var take = Math.min(parts[k].length, wanted - n);
      out.set(parts[k].subarray(0, take), n);
      n += take;
    }
    return out;
  }

  function waitQueue(encoder) {
    if (encoder.encodeQueueSize <= 4) return Promise.resolve();
    return new Promise(function (resolve) {
      encoder.addEventListener('dequeue', function () { resolve(waitQueue(encoder)); }, { once: true });
    });
  }

  // The frames first .. last of the clip asked for, and a copy of the
  // screens kept (the game plays on while the clip encodes): advance(f)
  // brings screen and tables to frame f (the last picture at or before it).
  function span(lastSeconds) {
    var end = Module['_web_run_end'] ? Module['_web_run_end']() : 0;
    var shown = frames[frames.length - 1].frame;
    var c = { last: end ? Math.min(shown, end + FPS) : shown, first: frames[0].frame };
    if (lastSeconds) c.first = Math.max(c.first, c.last - lastSeconds * FPS + 1);
    c.count = c.last - c.first + 1;
    var kept = frames.slice(), k = 0;
    c.screen = base.slice();
    c.tables = baseTables;
    c.advance = function (to) {
      while (k + 1 < kept.length && kept[k + 1].frame <= to) {
        ++k;
        fold(c.screen, kept[k]);
        if (kept[k].tables !== undefined) c.tables = kept[k].tables;
      }
    };
    return c;
  }

  // Where the browser has no WebCodecs: an animated GIF (gifenc, loaded
  // only then), a frame every 2/100 s (the shortest delay players keep),
  // each the window image due at its time, exactly: the palette is the
  // screen's colours, then as the scanline rows show them (the full
  // table's, the edge's); no sound.
  var GIF_DELAY_MS = 20;
  function gifClip(lastSeconds) {
    var started = performance.now();
    var c = span(lastSeconds), s = CLIP_SCALE, W = width * s, H = height * s;
    if (3 * colours > 256) return Promise.reject(new Error('the screen had more colours than a GIF holds'));
    return import('./gifenc.esm.js').then(function (gifenc) {
      var gif = gifenc.GIFEncoder();
      var indices = new Uint8Array(W * H);
      var n = Math.ceil(c.count * 1000 / (FPS * GIF_DELAY_MS));
      var shownTables, paletteOf;
      for (var j = 0; j < n; ++j) {
        c.advance(c.first + Math.floor(j * GIF_DELAY_MS * FPS / 1000));
        if (shownTables !== c.tables || !paletteOf) {
          shownTables = c.tables;
          paletteOf = [];
          for (var t = 0; t < 3; ++t)
            for (var i = 0; i < colours; ++i) {
              var v = palette[i], table = t === 1 && c.tables ? c.tables.full : t === 2 && c.tables ? c.tables.edge : null;
              var r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
              paletteOf.push(table ? [table[r], table[g], table[b]] : [r, g, b]);
            }
        }
        for (var Y = 0, at = 0; Y < H; ++Y) {
          var sy = Y / s | 0, row = sy * width;
          var lined = c.tables && s > 1 && sy > 0 && Y % s === 0;
          for (var X = 0; X < W; ++X, ++at) {
            var index = c.screen[row + (X / s | 0)];
            indices[at] = lined ? index + (X === 0 ? 2 : 1) * colours : index;
          }
        }
        gif.writeFrame(indices, W, H, { palette: paletteOf, delay: GIF_DELAY_MS });
      }
      gif.finish();
      runs.lastClip = {
        bytes: gif.bytes(), type: 'image/gif', name: 'quillar-run-' + c.first + '-' + c.last + '.gif',
        frames: n, firstFrame: c.first, seconds: c.count / FPS, encodeMs: performance.now() - started,
      };
      return runs.lastClip;
    });
  }

  function clip(lastSeconds) {
    settle();
    if (overflow) return Promise.reject(new Error('the screen had more colours than a clip keeps'));
    if (!base) return Promise.reject(new Error('nothing has been shown yet'));
    if (typeof VideoEncoder === 'undefined' || typeof AudioEncoder === 'undefined') return gifClip(lastSeconds);
    var started = performance.now();
    var c = span(lastSeconds), first = c.first, last = c.last, count = c.count;
    var s = CLIP_SCALE, W = width * s, H = height * s;
    var sound = clipSound(first, count);
    return Promise.all([loadMuxer(), videoConfig(W, H)]).then(function (got) {
      var mux = got[0], video = got[1];
      var target = new mux.ArrayBufferTarget();
      var muxer = new mux.Muxer({
        target: target,
        video: { codec: video.mux, width: W, height: H, frameRate: FPS },
        audio: { codec: 'A_OPUS', sampleRate: OUT_RATE, numberOfChannels: 2 },
      });
      var failed = null;
      function fail(e) { failed = failed || e; }
      var videoEncoder = new VideoEncoder({
        output: function (chunk, meta) { muxer.addVideoChunk(chunk, meta); }, error: fail });
      videoEncoder.configure(video.config);
      var audioEncoder = new AudioEncoder({
        output: function (chunk, meta) { muxer.addAudioChunk(chunk, meta); }, error: fail });
      audioEncoder.configure({ codec: 'opus', sampleRate: OUT_RATE, numberOfChannels: 2, bitrate: 96000 });
      var pixels = new Uint8Array(W * H * 4);
      var f = first;
      function step() {
        if (failed) return Promise.reject(failed);
        var stop = Math.min(last + 1, f + 30);
        for (; f < stop; ++f) {
          c.advance(f);
          compose(c.screen, c.tables, s, pixels);
          var i = f - first;
          var frame = new VideoFrame(pixels, {
            format: 'RGBX', codedWidth: W, codedHeight: H,
            timestamp: Math.round(i * 1e6 / FPS), duration: Math.round(1e6 / FPS) });
          videoEncoder.encode(frame, { keyFrame: i % (2 * FPS) === 0 });
          frame.close();
        }
        if (f > last) return Promise.resolve();
        return waitQueue(videoEncoder).then(step);
      }
      var CHUNK = OUT_RATE / 10;
      for (var at = 0; at < sound.length / 2; at += CHUNK) {
        var n = Math.min(CHUNK, sound.length / 2 - at);
        var data = new AudioData({ format: 'f32', sampleRate: OUT_RATE, numberOfFrames: n, numberOfChannels: 2,
                                   timestamp: Math.round(at * 1e6 / OUT_RATE),
                                   data: sound.subarray(at * 2, (at + n) * 2) });
        audioEncoder.encode(data);
        data.close();
      }
      return step().then(function () {
        return Promise.all([videoEncoder.flush(), audioEncoder.flush()]);
      }).then(function () {
        if (failed) throw failed;
        videoEncoder.close();
        audioEncoder.close();
        muxer.finalize();
        var bytes = new Uint8Array(target.buffer);
        runs.lastClip = {
          bytes: bytes, type: 'video/webm', name: 'quillar-run-' + first + '-' + last + '.webm',
          frames: count, firstFrame: first, seconds: count / FPS, encodeMs: performance.now() - started,
        };
        return runs.lastClip;
      });
    });
  }

  function element(id) { return document.getElementById(id); }
  function say(text) { var e = element('runs-status'); if (e) e.textContent = text; }

  // To the share sheet on a touch device that takes files, else a download.
  function hand(made) {
    var blob = new Blob([made.bytes], { type: made.type });
    var file = typeof File !== 'undefined' ? new File([blob], made.name, { type: made.type }) : null;
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (coarse && file && navigator.canShare && navigator.canShare({ files: [file] }))
      return navigator.share({ files: [file], title: 'QUILLAR' }).then(function () { say('clip shared'); },
        function () { say(''); });
    var url = URL.createObjectURL(blob);
    var a = document.createElement('a');
    a.href = url;
    a.download = made.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    say('clip saved: ' + made.name + ' (' + Math.round(made.bytes.length / 1024) + ' KB)');
  }

  var busy = false;
  function save(lastSeconds) {
    if (busy) return Promise.resolve();
    busy = true;
    say('making the clip...');
    return clip(lastSeconds).then(hand, function (e) { say('No clip: ' + e.message); })
      .then(function () { busy = false; }, function () { busy = false; });
  }

  runs.clip = clip;
  runs.saveClip = save;

  function listen() {
    var ended = 0;
    [['runs-clip', 0], ['runs-clip-last', LAST_SECONDS]].forEach(function (c) {
      var e = element(c[0]);
      if (e) e.addEventListener('click', function () { save(c[1]); });
    });
    webHost.loop.onFrame(function () {
      var now = Module['_web_runs_ended'] ? Module['_web_runs_ended']() : 0;
      if (now === ended) return;
      ended = now;
      ['runs-clip', 'runs-clip-last'].forEach(function (id) { var e = element(id); if (e) e.hidden = now === 0; });
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen);
  else listen();
  return runs;
})();
