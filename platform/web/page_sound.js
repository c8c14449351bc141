// The page's sound output: an AudioWorklet that plays the blocks the
// program's wave queue hands over, resampled when the output runs at
// another rate than the synthesizer's, and started from the first user
// gesture the browser lets start sound.
//
// makePageSound(host) returns the calls host_library.js makes (open,
// close, wanted, feed) and activation(type), told of every key, pointer
// and touch event (page_input.js). host.audio is the open output's state
// (the tests read playing, context and node).
function makePageSound(host) {
  // Keep at least this much sound queued ahead of the output (seconds): a
  // little over three frames, so one late frame does not run it dry.
  var AUDIO_LEAD = 0.06;
  // The worklet renders blocks of this many frames.
  var QUANTUM = 128;
  // Never pull more than this at once (seconds), however long the page slept.
  var AUDIO_MOST = 0.25;
  // Where the browser does not say whether the page has a user's
  // activation now, the events that give it one: a key, a click, a mouse
  // button going down, a finger lifting (a touch going down gives none, and
  // a context made or resumed then stays suspended, with a warning).
  var ACTIVATING = { keydown: 1, mousedown: 1, click: 1, touchend: 1, pointerup: 1 };

  // The worklet: plays the chunks it is sent in order, silence when it has
  // none, and says how many frames it had to fill with silence. A chunk is
  // interleaved stereo, the synthesizer's 16-bit samples as they are
  // (Int16Array, scaled here) or the resampler's floats (Float32Array).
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
          // v / 32768 exactly, for 16-bit samples.
          const scale = chunk.BYTES_PER_ELEMENT === 2 ? 1 / 32768 : 1;
          while (i < n && this.offset < chunk.length) {
            left[i] = chunk[this.offset] * scale;
            right[i] = chunk[this.offset + 1] * scale;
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

  function open(rate) {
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
    };
    return 1;
  }

  function close() {
    var audio = host.audio;
    host.audio = null;
    if (audio && audio.context) audio.context.close();
  }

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

  // How far ahead of the output to keep the worklet's queue (output
  // frames). At low rates the browser renders several blocks at once to
  // fill its device's buffer (at 3000 Hz Chromium takes 384 frames, 0.128
  // s, in one go: outputLatency), so the queue must hold that burst, two
  // blocks more and a frame's worth past it, whatever the rate; at the
  // usual rates that is below AUDIO_LEAD, which holds.
  function leadFor(context) {
    var rate = context.sampleRate;
    var burst = Math.max(context.outputLatency || 0, context.baseLatency || 0, QUANTUM / rate);
    return Math.ceil(Math.max(AUDIO_LEAD, burst + 2 * QUANTUM / rate + 1 / 60) * rate);
  }

  // Source frames the output wants now.
  function wanted(discardPtr) {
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
      // Read each time: the output's latency is known once it runs.
      var need = leadFor(audio.context) - lead;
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
  }

  // The samples go to the worklet as they are, copied in one go (it scales
  // them as it plays them), unless they are resampled first: the page's
  // thread touches no sample one by one at the synthesizer's rate.
  function feed(ptr, count) {
    var audio = host.audio;
    if (!audio || !audio.playing) return;
    var from = ptr >> 1, to = from + count * 2;
    var chunk;
    if (audio.resampler) {
      var samples = HEAP16.subarray(from, to);
      var floats = new Float32Array(count * 2);
      for (var i = 0; i < floats.length; ++i) floats[i] = samples[i] / 32768;
      chunk = audio.resampler.process(floats);
    } else {
      chunk = HEAP16.slice(from, to);
    }
    audio.posted += chunk.length >> 1;
    audio.node.port.postMessage(chunk, [chunk.buffer]);
  }

  // Sound starts on the first event that comes with the user's activation
  // (navigator.userActivation, where the browser has it), and only then:
  // nothing is made or resumed before, so the browser warns of nothing.
  function activation(type, pointerType) {
    var user = navigator.userActivation;
    var active = user ? user.isActive
        : ACTIVATING[type] || (type === 'pointerdown' && pointerType === 'mouse');
    if (active) startAudio();
  }

  return { open: open, close: close, wanted: wanted, feed: feed, activation: activation };
}
