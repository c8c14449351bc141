// How the program's pictures reach the canvas: the window placed and shown,
// the screen handed to a presenter (presenters.js) or the finished window
// image put whole, and the counts the tests and benchmarks read.
//
// How the canvas is drawn is settled at the first picture, when its
// scanlines are known: where they are black or absent (the game's full
// strength) the compositor enlarges the screen with a canvas of the lines
// over it (layers, the cheapest: bench/web); other strengths go to WebGL2
// where it runs on graphics hardware, else to the 2-D canvas. The option
// renderer ('layers', 'webgl', '2d' or 'image': the finished window image,
// put whole) asks for one.
//
// The picture is enlarged at the page's own scale (page_layout.js), which
// follows the viewport, not the engine's window, whose size is chosen
// once: the screen and the scanline tables are all a presenter needs, and
// the rule is the same at every scale. On a change of the viewport the
// last picture is drawn again at once at the new scale. host.window is the
// size (device pixels) of the window image the canvas shows.
//
// makePagePresent(host, layout) returns the calls host_library.js makes:
// place, show, presentPicture, present, redraw, pictureScale; listen();
// and relayout(), for a change of the viewport.
function makePagePresent(host, layout) {
  function context2d() {
    if (!host.context2d) host.context2d = host.canvas.getContext('2d', { alpha: false });
    return host.context2d;
  }

  var last = null;       // the arguments of the last picture shown
  var lastScale = 0;     // the scale it was drawn at

  // The window image the canvas shows is now width x height.
  function resize(width, height) {
    host.stale = true;
    host.window = [width, height];
    host.canvas.width = width;
    host.canvas.height = height;
    host.image = null;
    (host.presenters || []).forEach(function (p) { if (p.place) p.place(width, height); });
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
    layout.fit();
  }

  // The engine's window: its size stands until a picture comes.
  function place(width, height) {
    host.engineWindow = [width, height];
    resize(width, height);
    layout.fit();
  }

  function show(shown) {
    host.stale = true;
    host.shown = shown;
    if (host.canvas) host.canvas.style.visibility = shown ? 'visible' : 'hidden';
    (host.presenters || []).forEach(function (p) { if (p.show) p.show(shown); });
  }

  function presented() {
    ++host.presents;
    if (host.presents === 1) host.firstPresentAt = performance.now();
  }

  // The screen, for the presenter to enlarge; false when there is none
  // (the finished image comes instead, through present).
  // The tables (full, edge) come whenever the picture has scanlines; the
  // engine's own scale and window size are not used: the page's scale is.
  function presentPicture(ptr, width, height, stride, scale, full, edge, changed,
                          changedFirst, changedCount) {
    last = [ptr, width, height, stride, scale, full, edge, changed, changedFirst, changedCount];
    var shown = layout.scaleFor(width, height);
    var rescaled = shown !== lastScale || host.window[0] !== width * shown || host.window[1] !== height * shown;
    if (rescaled) resize(width * shown, height * shown);
    var tables = full ? HEAPU8.subarray(full, full + 256) : null;
    var lined = tables && shown > 1;
    var picture = {
      heap: HEAPU8, ptr: ptr, width: width, height: height, stride: stride, scale: shown,
      full: lined ? tables : null,
      edge: lined ? HEAPU8.subarray(edge, edge + 256) : null,
      tablesChanged: changed || rescaled, changedFirst: changedFirst, changedCount: changedCount,
      all: host.stale, windowWidth: width * shown, windowHeight: height * shown,
    };
    if (!host.presenters) choosePresenters(!tables || blackLines(tables));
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
        if (before !== presenter || rescaled || layout.unfitted()) layout.fit();
        lastScale = shown;
        host.stale = false;
        if (picture.all || changedCount > 0) ++host.draws;
        presented();
        return true;
      }
    }
    last = null;
    lastScale = 0;
    return false;
  }

  // The viewport changed: the last picture again, at the scale for it now;
  // a finished image the program composes again (host.cpp).
  function relayout() {
    host.stale = true;
    if (last && host.presenter) presentPicture.apply(null, last);
    else if (host.renderer === 'image' && Module['_web_repaint']) Module['_web_repaint']();
  }

  // The scale the finished image is composed at for a screen of width x
  // height (host.cpp asks before it composes one).
  function pictureScale(width, height) { return layout.scaleFor(width, height); }

  // Draws the last picture again (a WebGL canvas keeps its pixels only
  // until they are shown: a reader of the canvas calls this first).
  function redraw() {
    if (host.presenter) host.presenter.redraw();
  }

  function present(ptr, width, height) {
    if (!host.presenters) choosePresenters(true);
    var resized = host.window[0] !== width || host.window[1] !== height;
    if (host.presenter) {
      // The finished image, put whole into the canvas at the window's size.
      if (host.presenter.show) host.presenter.show(false);
      host.presenter = null;
      resized = true;
    }
    if (resized) {
      host.window = [width, height];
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
    if (resized || layout.unfitted()) layout.fit();
    ++host.draws;
    presented();
  }

  function listen() {
    // A page shown again draws its whole picture anew.
    document.addEventListener('visibilitychange', function () { host.stale = true; });
    // A 2-D canvas whose pixels the browser let go of (low on memory).
    if (host.canvas) host.canvas.addEventListener('contextrestored', function () { host.stale = true; });
  }

  return {
    place: place, show: show, presentPicture: presentPicture, present: present, redraw: redraw,
    pictureScale: pictureScale, listen: listen, relayout: relayout,
  };
}
