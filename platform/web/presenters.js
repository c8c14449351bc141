// How the page shows a paint: the screen (width x height pixels of bytes
// B, G, R, 0 in the module's memory), enlarged by a whole scale to the
// window with the scanlines over it, done by the browser's graphics side
// rather than pixel by pixel on the processor. The scanline rule is the
// emulation's (platform/scanlines.h): window row k * scale (k >= 1) of
// every enlarged screen row, its channels looked up in two tables the
// emulation makes, one for columns 1 and on (full coverage) and one for
// column 0 (the line starts half way across it). Here it is translated,
// not restated: the tables come from the emulation with every paint whose
// strength changed, so the pixels stay those of the emulation's own
// window image.
//
// Three ways, each an object with draw(picture) (false when it cannot
// show this one exactly) and redraw(), and optionally place(width,
// height) (the window's size: the canvas's own pixels), fit(left, top,
// width, height) (where the canvas shows, CSS pixels, whole device pixels)
// and show(shown):
//   makeLayersPresenter  the canvas holds the screen itself and the
//                    compositor enlarges it (no smoothing, whole device
//                    pixels); over it a canvas a pixel wide of the black
//                    scanline rows, drawn once and stretched by the
//                    compositor over the width, and over that one a
//                    layout step wide for column 0's share. Exact where
//                    the lines are black (full strength) or absent: what
//                    the game asks for.
//   makeGlPresenter  a WebGL2 texture of the screen and a fragment shader
//                    that enlarges it and looks the scanline rows up in a
//                    texture of the tables;
//   make2dPresenter  the screen put into a small canvas and drawn enlarged
//                    (no smoothing) into the window's, and the scanline
//                    rows drawn from the screen darkened through the
//                    tables, clipped to those rows.
// picture: { heap (Uint8Array over the module's memory), ptr, width, height,
// stride (pixels), scale, full, edge (Uint8Array(256) or null: no lines),
// tablesChanged, changedFirst, changedCount, all, windowWidth, windowHeight }.
//
// Only screen rows changedFirst .. changedFirst + changedCount - 1 differ
// from the last picture drawn, unless all is set (or changedCount is not
// given): then everything is drawn anew. A way that still shows the last
// picture as it was (same size, scale and lines, nothing lost) redraws
// only those rows, and with none touches no canvas at all, so the browser
// composes no new frame for a screen that did not change.

// The screen rows to draw, [from, to), or null for none: all of them
// unless the picture says which changed and the way's own drawing still
// holds (kept).
function rowsToDraw(p, kept) {
  if (!kept || p.all || p.changedCount === undefined) return { from: 0, to: p.height };
  if (p.changedCount <= 0) return null;
  var from = Math.max(0, p.changedFirst);
  return { from: from, to: Math.min(p.height, from + p.changedCount) };
}

// Whether the WebGL context is drawn by a software rasteriser.
function softwareGl(gl) {
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return /swiftshader|llvmpipe|softpipe|software|microsoft basic render/i.test(renderer);
}

