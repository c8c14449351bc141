// The page's side of the browser host (host.cpp calls it through
// host_library.js): the canvas, the key and focus events, the frame pacing
// and the sound output. Included in the module ahead of the program, after
// pacer.js and resampler.js.
//
// Module options the page may pass to the factory:
//   canvas      the <canvas> to draw in (default: the page's first canvas)
//   audioRate   the AudioContext's rate to ask for (default 192000, the
//               synthesizer's own; the output falls back to the browser's
//               default rate when refused, and resamples)
var webHost = (function () {
  var PERIOD_MS = 1000 / 60;
  // Keep this much sound queued ahead of the output (seconds): a little
  // over three frames, so one late frame does not run it dry.
  var AUDIO_LEAD = 0.06;
  // Never pull more than this at once (seconds), however long the page slept.
  var AUDIO_MOST = 0.25;

  var EVENT_KEY = 1, EVENT_FOCUS = 2;

  // KeyboardEvent.code to virtual-key code.
  var KEY_CODES = {
    Space: 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
    Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Tab: 0x09, Backspace: 0x08,
    ShiftLeft: 0xA0, ShiftRight: 0xA1, ControlLeft: 0xA2, ControlRight: 0xA3,
    AltLeft: 0xA4, AltRight: 0xA5,
  };
  for (var c = 0; c < 26; ++c) KEY_CODES['Key' + String.fromCharCode(65 + c)] = 65 + c;
  for (var d = 0; d < 10; ++d) KEY_CODES['Digit' + d] = 0x30 + d;
  // The game's own keys: the page must not scroll or move focus on them.
  var GAME_KEYS = { Space: 1, ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1 };

  var host = {
    canvas: null,
    context2d: null,
    image: null,        // ImageData over the module's memory, reused
    imagePtr: 0,
    frames: 0,          // frames begun
    presents: 0,
    firstPresentAt: 0,  // performance.now() of the first present
    busyMs: 0,          // time spent running the program, not waiting
    runningSince: 0,
    events: [],
    pacer: makeFramePacer(PERIOD_MS),
    audio: null,
  };

  // ---- Events ---------------------------------------------------------------

  function onKey(e) {
    var code = KEY_CODES[e.code];
    if (code === undefined) return;
    if (GAME_KEYS[e.code] && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
    var down = e.type === 'keydown';
    // Held keys stay down; presses are counted, so repeats are not.
    if (!e.repeat) host.events.push(EVENT_KEY, code, down ? 1 : 0);
    if (down) startAudio();
  }

  function onFocus(gained) {
    host.events.push(EVENT_FOCUS, gained ? 1 : 0, 0);
  }

  host.listen = function () {
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', function () { onFocus(false); });
    window.addEventListener('focus', function () { onFocus(true); });
    document.addEventListener('visibilitychange', function () {
      onFocus(document.visibilityState === 'visible' && document.hasFocus());
    });
    window.addEventListener('pointerdown', startAudio);
    window.addEventListener('resize', fitCanvas);
  };

  // Events go to the program in the order they came, all that wait at each
  // pump: a key reads as it physically is when the frame polls it, so a tap
  // that goes down and up between two polls is not seen, as on every host.
  host.nextEvent = function (codePtr, downPtr) {
    if (host.events.length === 0) return 0;
    var type = host.events.shift();
    HEAP32[codePtr >> 2] = host.events.shift();
    HEAP32[downPtr >> 2] = host.events.shift();
    return type;
  };

  // ---- The canvas -------------------------------------------------------------

  host.display = function () {
    var ratio = window.devicePixelRatio || 1;
    return [Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio)];
  };

  host.createWindow = function (title) {
    host.canvas = Module['canvas'] || document.querySelector('canvas');
    host.context2d = host.canvas.getContext('2d', { alpha: false });
    document.title = title;
    host.listen();
  };

  // One window pixel a device pixel; should the page shrink below that
  // later (the scale is chosen once, at the start), the canvas is shown
  // smaller, whole, with its proportions kept, beside whatever else the
  // page puts around it.
  function fitCanvas() {
    var canvas = host.canvas;
    if (!canvas || !canvas.width) return;
    var ratio = window.devicePixelRatio || 1;
    var width = canvas.width / ratio;
    var height = canvas.height / ratio;
    var others = 0;
    var siblings = canvas.parentNode ? canvas.parentNode.children : [];
    for (var i = 0; i < siblings.length; ++i) {
      if (siblings[i] === canvas) continue;
      var style = getComputedStyle(siblings[i]);
      others += siblings[i].offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    var fit = Math.min(1, window.innerWidth / width, (window.innerHeight - others) / height);
    if (!(fit > 0)) fit = 1;
    canvas.style.width = width * fit + 'px';
    canvas.style.height = height * fit + 'px';
  }

  host.place = function (width, height) {
    host.canvas.width = width;
    host.canvas.height = height;
    host.image = null;
    fitCanvas();
  };

  host.show = function (shown) {
    if (host.canvas) host.canvas.style.visibility = shown ? 'visible' : 'hidden';
  };

  host.present = function (ptr, width, height) {
    var image = host.image;
    if (!image || host.imagePtr !== ptr || image.width !== width || image.height !== height ||
        image.data.buffer !== HEAPU8.buffer) {
      image = host.image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4), width, height);
      host.imagePtr = ptr;
    }
    host.context2d.putImageData(image, 0, 0);
    ++host.presents;
    if (host.presents === 1) host.firstPresentAt = performance.now();
  };

  // ---- Pacing -----------------------------------------------------------------

  host.waitFrame = function (frameRan, wakeUp) {
    if (frameRan) host.pacer.ran();
    if (host.pacer.due()) {
      wakeUp();
      return;
    }
    host.busyMs += performance.now() - host.runningSince;
    function step(now) {
      host.pacer.tick(now);
      if (!host.pacer.due()) {
        requestAnimationFrame(step);
        return;
      }
      host.runningSince = performance.now();
      wakeUp();
    }
    requestAnimationFrame(step);
  };

  host.frameBegin = function () {
    if (host.frames === 0) {
      host.runningSince = performance.now();
      host.pacer.start(host.runningSince);
    }
    ++host.frames;
  };

  // ---- Sound ------------------------------------------------------------------

  // The worklet: plays the chunks it is sent in order, silence when it has
  // none, and says how many frames it had to fill with silence.
  function outputProcessor() {
    class QuillarOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunks = [];
        this.offset = 0;
        this.missed = 0;
        this.port.onmessage = (e) => {
          this.chunks.push(e.data);
          if (this.missed) {
            this.port.postMessage(this.missed);
            this.missed = 0;
          }
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0][1];
        const n = left.length;
        let i = 0;
        while (i < n && this.chunks.length) {
          const chunk = this.chunks[0];
          while (i < n && this.offset < chunk.length) {
            left[i] = chunk[this.offset];
            right[i] = chunk[this.offset + 1];
            this.offset += 2;
            ++i;
          }
          if (this.offset >= chunk.length) {
            this.chunks.shift();
            this.offset = 0;
          }
        }
        if (i < n) {
          left.fill(0, i);
          right.fill(0, i);
          this.missed += n - i;
          if (this.missed >= 8192) {
            this.port.postMessage(this.missed);
            this.missed = 0;
          }
        }
        return true;
      }
    }
    registerProcessor('quillar-output', QuillarOutput);
  }

  host.audioOpen = function (rate) {
    host.audio = {
      sourceRate: rate,
      opened: performance.now(),  // the wave queue's clock until sound plays
      consumed: 0,                // source frames taken since then
      context: null,
      node: null,
      resampler: null,
      starting: false,
      playing: false,
      start: 0,                   // context time when playing began
      posted: 0,                  // output frames sent to the worklet
      missed: 0,                  // output frames it filled with silence
      peak: 0,                    // largest sample sent so far
    };
    return 1;
  };

  host.audioClose = function () {
    var audio = host.audio;
    host.audio = null;
    if (audio && audio.context) audio.context.close();
  };

  // Browsers let sound start only from a user's gesture: the first key.
  // Whatever goes wrong there leaves the game without sound, nothing more.
  function startAudio() {
    var audio = host.audio;
    if (!audio || audio.starting) return;
    audio.starting = true;
    try {
      openOutput(audio);
    } catch (error) {
      console.warn('Quillar: no sound: ' + error);
    }
  }

  function openOutput(audio) {
    var AudioCtx = window.AudioContext || window.webkitAudioContext;
    if (!AudioCtx) return;
    var rate = Module['audioRate'] || audio.sourceRate;
    var context;
    try {
      context = new AudioCtx({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (refused) {
      context = new AudioCtx({ latencyHint: 'interactive' });
      console.warn('Quillar: the sound output refused ' + rate + ' Hz; playing at ' +
          context.sampleRate + ' Hz, resampled');
    }
    if (!context.audioWorklet) {
      // Only secure pages (https, or this machine's own) have worklets.
      context.close();
      console.warn('Quillar: no sound: the page must come over https for an AudioWorklet');
      return;
    }
    audio.context = context;
    var source = '(' + outputProcessor.toString() + ')()';
    var url = URL.createObjectURL(new Blob([source], { type: 'application/javascript' }));
    context.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      if (host.audio !== audio) return;
      var node = new AudioWorkletNode(context, 'quillar-output',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
      node.port.onmessage = function (e) { audio.missed += e.data; };
      node.connect(context.destination);
      audio.node = node;
      if (context.sampleRate !== audio.sourceRate)
        audio.resampler = makeResampler(audio.sourceRate, context.sampleRate);
      audio.start = context.currentTime;
      audio.playing = true;
      if (context.state !== 'running') context.resume();
    }, function (error) {
      console.warn('Quillar: no sound output: ' + error);
    });
  }

  // Source frames the output wants now.
  host.audioWanted = function (discardPtr) {
    var audio = host.audio;
    if (!audio) return 0;
    var want;
    if (!audio.playing) {
      // Nothing plays yet: the queue is consumed at its own rate, so the
      // sound stays with the game until the output starts.
      HEAP32[discardPtr >> 2] = 1;
      var due = (performance.now() - audio.opened) / 1000 * audio.sourceRate;
      want = Math.floor(due - audio.consumed);
    } else {
      HEAP32[discardPtr >> 2] = 0;
      var outRate = audio.context.sampleRate;
      var played = (audio.context.currentTime - audio.start) * outRate - audio.missed;
      var lead = audio.posted - played;
      if (lead < 0) {  // ran dry: start again from now
        audio.posted = played;
        lead = 0;
      }
      var need = AUDIO_LEAD * outRate - lead;
      want = need > 0 ? Math.ceil(need * audio.sourceRate / outRate) : 0;
    }
    var most = Math.floor(AUDIO_MOST * audio.sourceRate);
    if (want > most) {
      if (!audio.playing) audio.consumed += want - most;
      want = most;
    }
    if (want < 0) want = 0;
    audio.consumed += want;
    return want;
  };

  host.audioFeed = function (ptr, count) {
    var audio = host.audio;
    if (!audio || !audio.playing) return;
    var samples = HEAP16.subarray(ptr >> 1, (ptr >> 1) + count * 2);
    var chunk = new Float32Array(count * 2);
    var peak = audio.peak;
    for (var i = 0; i < chunk.length; ++i) {
      var v = samples[i] / 32768;
      chunk[i] = v;
      if (v > peak) peak = v; else if (-v > peak) peak = -v;
    }
    audio.peak = peak;
    if (audio.resampler) chunk = audio.resampler.process(chunk);
    audio.posted += chunk.length >> 1;
    audio.node.port.postMessage(chunk, [chunk.buffer]);
  };

  return host;
})();
Module['host'] = webHost;
// Samples a render left in the module's memory (the browser tests' render
// bundle, tests/web/synth_render.cpp).
Module['readSamples'] = function (ptr, count) { return HEAP16.slice(ptr >> 1, (ptr >> 1) + count); };
