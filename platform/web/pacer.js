// Frame pacing for the browser host: one game frame per period of elapsed
// time, counted in credits from the animation frames' time stamps.
//
// A frame may run while at least one credit (less a quarter, so a display
// whose ticks jitter around the period does not skip and then double up)
// is left; each frame spends one. Credits never build up past two and a
// half, so however long a stall (a hidden tab, a long pause), the tick
// after it runs at most one frame of catching up, and no tick runs more
// than two. The first frame is free; start() gives the time it ran. A 120 or
// 144 Hz display ticks more often than frames are due and some ticks run
// none; a 30 Hz one runs two a tick. setSpeed(f) runs f frames a period
// from the next tick on (a replay played faster or slower; the cap on
// credits grows with f above 1). Plain JavaScript with no page objects:
// the page's glue and the tests use the same function.
function makeFramePacer(periodMs) {
  var MAX_CREDIT = 2.5;
  var TOLERANCE = 0.25;
  var credit = 1;
  var last = null;
  var speed = 1;
  return {
    start: function (now) { last = now; },
    // An animation frame at time now (ms).
    tick: function (now) {
      if (last !== null && now > last) {
        credit += (now - last) * speed / periodMs;
        var most = MAX_CREDIT * Math.max(1, speed);
        if (credit > most) credit = most;
      }
      last = now;
    },
    due: function () { return credit >= 1 - TOLERANCE; },
    ran: function () { credit -= 1; },
    setSpeed: function (factor) { speed = factor > 0 ? factor : 1; },
  };
}