function makeGlPresenter(canvas, forced) {
  // Unless asked for (forced), not where WebGL is drawn by the processor
  // (no graphics hardware, a software rasteriser): there the 2-D canvas
  // costs the browser less (bench/web measures both). A canvas keeps the
  // first kind of context it gives, so a spare one is asked first.
  var options = {
    alpha: false, antialias: false, depth: false, stencil: false,
    premultipliedAlpha: false, preserveDrawingBuffer: false, powerPreference: 'low-power',
  };
  if (!forced) {
    var probe = document.createElement('canvas').getContext('webgl2', options);
    var software = !probe || softwareGl(probe);
    var lose = probe && probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    if (software) return null;
  }
  var gl = canvas.getContext('webgl2', options);
  if (!gl) return null;

  var VERTEX = '#version 300 es\n' +
    // One triangle over the whole window.
    'void main() {\n' +
    '  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n' +
    '  gl_Position = vec4(p, 0.0, 1.0);\n' +
    '}\n';
  var FRAGMENT = '#version 300 es\n' +
    'precision highp float;\n' +
    'precision highp int;\n' +
    'precision highp usampler2D;\n' +
    'uniform usampler2D screen;\n' +   // bytes B, G, R, 0: .bgr is R, G, B
    'uniform usampler2D tables;\n' +   // row 0: full coverage, row 1: column 0
    'uniform int scale;\n' +
    'uniform int windowHeight;\n' +
    'uniform bool lines;\n' +
    'out vec4 colour;\n' +
    'void main() {\n' +
    '  int x = int(gl_FragCoord.x);\n' +
    '  int y = windowHeight - 1 - int(gl_FragCoord.y);\n' +  // window row, from the top
    '  uvec3 c = texelFetch(screen, ivec2(x / scale, y / scale), 0).bgr;\n' +
    '  if (lines && y > 0 && y % scale == 0) {\n' +
    '    int row = x == 0 ? 1 : 0;\n' +
    '    c = uvec3(texelFetch(tables, ivec2(int(c.r), row), 0).r,\n' +
    '              texelFetch(tables, ivec2(int(c.g), row), 0).r,\n' +
    '              texelFetch(tables, ivec2(int(c.b), row), 0).r);\n' +
    '  }\n' +
    '  colour = vec4(vec3(c) / 255.0, 1.0);\n' +
    '}\n';

  var state = null;  // the GL objects; rebuilt after a lost context
  var last = null;   // the last picture's drawing parameters, for redraw
  var kept = false;  // the screen texture holds the last picture, and the canvas shows it

  function compile(type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS))
      throw new Error('shader: ' + gl.getShaderInfoLog(shader));
    return shader;
  }

  function texture() {
    var t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
  }

  function build() {
    var program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, VERTEX));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, FRAGMENT));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS))
      throw new Error('program: ' + gl.getProgramInfoLog(program));
    gl.useProgram(program);
    var s = {
      program: program,
      vao: gl.createVertexArray(),
      screen: texture(),
      screenSize: '',
      tables: texture(),
      tablesData: new Uint8Array(512),
      scale: gl.getUniformLocation(program, 'scale'),
      windowHeight: gl.getUniformLocation(program, 'windowHeight'),
      lines: gl.getUniformLocation(program, 'lines'),
    };
    gl.uniform1i(gl.getUniformLocation(program, 'screen'), 0);
    gl.uniform1i(gl.getUniformLocation(program, 'tables'), 1);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, s.tables);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.R8UI, 256, 2);
    gl.bindVertexArray(s.vao);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    return s;
  }

  try {
    state = build();
  } catch (error) {
    console.warn('Quillar: no WebGL2 presentation: ' + error.message);
    return null;
  }
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();  // asks for the context back
    state = null;
  });
  canvas.addEventListener('webglcontextrestored', function () {
    state = build();
    kept = false;
  });

  function render() {
    if (!state || !last) return;
    gl.viewport(0, 0, last.windowWidth, last.windowHeight);
    gl.uniform1i(state.scale, last.scale);
    gl.uniform1i(state.windowHeight, last.windowHeight);
    gl.uniform1i(state.lines, last.lines ? 1 : 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  return {
    kind: 'webgl',
    draw: function (p) {
      if (canvas.width !== p.windowWidth || canvas.height !== p.windowHeight) {
        canvas.width = p.windowWidth;
        canvas.height = p.windowHeight;
        kept = false;
      }
      if (!state) {
        kept = false;
        return true;  // lost: nothing to show until it is back
      }
      var size = p.width + 'x' + p.height;
      var same = kept && last && state.screenSize === size && last.scale === p.scale &&
          last.lines === !!p.full && !p.tablesChanged;
      var rows = rowsToDraw(p, same);
      if (!rows) return true;
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, state.screen);
      if (state.screenSize !== size) {
        // Storage is immutable: a new texture for a new size.
        gl.deleteTexture(state.screen);
        state.screen = texture();
        gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8UI, p.width, p.height);
        state.screenSize = size;
      }
      gl.pixelStorei(gl.UNPACK_ROW_LENGTH, p.stride);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, rows.from, p.width, rows.to - rows.from, gl.RGBA_INTEGER,
          gl.UNSIGNED_BYTE, p.heap, p.ptr + rows.from * p.stride * 4);
      gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
      if (p.full && (p.tablesChanged || !state.tablesSet)) {
        state.tablesData.set(p.full, 0);
        state.tablesData.set(p.edge, 256);
        gl.activeTexture(gl.TEXTURE1);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 2, gl.RED_INTEGER, gl.UNSIGNED_BYTE, state.tablesData);
        state.tablesSet = true;
      }
      last = { scale: p.scale, lines: !!p.full, windowWidth: p.windowWidth, windowHeight: p.windowHeight };
      render();
      kept = true;
      return true;
    },
    redraw: render,
  };
}

