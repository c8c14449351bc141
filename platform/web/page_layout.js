// Where the page puts the picture: the desktop size the engine chooses its
// whole scale from, and the canvas placed on whole device pixels beside
// what else the page shows (the on-screen buttons, the legend).
//
// makePageLayout(host) returns:
//   display()  the desktop (device pixels) the engine's scale fits into
//   fit()      places the canvas (and tells the presenters where it is)
//   listen()   re-places it when the page is resized
function makePageLayout(host) {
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
  function display() {
    var ratio = window.devicePixelRatio || 1;
    var canvas = Module['canvas'] || document.querySelector('canvas');
    var height = Math.max(0, window.innerHeight - besideCanvas(canvas));
    host.displaySize = [Math.round(window.innerWidth * ratio), Math.round(height * ratio)];
    return host.displaySize;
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
  function fit() {
    var canvas = host.canvas;
    if (!canvas || !host.window[0]) return;
    var ratio = window.devicePixelRatio || 1;
    var width = host.window[0] / ratio;
    var height = host.window[1] / ratio;
    var others = besideCanvas(canvas);
    var scale = Math.min(1, window.innerWidth / width, (window.innerHeight - others) / height);
    if (!(scale > 0)) scale = 1;
    placeBox(canvas, width * scale, height * scale);
    // Shown at its size, a device pixel a window pixel: taken as it is,
    // never smoothed, whatever the ratio (the compositor's enlargement of
    // the screen is unsmoothed too). Shown smaller, smoothed.
    canvas.style.imageRendering = scale === 1 || host.renderer === 'layers' ? 'pixelated' : '';
    canvas.style.position = 'relative';
    canvas.style.left = canvas.style.top = '0px';
    var rect = canvas.getBoundingClientRect();
    var step = alignStep(ratio);
    var left = step ? Math.ceil(rect.left / step) * step : rect.left;
    var top = step ? Math.ceil(rect.top / step) * step : rect.top;
    canvas.style.left = left - rect.left + 'px';
    canvas.style.top = top - rect.top + 'px';
    (host.presenters || []).forEach(function (p) {
      if (p.fit) p.fit(left + window.scrollX, top + window.scrollY, width * scale, height * scale, step || 1 / ratio);
    });
  }

  function listen() {
    window.addEventListener('resize', function () {
      host.stale = true;
      fit();
    });
  }

  return { display: display, fit: fit, listen: listen };
}
