// Sample-rate conversion for the browser host's sound, for browsers whose
// audio output refuses the synthesizer's rate: interleaved stereo float
// samples in, the same at the output's rate out, streamed chunk by chunk
// (the result does not depend on how the input is cut).
//
// A windowed-sinc low-pass (Kaiser window, about 80 dB down from the
// Nyquist frequency of the lower of the two rates on, flat to 0.42 of that
// rate: against aliases going down, against images going up) evaluated
// at each output sample's position in the input, from a table of the
// kernel at 512 points per input sample with linear interpolation between
// them. Plain JavaScript with no page objects: the page's glue and the
// tests use the same function.
function makeResampler(inRate, outRate) {
  var PHASES = 512;
  var STOP_DB = 80;
  var lower = Math.min(outRate, inRate);
  var passEdge = 0.42 * lower;
  var stopEdge = 0.5 * lower;
  var cutoff = (passEdge + stopEdge) / 2 / inRate;  // cycles per input sample
  var width = 2 * Math.PI * (stopEdge - passEdge) / inRate;
  var taps = Math.ceil((STOP_DB - 7.95) / (2.285 * width)) + 1;
  var half = Math.ceil(taps / 2);  // kernel spans (-half, half) input samples
  var beta = 0.1102 * (STOP_DB - 8.7);

  function besselI0(x) {
    var sum = 1, term = 1, k = 1;
    while (term > 1e-12 * sum) {
      term *= (x / (2 * k)) * (x / (2 * k));
      sum += term;
      ++k;
    }
    return sum;
  }

  var table = new Float64Array(2 * half * PHASES + 2);
  var i0beta = besselI0(beta);
  for (var j = 0; j < table.length - 1; ++j) {
    var x = j / PHASES - half;
    var r = x / half;
    var window = Math.abs(r) < 1 ? besselI0(beta * Math.sqrt(1 - r * r)) / i0beta : 0;
    var arg = 2 * cutoff * x;
    var sinc = x === 0 ? 1 : Math.sin(Math.PI * arg) / (Math.PI * arg);
    table[j] = 2 * cutoff * sinc * window;
  }

  // Positions are kept in whole units of 1 / outRate input frames, so that
  // they come out the same however the input is cut.
  var inStep = Math.round(inRate);
  var outStep = Math.round(outRate);
  // Input frames kept: the last 2 * half before the next output's reach,
  // zeros at the start.
  var history = new Float32Array(2 * 2 * half);
  var frames = 2 * half;       // frames held in history
  var posUnits = half * outStep;  // next output's position in history

  function kernel(x) {  // x in (-half, half)
    var f = (x + half) * PHASES;
    var k = Math.floor(f);
    var t = f - k;
    return table[k] + (table[k + 1] - table[k]) * t;
  }

  return {
    taps: 2 * half,
    // Interleaved stereo in, interleaved stereo out.
    process: function (input) {
      var inFrames = input.length >> 1;
      if (frames * 2 + input.length > history.length) {
        var grown = new Float32Array((frames + inFrames) * 2);
        grown.set(history.subarray(0, frames * 2));
        history = grown;
      }
      history.set(input, frames * 2);
      frames += inFrames;
      var reach = (frames - half) * outStep;  // positions below this have their input
      var count = Math.max(0, Math.ceil((reach - posUnits) / inStep));
      var out = new Float32Array((count + 1) * 2);
      var n = 0;
      while (posUnits < reach) {
        var centre = Math.floor(posUnits / outStep);
        var frac = (posUnits - centre * outStep) / outStep;
        var left = 0, right = 0;
        for (var s = centre - half + 1; s <= centre + half; ++s) {
          var w = kernel(centre - s + frac);
          left += w * history[2 * s];
          right += w * history[2 * s + 1];
        }
        out[n++] = left;
        out[n++] = right;
        posUnits += inStep;
      }
      // Drop what no later output reaches.
      var keep = Math.floor(posUnits / outStep) - half + 1;
      if (keep > 0) {
        history.copyWithin(0, keep * 2, frames * 2);
        frames -= keep;
        posUnits -= keep * outStep;
      }
      return n === out.length ? out : out.subarray(0, n);
    },
  };
}
