// The page's side of the browser host (host.cpp calls it through
// host_library.js): the canvas, the keys from the keyboard, the fingers and
// the game controllers, focus, the frame pacing and the sound output.
// Included in the module ahead of the program, after pacer.js,
// resampler.js and presenters.js.
//
// Module options the page may pass to the factory:
//   canvas      the <canvas> to draw in (default: the page's first canvas)
//   renderer    'layers', 'webgl', '2d' or 'image' (default: layers where
//               the scanlines are black or absent, else WebGL2 on graphics
//               hardware, else '2d'; see presenters.js)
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
  var VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;

  // KeyboardEvent.code to virtual-key code.
  var KEY_CODES = {
    Space: VK_SPACE, ArrowLeft: VK_LEFT, ArrowUp: VK_UP, ArrowRight: VK_RIGHT, ArrowDown: VK_DOWN,
    Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Tab: 0x09, Backspace: 0x08,
    ShiftLeft: 0xA0, ShiftRight: 0xA1, ControlLeft: 0xA2, ControlRight: 0xA3,
    AltLeft: 0xA4, AltRight: 0xA5,
  };
  for (var c = 0; c < 26; ++c) KEY_CODES['Key' + String.fromCharCode(65 + c)] = 65 + c;
  for (var d = 0; d < 10; ++d) KEY_CODES['Digit' + d] = 0x30 + d;
  // The game's own keys: the page must not scroll or move focus on them.
  var GAME_KEYS = { Space: 1, ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1 };
  // The on-screen buttons' names (their data-key) to virtual-key codes.
  var BUTTON_CODES = { Space: VK_SPACE, Left: VK_LEFT, Up: VK_UP, Right: VK_RIGHT, Down: VK_DOWN };

  // A finger that moves this far (CSS pixels) from where it touched the
  // picture is a swipe; one that lifts before that is a tap.
  var SWIPE_DISTANCE = 24;
  // A game controller's stick holds its arrow past half its travel and lets
  // go below a third, as on the desktop.
  var STICK_PRESS = 16384 / 32767;
  var STICK_RELEASE = 10923 / 32767;

  var host = {
    canvas: null,
    context2d: null,
    image: null,        // ImageData over the module's memory, reused
    imagePtr: 0,
    frames: 0,          // frames begun
    presents: 0,        // paints shown (a paint of an unchanged screen counts)
    draws: 0,           // of them, those that drew on the canvas
    stale: true,        // what the canvas shows is spoilt: the next paint draws it all
    firstPresentAt: 0,  // performance.now() of the first present
    busyMs: 0,          // time spent running the program, not waiting
    runningSince: 0,
    events: [],
    pacer: makeFramePacer(PERIOD_MS),
    audio: null,
    presenters: null,   // presenters.js, tried in order; chosen at the first picture
    presenter: null,    // the one that drew the last picture; null: the finished image
    renderer: '',       // its kind: 'layers', 'webgl', '2d' or 'image'
    window: [0, 0],     // the window's size (device pixels)
    shown: false,
    held: false,        // no frame runs while set
    padsReadAt: -1,     // the frame the controllers were last read for
  };

  // ---- Keys from every source -----------------------------------------------

  // Each source of a key (a key of the keyboard, a finger on a button, a
  // swipe, a button of a controller) holds at most one code, and sends its
  // own down and up once each; the emulation counts the holders of a code,
  // so a key held two ways stays down until both let go.
  var holds = {};  // source -> the code it holds
  // Swipes and taps waiting to let go: { source, frame they went down }.
  var strokes = [];
  var strokeCount = 0;

  function hold(source, code, down) {
    var held = holds[source];
    if (down && held === code) return;
    if (held !== undefined) {
      delete holds[source];
      host.events.push(EVENT_KEY, held, 0);
    }
    if (down) {
      holds[source] = code;
      host.events.push(EVENT_KEY, code, 1);
    }
  }

  // A swipe's arrow or a tap's Space: down now, up once the game has
  // polled it down (see frameBegin).
  function stroke(code) {
    var source = 'stroke' + ++strokeCount;
    hold(source, code, true);
    strokes.push({ source: source, frame: host.frames });
  }

  function onKey(e) {
    var code = KEY_CODES[e.code];
    if (code === undefined) return;
    if (GAME_KEYS[e.code] && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
    var down = e.type === 'keydown';
    // Held keys stay down: repeats change nothing.
    hold('key ' + e.code, code, down);
    if (down) startAudio();
  }

  function onFocus(gained) {
    // Losing focus releases every key in the emulation; every source here
    // starts again from nothing held, so a finger or a controller button
    // still down counts again only once it is pressed anew.
    if (!gained) {
      holds = {};
      strokes = [];
      fingers = {};
      showButtons();
    }
    host.events.push(EVENT_FOCUS, gained ? 1 : 0, 0);
  }

  // ---- Fingers ----------------------------------------------------------------

  // Every finger on the page, by touch identifier: on a button
  // ({ button }), or a gesture on the picture ({ x, y, swiped }).
  var fingers = {};

  function buttonAt(touch) {
    var element = document.elementFromPoint(touch.clientX, touch.clientY);
    var button = element && element.closest ? element.closest('[data-key]') : null;
    return button && BUTTON_CODES[button.dataset.key] !== undefined ? button : null;
  }

  // The buttons show as pressed while a finger holds them.
  function showButtons() {
    var held = new Set();
    for (var id in fingers) if (fingers[id].button) held.add(fingers[id].button);
    var buttons = document.querySelectorAll('[data-key]');
    for (var i = 0; i < buttons.length; ++i) buttons[i].classList.toggle('held', held.has(buttons[i]));
  }

  function fingerOn(id, button) {
    var finger = fingers[id];
    finger.button = button;
    if (button) hold('finger ' + id, BUTTON_CODES[button.dataset.key], true);
    else hold('finger ' + id, 0, false);
    showButtons();
  }

  function onTouch(e) {
    // No scrolling, zooming, text selection or long-press menu: the page
    // is the game's, every touch of it.
    if (e.cancelable) e.preventDefault();
    if (e.type === 'touchstart' || e.type === 'touchend') startAudio();
    for (var i = 0; i < e.changedTouches.length; ++i) {
      var touch = e.changedTouches[i];
      var id = touch.identifier;
      var finger = fingers[id];
      if (e.type === 'touchstart') {
        var button = buttonAt(touch);
        fingers[id] = { button: null, x: touch.clientX, y: touch.clientY, swiped: false, onButton: !!button };
        if (button) fingerOn(id, button);
        continue;
      }
      if (!finger) continue;
      if (e.type === 'touchmove') {
        if (finger.onButton) {
          // Sliding off a button lets it go; onto another presses that.
          var under = buttonAt(touch);
          if (under !== finger.button) fingerOn(id, under);
        } else if (!finger.swiped) {
          var dx = touch.clientX - finger.x;
          var dy = touch.clientY - finger.y;
          if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE_DISTANCE) {
            finger.swiped = true;
            if (Math.abs(dx) > Math.abs(dy)) stroke(dx < 0 ? VK_LEFT : VK_RIGHT);
            else stroke(dy < 0 ? VK_UP : VK_DOWN);
          }
        }
        continue;
      }
      // Lifted or cancelled.
      if (finger.onButton) fingerOn(id, null);
      else if (e.type === 'touchend' && !finger.swiped) stroke(VK_SPACE);
      delete fingers[id];
    }
  }

  // ---- Game controllers ---------------------------------------------------------

  // What each controller slot held when last read, by the pad's id, so a
  // controller unplugged (or another in its slot) lets its keys go.
  var padIds = [];

  function padHold(index, name, code, down) { hold('pad' + index + ' ' + name, code, down); }

  function padRelease(index) {
    var prefix = 'pad' + index + ' ';
    for (var source in holds) if (source.lastIndexOf(prefix, 0) === 0) hold(source, 0, false);
  }

  // One direction of a stick, with hysteresis.
  function padStick(index, name, code, travel) {
    if (travel >= STICK_PRESS) padHold(index, name, code, true);
    else if (travel < STICK_RELEASE) padHold(index, name, code, false);
  }

  // The d-pad and the left stick hold the arrows, A and Start hold Space
  // (the standard mapping's buttons 12 to 15, 0 and 9; a controller
  // without that mapping gives its first stick and first button only).
  function readPads() {
    if (host.padsReadAt === host.frames) return;
    host.padsReadAt = host.frames;
    if (!navigator.getGamepads) return;
    var pads;
    try {
      pads = navigator.getGamepads() || [];
    } catch (refused) {
      return;  // a page the browser does not let read them
    }
    var slots = Math.max(pads.length, padIds.length);
    for (var i = 0; i < slots; ++i) {
      var pad = pads[i];
      var id = pad && pad.connected ? pad.id : null;
      if (padIds[i] != null && padIds[i] !== id) padRelease(i);
      padIds[i] = id;
      if (id === null) continue;
      var buttons = pad.buttons || [];
      var standard = pad.mapping === 'standard';
      var pressed = function (n) { return !!(buttons[n] && buttons[n].pressed); };
      padHold(i, 'a', VK_SPACE, pressed(0));
      padHold(i, 'start', VK_SPACE, standard && pressed(9));
      padHold(i, 'up', VK_UP, standard && pressed(12));
      padHold(i, 'down', VK_DOWN, standard && pressed(13));
      padHold(i, 'left', VK_LEFT, standard && pressed(14));
      padHold(i, 'right', VK_RIGHT, standard && pressed(15));
      var x = pad.axes && pad.axes.length > 1 ? pad.axes[0] : 0;
      var y = pad.axes && pad.axes.length > 1 ? pad.axes[1] : 0;
      padStick(i, 'stick left', VK_LEFT, -x);
      padStick(i, 'stick right', VK_RIGHT, x);
      padStick(i, 'stick up', VK_UP, -y);
      padStick(i, 'stick down', VK_DOWN, y);
    }
  }

  host.listen = function () {
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', function () { onFocus(false); });
    window.addEventListener('focus', function () { onFocus(true); });
    document.addEventListener('visibilitychange', function () {
      // A page shown again draws its whole picture anew.
      host.stale = true;
      onFocus(document.visibilityState === 'visible' && document.hasFocus());
    });
    // A 2-D canvas whose pixels the browser let go of (low on memory).
    if (host.canvas) host.canvas.addEventListener('contextrestored', function () { host.stale = true; });
    var touchOptions = { passive: false };
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
      document.addEventListener(type, onTouch, touchOptions);
    });
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('pointerdown', startAudio);
    window.addEventListener('pointerup', startAudio);
    window.addEventListener('resize', function () {
      host.stale = true;
      fitCanvas();
    });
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

  // The height (CSS pixels) of what the page shows beside the canvas: the
  // on-screen buttons and the legend.
  function besideCanvas(canvas) {
    var others = 0;
    var siblings = canvas && canvas.parentNode ? canvas.parentNode.children : [];
    for (var i = 0; i < siblings.length; ++i) {
      if (siblings[i] === canvas) continue;
      var style = getComputedStyle(siblings[i]);
      if (style.display === 'none' || style.position === 'absolute') continue;
      others += siblings[i].offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    return others;
  }

  // The desktop the engine chooses its whole scale from: the page's size
  // in device pixels less what is shown below the picture, so that the
  // picture (the largest whole scale whose window fits 16 device pixels
  // narrower and 64 lower than that) and the buttons and legend all fit.
  host.display = function () {
    var ratio = window.devicePixelRatio || 1;
    var canvas = Module['canvas'] || document.querySelector('canvas');
    var height = Math.max(0, window.innerHeight - besideCanvas(canvas));
    host.displaySize = [Math.round(window.innerWidth * ratio), Math.round(height * ratio)];
    return host.displaySize;
  };

  // How the canvas is drawn (presenters.js) is settled at the first
  // picture, when its scanlines are known: where they are black or absent
  // (the game's full strength) the compositor enlarges the screen with a
  // canvas of the lines over it (layers, the cheapest: bench/web); other
  // strengths go to WebGL2 where it runs on graphics hardware, else to the
  // 2-D canvas. The option renderer ('layers', 'webgl', '2d' or 'image':
  // the finished window image, put whole) asks for one.
  host.createWindow = function (title) {
    host.canvas = Module['canvas'] || document.querySelector('canvas');
    document.title = title;
    host.listen();
  };

  function context2d() {
    if (!host.context2d) host.context2d = host.canvas.getContext('2d', { alpha: false });
    return host.context2d;
  }

  function choosePresenters(black) {
    var wanted = Module['renderer'];
    var gl = null;
    if (wanted === 'webgl' || (!wanted && !black)) gl = makeGlPresenter(host.canvas, wanted === 'webgl');
    if (gl) {
      host.presenters = [gl];
    } else if (wanted === 'image') {
      host.presenters = [];
    } else {
      var flat = make2dPresenter(host.canvas, context2d());
      host.presenters = wanted === '2d' ? [flat] : [makeLayersPresenter(host.canvas, context2d()), flat];
    }
    host.presenters.forEach(function (p) {
      if (p.show) p.show(host.shown);
      if (p.place) p.place(host.window[0], host.window[1]);
    });
    host.renderer = host.presenters.length ? host.presenters[0].kind : 'image';
    fitCanvas();
  }

  // The step (CSS pixels) between places on the page that are whole device
  // pixels and that the page's layout (in 64ths of a CSS pixel) can hold:
  // 1 at 3 device pixels a CSS pixel, 0.5 at 2, 8 at 2.625; 0 when none is
  // near enough.
  function alignStep(ratio) {
    for (var j = 1; j <= 4096; ++j) {
      var device = j * ratio / 64;
      if (Math.abs(device - Math.round(device)) < 1e-6) return j / 64;
    }
    return 0;
  }

  // One window pixel a device pixel, the canvas moved (relative to where
  // the page lays it out) to the next whole device pixel; should the page
  // shrink below that later (the scale is chosen once, at the start), the
  // canvas is shown smaller, whole, with its proportions kept, beside
  // whatever else the page puts around it.
  function fitCanvas() {
    var canvas = host.canvas;
    if (!canvas || !host.window[0]) return;
    var ratio = window.devicePixelRatio || 1;
    var width = host.window[0] / ratio;
    var height = host.window[1] / ratio;
    var others = besideCanvas(canvas);
    var fit = Math.min(1, window.innerWidth / width, (window.innerHeight - others) / height);
    if (!(fit > 0)) fit = 1;
    placeBox(canvas, width * fit, height * fit);
    // Shown at its size, a device pixel a window pixel: taken as it is,
    // never smoothed, whatever the ratio (the compositor's enlargement of
    // the screen is unsmoothed too). Shown smaller, smoothed.
    canvas.style.imageRendering = fit === 1 || host.renderer === 'layers' ? 'pixelated' : '';
    canvas.style.position = 'relative';
    canvas.style.left = canvas.style.top = '0px';
    var rect = canvas.getBoundingClientRect();
    var step = alignStep(ratio);
    var left = step ? Math.ceil(rect.left / step) * step : rect.left;
    var top = step ? Math.ceil(rect.top / step) * step : rect.top;
    canvas.style.left = left - rect.left + 'px';
    canvas.style.top = top - rect.top + 'px';
    (host.presenters || []).forEach(function (p) {
      if (p.fit) p.fit(left + window.scrollX, top + window.scrollY, width * fit, height * fit, step || 1 / ratio);
    });
  }

  host.place = function (width, height) {
    host.stale = true;
    host.window = [width, height];
    host.canvas.width = width;
    host.canvas.height = height;
    host.image = null;
    (host.presenters || []).forEach(function (p) { if (p.place) p.place(width, height); });
    fitCanvas();
  };

  host.show = function (shown) {
    host.stale = true;
    host.shown = shown;
    if (host.canvas) host.canvas.style.visibility = shown ? 'visible' : 'hidden';
    (host.presenters || []).forEach(function (p) { if (p.show) p.show(shown); });
  };

  function presented() {
    ++host.presents;
    if (host.presents === 1) host.firstPresentAt = performance.now();
  }

  // The screen, for the presenter to enlarge; false when there is none
  // (the finished image comes instead, through present).
  host.presentPicture = function (ptr, width, height, stride, scale, full, edge, changed,
                                  changedFirst, changedCount, windowWidth, windowHeight) {
    var picture = {
      heap: HEAPU8, ptr: ptr, width: width, height: height, stride: stride, scale: scale,
      full: full ? HEAPU8.subarray(full, full + 256) : null,
      edge: edge ? HEAPU8.subarray(edge, edge + 256) : null,
      tablesChanged: changed, changedFirst: changedFirst, changedCount: changedCount,
      all: host.stale, windowWidth: windowWidth, windowHeight: windowHeight,
    };
    if (!host.presenters) choosePresenters(!picture.full || blackLines(picture.full));
    for (var i = 0; i < host.presenters.length; ++i) {
      var presenter = host.presenters[i];
      // Each way sizes the canvas as it needs (the layers' holds the
      // screen, the others the window) and is told the tables again when
      // it takes over.
      if (host.presenter !== presenter) picture.tablesChanged = picture.all = true;
      if (presenter.draw(picture)) {
        var before = host.presenter;
        if (before && before !== presenter && before.show) before.show(false);
        host.presenter = presenter;
        host.renderer = presenter.kind;
        // Another way of drawing may want the canvas shown otherwise.
        if (before !== presenter) fitCanvas();
        host.stale = false;
        if (picture.all || changedCount > 0) ++host.draws;
        presented();
        return true;
      }
    }
    return false;
  };

  // Draws the last picture again (a WebGL canvas keeps its pixels only
  // until they are shown: a reader of the canvas calls this first).
  host.redraw = function () {
    if (host.presenter) host.presenter.redraw();
  };

  host.present = function (ptr, width, height) {
    if (!host.presenters) choosePresenters(true);
    if (host.presenter) {
      // The finished image, put whole into the canvas at the window's size.
      if (host.presenter.show) host.presenter.show(false);
      host.presenter = null;
      host.canvas.width = width;
      host.canvas.height = height;
    }
    if (!host.context2d && host.presenters.length && host.presenters[0].kind === 'webgl') {
      if (!host.warnedImage) console.warn('Quillar: a paint the WebGL canvas cannot show');
      host.warnedImage = true;
      return;
    }
    host.renderer = 'image';
    var image = host.image;
    if (!image || host.imagePtr !== ptr || image.width !== width || image.height !== height ||
        image.data.buffer !== HEAPU8.buffer) {
      image = host.image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4), width, height);
      host.imagePtr = ptr;
    }
    context2d().putImageData(image, 0, 0);
    ++host.draws;
    presented();
  };

  // ---- Pacing -----------------------------------------------------------------

  // The program goes on: the next frame is due. The controllers are read
  // here, once for each frame, so what they hold is in the pump ahead of it.
  function resume(wakeUp) {
    readPads();
    wakeUp();
  }

  host.waitFrame = function (frameRan, wakeUp) {
    if (frameRan) host.pacer.ran();
    if (host.pacer.due() && !host.held) {
      resume(wakeUp);
      return;
    }
    host.busyMs += performance.now() - host.runningSince;
    function step(now) {
      host.pacer.tick(now);
      // held: a reader of the composited page (the tests) keeps the last
      // frame on it for a moment.
      if (!host.pacer.due() || host.held) {
        requestAnimationFrame(step);
        return;
      }
      host.runningSince = performance.now();
      resume(wakeUp);
    }
    requestAnimationFrame(step);
  };

  host.frameBegin = function () {
    if (host.frames === 0) {
      host.runningSince = performance.now();
      host.pacer.start(host.runningSince);
    }
    ++host.frames;
    // A swipe or tap that went down while frame F waited was polled down
    // by frame F + 1; it lets go as frame F + 2 begins, so F + 3 sees it up.
    while (strokes.length && host.frames >= strokes[0].frame + 2) hold(strokes.shift().source, 0, false);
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
    // A context made before the page had a gesture may wait for one.
    if (audio && audio.context && audio.context.state === 'suspended') audio.context.resume();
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