function make2dPresenter(canvas, context) {
  // The screen as it is, and as its scanline rows show it from column 1
  // on (dark; not needed when the table makes every value 0, as at full
  // strength: the rows are then filled black) and in column 0 (edge, a
  // canvas one pixel wide).
  var layers = null;
  var last = null;
  var black = false;  // the full-coverage table gives 0 for every value
  var kept = false;   // the canvas shows the last picture as it was drawn

  function layer(width, height) {
    var c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    var ctx = c.getContext('2d', { alpha: false });
    var image = ctx.createImageData(width, height);
    return { canvas: c, context: ctx, image: image, pixels: new Uint32Array(image.data.buffer) };
  }

  // The scanline rows k * s (k = 1 .. h - 1) as one path: from column 1
  // on, or column 0 alone.
  function rows(h, s, width, from) {
    context.beginPath();
    for (var k = 1; k < h; ++k) context.rect(from, k * s, width, 1);
  }

  function render() {
    if (!last) return;
    var w = last.width, h = last.height, s = last.scale;
    context.imageSmoothingEnabled = false;
    context.drawImage(layers.screen.canvas, 0, 0, w, h, 0, 0, w * s, h * s);
    if (!last.lines) return;
    context.save();
    rows(h, s, w * s - 1, 1);
    if (black) {
      context.fillStyle = '#000';
      context.fill();
    } else {
      context.clip();
      context.drawImage(layers.dark.canvas, 0, 0, w, h, 0, 0, w * s, h * s);
    }
    context.restore();
    context.save();
    rows(h, s, 1, 0);
    context.clip();
    context.drawImage(layers.edge.canvas, 0, 0, 1, h, 0, 0, 1, h * s);
    context.restore();
  }

  return {
    kind: '2d',
    draw: function (p) {
      var same = kept && last && !p.tablesChanged && last.scale === p.scale && last.lines === !!p.full;
      if (canvas.width !== p.windowWidth || canvas.height !== p.windowHeight) {
        canvas.width = p.windowWidth;
        canvas.height = p.windowHeight;
        same = false;
      }
      if (!layers || layers.screen.canvas.width !== p.width || layers.screen.canvas.height !== p.height) {
        layers = { screen: layer(p.width, p.height), dark: layer(p.width, p.height), edge: layer(1, p.height) };
        same = false;
      }
      var rows = rowsToDraw(p, same);
      if (!rows) return true;
      var full = p.full, side = p.edge;
      if (full && p.tablesChanged) black = full.every(function (v) { return v === 0; });
      var dark = full && !black ? layers.dark.pixels : null;
      var words = new Uint32Array(p.heap.buffer, p.ptr, p.stride * (p.height - 1) + p.width);
      var screen = layers.screen.pixels, edge = layers.edge.pixels;
      for (var y = rows.from, i = rows.from * p.width; y < rows.to; ++y) {
        var row = y * p.stride;
        for (var x = 0; x < p.width; ++x, ++i) {
          var v = words[row + x];
          var r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
          // Canvas pixels are bytes R, G, B, A.
          screen[i] = 0xFF000000 | b << 16 | g << 8 | r;
          if (dark) dark[i] = 0xFF000000 | full[b] << 16 | full[g] << 8 | full[r];
        }
        if (full) {
          var e = words[row];
          edge[y] = 0xFF000000 | side[e & 255] << 16 | side[e >> 8 & 255] << 8 | side[e >> 16 & 255];
        }
      }
      var n = rows.to - rows.from;
      layers.screen.context.putImageData(layers.screen.image, 0, 0, 0, rows.from, p.width, n);
      if (dark) layers.dark.context.putImageData(layers.dark.image, 0, 0, 0, rows.from, p.width, n);
      if (full) layers.edge.context.putImageData(layers.edge.image, 0, 0, 0, rows.from, 1, n);
      last = { width: p.width, height: p.height, scale: p.scale, lines: !!full };
      render();
      kept = true;
      return true;
    },
    redraw: render,
  };
}

