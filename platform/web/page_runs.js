// Runs in the page: the game records every run as it is played (its module
// exports web_run_pack and the rest, tools/quillar/web_runs.cpp); here the
// page makes the link of the last run ended, hands it to the share sheet or
// the clipboard, and replays a link it is opened with.
//
// A link is the page's address with #run= and the run's packed bytes,
// deflated (zlib, with its checksum: the browser's CompressionStream) and
// base64url; quillar-record --run and quillar --replay read the same
// links. Opened with one, the page inflates it before the program starts
// and passes the bytes as its arguments ("--replay", base64url); the game
// then plays the run's seed and keys and ignores the player's until the
// run's end. #seed=N plays that run's field with the player's own keys.
//
// The controls sit in the page's #runs box beside the picture, outside it
// (index.html): "share this run" once a run has ended, and while a replay
// plays its label and pause, 1x, 2x, 4x, restart and "play this field".
// Module['runs'] is the page's handle on them (the tests use it):
//   link()      a promise of the link of the last run ended (or of the run so far)
//   share()     link() to the share sheet, else the clipboard
//   state()     'play', 'replay' or 'replayed'
//   error       why the link opened could not be replayed ('' if it could)
var pageRuns = (function () {
  var BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  // A packed run holds at most a few megabytes (tools/run/run.h).
  var MOST_PACKED_BYTES = 4 << 20;
  var runs = { error: '' };

  function toBase64url(bytes) {
    var out = '', i = 0;
    for (; i + 3 <= bytes.length; i += 3) {
      var v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
      out += BASE64URL[v >> 18 & 63] + BASE64URL[v >> 12 & 63] + BASE64URL[v >> 6 & 63] + BASE64URL[v & 63];
    }
    if (i < bytes.length) {
      var w = bytes[i] << 16 | (i + 1 < bytes.length ? bytes[i + 1] << 8 : 0);
      out += BASE64URL[w >> 18 & 63] + BASE64URL[w >> 12 & 63];
      if (i + 1 < bytes.length) out += BASE64URL[w >> 6 & 63];
    }
    return out;
  }

  function fromBase64url(text) {
    if (text.length % 4 === 1 || /[^A-Za-z0-9_-]/.test(text)) return null;
    var bytes = new Uint8Array(Math.floor(text.length * 3 / 4)), acc = 0, bits = 0, n = 0;
    for (var i = 0; i < text.length; ++i) {
      acc = (acc << 6 | BASE64URL.indexOf(text[i])) & 0xFFFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes[n++] = acc >> bits & 0xFF;
      }
    }
    return bytes;
  }

  function through(bytes, stream) {
    return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer()
      .then(function (buffer) { return new Uint8Array(buffer); });
  }

  // Inflates at most MOST_PACKED_BYTES, stopping at once past that.
  function inflate(bytes) {
    var reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    var parts = [], total = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) {
          var out = new Uint8Array(total), at = 0;
          parts.forEach(function (p) { out.set(p, at); at += p.length; });
          return out;
        }
        total += r.value.length;
        if (total > MOST_PACKED_BYTES) {
          reader.cancel();
          throw new Error('the link unpacks to more than a run can hold');
        }
        parts.push(r.value);
        return next();
      });
    }
    return next();
  }

  // The link or the field the page was opened with.
  var hash = location.hash;
  var linked = /^#run=([A-Za-z0-9_-]*)$/.exec(hash);
  var seeded = /^#seed=([0-9]{1,20})$/.exec(hash);
  Module['arguments'] = Module['arguments'] || [];
  if (linked) {
    Module['preRun'] = [].concat(Module['preRun'] || [], function () {
      addRunDependency('quillar-run');
      var bytes = fromBase64url(linked[1]);
      (bytes && bytes.length ? inflate(bytes) : Promise.reject(new Error('the link is not base64url text')))
        .then(function (packed) { Module['arguments'].push('--replay', toBase64url(packed)); },
              function (e) {
                runs.error = /unpacks/.test(e.message) || /base64url/.test(e.message) ? e.message
                  : 'the link is damaged or cut short';
              })
        .then(function () { removeRunDependency('quillar-run'); });
    });
  } else if (seeded) {
    Module['arguments'].push('--seed', seeded[1]);
  }

  function pageAddress() { return location.href.replace(/#.*$/, ''); }

  runs.link = function () {
    var size = Module['_web_run_pack']();
    var at = Module['_web_run_bytes']();
    var packed = HEAPU8.slice(at, at + size);
    return through(packed, new CompressionStream('deflate')).then(function (deflated) {
      return pageAddress() + '#run=' + toBase64url(deflated);
    });
  };

  function cString(at) {
    var end = at;
    while (HEAPU8[end]) ++end;
    return new TextDecoder().decode(HEAPU8.subarray(at, end));
  }

  function element(id) { return document.getElementById(id); }
  function say(text) { var s = element('runs-status'); if (s) s.textContent = text; }

  runs.share = function () {
    return runs.link().then(function (url) {
      if (navigator.share) {
        return navigator.share({ title: 'QUILLAR', text: 'A run of QUILLAR', url: url })
          .then(function () { say('shared'); }, function () { say(''); });
      }
      if (navigator.clipboard && navigator.clipboard.writeText)
        return navigator.clipboard.writeText(url).then(function () { say('link copied'); },
          function () { say(url); });
      say(url);
    });
  };

  runs.state = function () {
    if (!Module['_web_replay_state']) return 'play';
    return ['play', 'replay', 'replayed'][Module['_web_replay_state']()];
  };

  // The controls, once the page and the program are there.
  var shownState = '', endedSeen = 0, errorAsked = false;
  function show(id, on) { var e = element(id); if (e) e.hidden = !on; }

  function onFrame() {
    // A run the game refused (another version, events past its end...).
    if (!errorAsked && Module['_web_replay_error']) {
      errorAsked = true;
      var why = cString(Module['_web_replay_error']());
      if (why) {
        runs.error = why;
        say('This link cannot be replayed: ' + why);
      }
    }
    var state = runs.state();
    if (state !== shownState) {
      shownState = state;
      show('runs-replay', state === 'replay');
      show('runs-label', state !== 'play');
      var label = element('runs-label');
      if (label) label.textContent = state === 'replay' ? 'Replay' : 'Replay ended: you play on';
      show('runs-field', state !== 'play');
      webHost.input.ignorePlayer(state === 'replay');
    }
    var ended = Module['_web_runs_ended'] ? Module['_web_runs_ended']() : 0;
    if (ended !== endedSeen) {
      endedSeen = ended;
      show('runs-share', ended > 0);
    }
  }

  function listen() {
    var click = function (id, action) { var e = element(id); if (e) e.addEventListener('click', action); };
    click('runs-share', function () { runs.share(); });
    click('runs-pause', function () {
      runs.paused = !runs.paused;
      webHost.loop.pause(runs.paused);
      element('runs-pause').textContent = runs.paused ? 'play' : 'pause';
    });
    [1, 2, 4].forEach(function (f) { click('runs-x' + f, function () { webHost.loop.setSpeed(f); }); });
    click('runs-restart', function () { location.reload(); });
    click('runs-field', function () {
      location.hash = '#seed=' + cString(Module['_web_run_seed']());
      location.reload();
    });
    if (runs.error) say('This link cannot be replayed: ' + runs.error);
    webHost.loop.onFrame(onFrame);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen);
  else listen();
  return runs;
})();
Module['runs'] = pageRuns;
