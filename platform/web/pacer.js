// Frame pacing for the browser host: one game frame per period of elapsed
// time, counted in credits from the animation frames' time stamps.
//
// A frame may run while at least one credit (less a small tolerance, so a
// display whose ticks jitter around the period does not skip and then
// double up) is left; each frame spends one. Credits never build up past
// two, so a stall (a hidden tab, a long pause) costs at most one frame of
// catching up. The first frame is free. A 120 or 144 Hz display ticks more
// often than frames are due and some ticks run none; a 30 Hz one runs two a
// tick. Plain JavaScript with no page objects: the page's glue and the
// tests use the same function.
function makeFramePacer(periodMs) {
  var MAX_CREDIT = 2;
  var TOLERANCE = 0.1;
  var credit = 1;
  var last = null;
  return {
    // An animation frame at time now (ms).
    tick: function (now) {
      if (last !== null && now > last) {
        credit += (now - last) / periodMs;
        if (credit > MAX_CREDIT) credit = MAX_CREDIT;
      }
      last = now;
    },
    due: function () { return credit >= 1 - TOLERANCE; },
    ran: function () { credit -= 1; },
  };
}