// Every entry of a table 0: the lines are black.
function blackLines(full) {
  for (var i = 0; i < 256; ++i) if (full[i] !== 0) return false;
  return true;
}

// Gives an element a size in CSS pixels that need not be whole (960
// device pixels at 2.625 a CSS pixel are 365.71... CSS pixels): the
// browser shows a box of a fractional size a row or a column off (one
// repeated in the middle), so the box is laid out at the whole size
// above and brought down to the exact one by a transform, which the
// compositor applies exactly. For whole sizes there is no transform.
function placeBox(element, width, height) {
  var w = Math.ceil(width - 1e-6), h = Math.ceil(height - 1e-6);
  element.style.width = w + 'px';
  element.style.height = h + 'px';
  element.style.transformOrigin = '0 0';
  element.style.transform = w === width && h === height ? '' : 'scale(' + width / w + ', ' + height / h + ')';
}

// Converts the screen's rows from .. to - 1 (bytes B, G, R, 0; stride
// pixels apart) into canvas pixels (bytes R, G, B, 255).
function screenToCanvas(p, out, from, to) {
  var words = new Uint32Array(p.heap.buffer, p.ptr, p.stride * (p.height - 1) + p.width);
  for (var y = from, i = from * p.width; y < to; ++y) {
    var row = y * p.stride;
    for (var x = 0; x < p.width; ++x, ++i) {
      var v = words[row + x];
      out[i] = 0xFF000000 | (v & 255) << 16 | (v & 0xFF00) | (v >> 16 & 255);
    }
  }
}

