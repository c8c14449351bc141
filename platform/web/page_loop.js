// The frame loop: the program waits in web_wait_frame until the next game
// frame is due by the pacer (pacer.js), each animation frame giving it its
// time; the controllers are read as each frame goes on.
//
// makePageLoop(host, input) returns the calls host_library.js makes
// (waitFrame, frameBegin) and the hooks for a page that drives the game
// (a replay):
//   pause(on)          no frame runs while on (the picture stays)
//   setSpeed(f)        f game frames a 1/60 s from now on (1: real time)
//   onFrame(callback)  callback(frames) as the program goes on to the next
//                      frame, frames the count begun so far: keys fed then
//                      (input.feed) are in the pump ahead of it, as the
//                      controllers' are
// host.held is the same as pause, for a reader of the composited page (the
// tests keep the last frame on it for a moment).
var PERIOD_MS = 1000 / 60;

function makePageLoop(host, input) {
  var paused = false;
  var frameHooks = [];

  function stopped() { return paused || host.held; }

  // The program goes on: the next frame is due. The controllers are read
  // here, once for each frame, so what they hold is in the pump ahead of it.
  function resume(wakeUp) {
    input.readPads();
    for (var i = 0; i < frameHooks.length; ++i) frameHooks[i](host.frames);
    wakeUp();
  }

  function waitFrame(frameRan, wakeUp) {
    if (frameRan) host.pacer.ran();
    if (host.pacer.due() && !stopped()) {
      resume(wakeUp);
      return;
    }
    host.busyMs += performance.now() - host.runningSince;
    function step(now) {
      host.pacer.tick(now);
      if (!host.pacer.due() || stopped()) {
        requestAnimationFrame(step);
        return;
      }
      host.runningSince = performance.now();
      resume(wakeUp);
    }
    requestAnimationFrame(step);
  }

  function frameBegin() {
    if (host.frames === 0) {
      host.runningSince = performance.now();
      host.pacer.start(host.runningSince);
    }
    ++host.frames;
    input.frameBegun();
  }

  return {
    waitFrame: waitFrame,
    frameBegin: frameBegin,
    pause: function (on) { paused = !!on; },
    setSpeed: function (factor) { host.pacer.setSpeed(factor); },
    onFrame: function (callback) { frameHooks.push(callback); },
  };
}
