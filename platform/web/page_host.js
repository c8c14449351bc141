// The page's side of the browser host (host.cpp calls it through
// host_library.js), put together from one module per service:
//   page_input.js    keys, fingers, game controllers and focus
//   page_layout.js   where the picture goes on the page, at what size
//   page_present.js  the pictures drawn on the canvas (presenters.js)
//   page_loop.js     the frame pacing (pacer.js) and its hooks
//   page_sound.js    the sound output (resampler.js)
// All are included in the module ahead of the program, this one last.
//
// Module options the page may pass to the factory:
//   canvas      the <canvas> to draw in (default: the page's first canvas)
//   renderer    'layers', 'webgl', '2d' or 'image' (default: layers where
//               the scanlines are black or absent, else WebGL2 on graphics
//               hardware, else '2d'; see presenters.js)
//   audioRate   the AudioContext's rate to ask for (default 192000, the
//               synthesizer's own; the output falls back to the browser's
//               default rate when refused, and resamples)
//
// Module['host'] is the state the services share (the tests and the
// benchmarks read its counts); host.input and host.loop are the hooks a
// page that drives the game itself (a replay) uses.
var webHost = (function () {
  var host = {
    canvas: null,
    context2d: null,
    image: null,        // ImageData over the module's memory, reused
    imagePtr: 0,
    frames: 0,          // frames begun
    presents: 0,        // paints shown (a paint of an unchanged screen counts)
    draws: 0,           // of them, those that drew on the canvas
    stale: true,        // what the canvas shows is spoilt: the next paint draws it all
    // The load's steps, each a performance.now(): the program's main
    // begins (its code fetched, compiled and made an instance), it makes
    // its window (its own setup done), its first picture is shown.
    mainAt: 0,
    windowAt: 0,
    firstPresentAt: 0,
    busyMs: 0,          // time spent running the program, not waiting
    runningSince: 0,
    events: [],         // [type, code, down] triples waiting for the pump
    pacer: makeFramePacer(PERIOD_MS),
    audio: null,
    presenters: null,   // presenters.js, tried in order; chosen at the first picture
    presenter: null,    // the one that drew the last picture; null: the finished image
    renderer: '',       // its kind: 'layers', 'webgl', '2d' or 'image'
    window: [0, 0],     // the size of the window image shown (device pixels)
    engineWindow: [0, 0],  // the engine's window (device pixels)
    displaySize: [0, 0],
    shown: false,
    held: false,        // no frame runs while set
  };

  var sound = makePageSound(host);
  var input = makePageInput(host, sound.activation);
  var layout = makePageLayout(host);
  var present = makePagePresent(host, layout);
  var loop = makePageLoop(host, input);
  host.input = input;
  host.loop = loop;

  host.createWindow = function (title) {
    if (!host.windowAt) host.windowAt = performance.now();
    host.canvas = Module['canvas'] || document.querySelector('canvas');
    document.title = title;
    input.listen();
    present.listen();
    layout.listen(present.relayout);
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

  host.display = layout.display;
  host.place = present.place;
  host.show = present.show;
  host.presentPicture = present.presentPicture;
  host.present = present.present;
  host.redraw = present.redraw;
  host.pictureScale = present.pictureScale;
  host.waitFrame = loop.waitFrame;
  host.frameBegin = loop.frameBegin;
  host.audioOpen = sound.open;
  host.audioClose = sound.close;
  host.audioWanted = sound.wanted;
  host.audioFeed = sound.feed;
  return host;
})();
Module['host'] = webHost;
// main begins right after this (the page's own call, if any, first).
(function () {
  var initialized = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    if (initialized) initialized();
    webHost.mainAt = performance.now();
  };
})();
// Samples a render left in the module's memory (the browser tests' render
// bundle, tests/web/synth_render.cpp).
Module['readSamples'] = function (ptr, count) { return HEAP16.slice(ptr >> 1, (ptr >> 1) + count); };