function makeLayersPresenter(canvas, context) {
  var image = null, pixels = null;
  var lines = null, column = null, columnImage = null, columnPixels = null;
  var drawn = '';     // the scanline canvas's scale and size
  var black = false;  // the last tables were all 0
  var showing = false;
  var windowWidth = 0, windowHeight = 0;
  var kept = false;   // the canvases show the last picture as it was drawn
  var lastLines = false;

  function overlay() {
    var c = document.createElement('canvas');
    var s = c.style;
    s.position = 'absolute';
    s.pointerEvents = 'none';
    s.imageRendering = 'pixelated';
    s.visibility = showing ? 'visible' : 'hidden';
    s.display = 'none';
    c.className = 'overlay';
    document.body.appendChild(c);
    return c;
  }

  function lay(element, left, top, width, height) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    placeBox(element, width, height);
  }

  var at = null;  // where the canvas shows

  // The scanline rows are a canvas one pixel wide, which the compositor
  // stretches over the whole width (each of its rows is one colour, so
  // stretched it is exact at any width): the browser then hands the
  // compositor a canvas of a few kilobytes when it does, not one of the
  // window's size. Column 0's share goes over it in a canvas one layout
  // step wide (the narrowest that lies on whole device pixels), clear but
  // for its first column's scanline rows, which are opaque.
  function columnWidth() {
    return at ? Math.max(1, Math.round(at.step * windowWidth / at.width)) : 1;
  }

  function layout() {
    if (!at || !lines) return;
    lay(lines, at.left, at.top, at.width, at.height);
    lay(column, at.left, at.top, at.width * column.width / (windowWidth || 1), at.height);
  }

  return {
    kind: 'layers',
    place: function (width, height) {
      windowWidth = width;
      windowHeight = height;
    },
    fit: function (left, top, width, height, step) {
      at = { left: left, top: top, width: width, height: height, step: step };
      drawn = '';  // the column's width may change
      layout();
    },
    show: function (shown) {
      showing = shown;
      if (lines) lines.style.visibility = column.style.visibility = shown ? 'visible' : 'hidden';
    },
    draw: function (p) {
      if (p.full && p.tablesChanged) black = blackLines(p.full);
      if (p.full && !black) {
        kept = false;
        return false;
      }
      var s = p.scale, w = p.windowWidth, h = p.windowHeight;
      var cw = columnWidth();
      var key = s + ' ' + w + ' ' + h + ' ' + cw;
      var same = kept && !p.tablesChanged && lastLines === !!p.full && (!p.full || drawn === key);
      if (canvas.width !== p.width || canvas.height !== p.height) {
        canvas.width = p.width;
        canvas.height = p.height;
        same = false;
      }
      if (!image || image.width !== p.width || image.height !== p.height) {
        image = context.createImageData(p.width, p.height);
        pixels = new Uint32Array(image.data.buffer);
        same = false;
      }
      var rows = rowsToDraw(p, same);
      if (!rows) return true;
      // Enlarged without smoothing: each screen pixel a block.
      if (canvas.style.imageRendering !== 'pixelated') canvas.style.imageRendering = 'pixelated';
      screenToCanvas(p, pixels, rows.from, rows.to);
      context.putImageData(image, 0, 0, 0, rows.from, p.width, rows.to - rows.from);
      kept = true;
      lastLines = !!p.full;
      if (!p.full) {
        if (lines) lines.style.display = column.style.display = 'none';
        return true;
      }
      if (!lines) {
        lines = overlay();
        column = overlay();
        layout();
      }
      lines.style.display = column.style.display = '';
      if (drawn !== key) {
        rows = { from: 0, to: p.height };
        // The lines, drawn once: black rows, clear between.
        lines.width = 1;
        lines.height = h;
        var lc = lines.getContext('2d');
        lc.clearRect(0, 0, 1, h);
        lc.fillStyle = '#000';
        for (var k = 1; k * s < h; ++k) lc.fillRect(0, k * s, 1, 1);
        column.width = cw;
        column.height = h;
        columnImage = column.getContext('2d').createImageData(cw, h);
        columnPixels = new Uint32Array(columnImage.data.buffer);
        drawn = key;
        layout();
      }
      // Column 0 of each scanline row: the screen's column 0 through the
      // edge table, for the rows drawn; the canvas is touched only where
      // that changed (the rows of a screen that moves seldom change in
      // column 0), so the compositor has one layer less to compose anew.
      var edge = p.edge;
      var first = -1, last = -1;
      for (var y = Math.max(1, rows.from) * s; y < rows.to * s && y < h; y += s) {
        var v = pixels[(y / s) * p.width];
        var c = (0xFF000000 | edge[v >> 16 & 255] << 16 | edge[v >> 8 & 255] << 8 | edge[v & 255]) >>> 0;
        if (columnPixels[y * cw] === c) continue;
        columnPixels[y * cw] = c;
        if (first < 0) first = y;
        last = y;
      }
      if (first >= 0) column.getContext('2d').putImageData(columnImage, 0, 0, 0, first, cw, last - first + 1);
      return true;
    },
    redraw: function () {},
  };
}

// For the browser tests, which hold both against the emulation's own image.
Module['presenters'] = {
  layers: makeLayersPresenter,
  webgl: makeGlPresenter,
  canvas2d: make2dPresenter,
  heap: function () { return HEAPU8; },
};
