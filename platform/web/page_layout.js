// Where the page puts the picture, and at what scale. index.html lays the
// page out inside the safe-area insets: upright, the picture's stage over
// the on-screen buttons and the legend; sideways on a touch device (wider
// than high), the stage between the lane's buttons on the left and the
// theme's and Space on the right, at the full height. The stage is what
// is left for the picture.
//
// The scale is the engine's rule applied to the stage: the largest whole
// number whose window fits 16 device pixels narrower and 64 lower than the
// stage in device pixels (at least 1), so that the first picture is at the
// engine's own scale and a recorder given the same desktop composes the
// same window image. It is worked out again on every change of the
// viewport (a resize, a turn, fullscreen, a change of device pixel ratio),
// both ways, and the last picture is drawn again at once at the new one
// (page_present.js): no frame is shown at any other factor, unless the
// stage is smaller than the screen at scale 1, when the canvas is shown
// smaller, smoothed, its proportions kept.
//
// makePageLayout(host) returns:
//   display()           the stage in device pixels: the desktop the
//                       engine's scale fits into (host.displaySize)
//   scaleFor(w, h)      the scale for a screen of w x h pixels now
//   fit()               places the canvas, a window pixel a device pixel,
//                       on whole device pixels (and tells the presenters)
//   unfitted()          whether the ratio changed since fit()
//   listen(onChange)    calls onChange() after each re-layout
function makePageLayout(host) {
  var changed = null;
  var ratioQuery = null;
  var ratioSeen = 0;     // the device pixel ratio display() last measured at
  var unfitted = false;  // the ratio changed since the canvas was placed

  // Upright or sideways: only a touch device puts its buttons beside the
  // picture.
  function arrange() {
    var root = document.documentElement;
    var sideways = root.classList.contains('touch') && window.innerWidth > window.innerHeight;
    if (root.classList.contains('sideways') !== sideways) root.classList.toggle('sideways', sideways);
  }

  function stage() {
    var canvas = host.canvas || Module['canvas'] || document.querySelector('canvas');
    return canvas && canvas.parentNode && canvas.parentNode.id === 'stage' ? canvas.parentNode : null;
  }

  // The room for the picture (CSS pixels): the stage, or on a page
  // without one the window less the canvas's siblings shown below it.
  function room() {
    arrange();
    var box = stage();
    if (box) return [box.clientWidth, box.clientHeight];
    var canvas = host.canvas || Module['canvas'] || document.querySelector('canvas');
    var others = 0;
    var siblings = canvas && canvas.parentNode ? canvas.parentNode.children : [];
    for (var i = 0; i < siblings.length; ++i) {
      if (siblings[i] === canvas) continue;
      var style = getComputedStyle(siblings[i]);
      if (style.display === 'none' || style.position === 'absolute') continue;
      others += siblings[i].offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    return [window.innerWidth, Math.max(0, window.innerHeight - others)];
  }

  function display() {
    var ratio = window.devicePixelRatio || 1;
    if (ratio !== ratioSeen) unfitted = true;
    ratioSeen = ratio;
    var size = room();
    host.displaySize = [Math.round(size[0] * ratio), Math.round(size[1] * ratio)];
    return host.displaySize;
  }

  // Asked at every paint; a change of device pixel ratio that came with no
  // event (some browsers send none where the CSS size stays) is seen here.
  function scaleFor(width, height) {
    var ratio = window.devicePixelRatio || 1;
    var desktop = host.displaySize[0] && ratio === ratioSeen ? host.displaySize : display();
    var m = Math.min(Math.floor((desktop[0] - 16) / width), Math.floor((desktop[1] - 64) / height));
    return m > 1 ? Math.min(m, 255) : 1;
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

  // One window pixel a device pixel, the canvas centred on the stage (or,
  // on a page without one, where the page lays it out) and moved to the
  // next whole device pixel; on a stage too small for it the canvas is
  // shown smaller, whole, with its proportions kept.
  function fit() {
    var canvas = host.canvas;
    if (!canvas || !host.window[0]) return;
    unfitted = false;
    var ratio = window.devicePixelRatio || 1;
    var width = host.window[0] / ratio;
    var height = host.window[1] / ratio;
    var size = room();
    var scale = Math.min(1, size[0] / width, size[1] / height);
    if (!(scale > 0)) scale = 1;
    width *= scale;
    height *= scale;
    placeBox(canvas, width, height);
    // Shown at its size, a device pixel a window pixel: taken as it is,
    // never smoothed, whatever the ratio (the compositor's enlargement of
    // the screen is unsmoothed too). Shown smaller, smoothed.
    canvas.style.imageRendering = scale === 1 || host.renderer === 'layers' ? 'pixelated' : '';
    var step = alignStep(ratio);
    var snap = function (v) { return step ? Math.ceil(v / step - 1e-6) * step : v; };
    var box = stage();
    var left, top;
    if (box) {
      // Out of the page's flow, so the canvas never sizes its stage.
      var outer = box.getBoundingClientRect();
      left = snap(outer.left + (size[0] - width) / 2);
      top = snap(outer.top + (size[1] - height) / 2);
      canvas.style.position = 'absolute';
      canvas.style.left = left - outer.left + 'px';
      canvas.style.top = top - outer.top + 'px';
    } else {
      canvas.style.position = 'relative';
      canvas.style.left = canvas.style.top = '0px';
      var rect = canvas.getBoundingClientRect();
      left = snap(rect.left);
      top = snap(rect.top);
      canvas.style.left = left - rect.left + 'px';
      canvas.style.top = top - rect.top + 'px';
    }
    (host.presenters || []).forEach(function (p) {
      if (p.fit) p.fit(left + window.scrollX, top + window.scrollY, width, height, step || 1 / ratio);
    });
  }

  // Every change of the viewport: the stage measured again, the scale
  // chosen again (by the presentation, from display()), the canvas placed.
  function relayout() {
    display();
    if (changed) changed();
    fit();
  }

  // A change of device pixel ratio fires no resize where the viewport's
  // size in CSS pixels stays; a query on the ratio does.
  function watchRatio() {
    if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
    if (!window.matchMedia) return;
    ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (ratioQuery.addEventListener) ratioQuery.addEventListener('change', onRatio);
  }

  function onRatio() {
    watchRatio();
    relayout();
  }

  function listen(onChange) {
    changed = onChange;
    window.addEventListener('resize', relayout);
    window.addEventListener('orientationchange', relayout);
    document.addEventListener('fullscreenchange', relayout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', relayout);
    // Whatever else changes the stage (the safe-area insets, the legend's
    // font arriving) is seen by its size, before the page is painted.
    var box = stage();
    if (box && window.ResizeObserver) new ResizeObserver(relayout).observe(box);
    watchRatio();
  }

  return {
    display: display, scaleFor: scaleFor, fit: fit, listen: listen,
    unfitted: function () { return unfitted; },
  };
}
