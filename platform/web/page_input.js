// The page's keys for the program: the keyboard, fingers on the on-screen
// buttons and gestures on the picture, game controllers, and focus. Every
// change goes into host.events, which the program pumps (page_host.js).
//
// makePageInput(host, onActivation) returns:
//   listen()         attaches the page's listeners
//   frameBegun()     lets go of the swipes and taps the game has seen
//   readPads()       reads the controllers, once a frame
//   feed(code, down) holds or lets go of a virtual key from a script (a
//                    replay): a source of its own, counted like the others
//   ignorePlayer(on) while on, the player's keyboard, fingers and
//                    controllers hold nothing (what they held lets go), so
//                    only what is fed plays
// onActivation(type, pointerType) is told of every key, pointer, mouse and
// touch event that may let the page start its sound (page_sound.js decides
// which count).
var VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
var EVENT_KEY = 1, EVENT_FOCUS = 2;

function makePageInput(host, onActivation) {
  // KeyboardEvent.code to virtual-key code.
  var KEY_CODES = {
    Space: VK_SPACE, ArrowLeft: VK_LEFT, ArrowUp: VK_UP, ArrowRight: VK_RIGHT, ArrowDown: VK_DOWN,
    Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Tab: 0x09, Backspace: 0x08,
    ShiftLeft: 0xA0, ShiftRight: 0xA1, ControlLeft: 0xA2, ControlRight: 0xA3,
    AltLeft: 0xA4, AltRight: 0xA5,
  };
  for (var c = 0; c < 26; ++c) KEY_CODES['Key' + String.fromCharCode(65 + c)] = 65 + c;
  for (var d = 0; d < 10; ++d) KEY_CODES['Digit' + d] = 0x30 + d;
  // The game's own keys: the page must not scroll or move focus on them.
  var GAME_KEYS = { Space: 1, ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1 };
  // The on-screen buttons' names (their data-key) to virtual-key codes.
  var BUTTON_CODES = { Space: VK_SPACE, Left: VK_LEFT, Up: VK_UP, Right: VK_RIGHT, Down: VK_DOWN };

  // A finger that moves this far (CSS pixels) from where it touched the
  // picture is a swipe; one that lifts before that is a tap.
  var SWIPE_DISTANCE = 24;
  // A game controller's stick holds its arrow past half its travel and lets
  // go below a third, as on the desktop.
  var STICK_PRESS = 16384 / 32767;
  var STICK_RELEASE = 10923 / 32767;

  // Each source of a key (a key of the keyboard, a finger on a button, a
  // swipe, a button of a controller, a script) holds at most one code, and
  // sends its own down and up once each; the emulation counts the holders
  // of a code, so a key held two ways stays down until both let go.
  var holds = {};  // source -> the code it holds
  // Swipes and taps waiting to let go: { source, frame they went down }.
  var strokes = [];
  var strokeCount = 0;
  var playerIgnored = false;

  function hold(source, code, down) {
    var held = holds[source];
    if (down && held === code) return;
    if (held !== undefined) {
      delete holds[source];
      host.events.push(EVENT_KEY, held, 0);
    }
    if (down) {
      holds[source] = code;
      host.events.push(EVENT_KEY, code, 1);
    }
  }

  // What the player does, unless a script plays instead.
  function playerHold(source, code, down) {
    if (playerIgnored && down) return;
    hold(source, code, down);
  }

  // A swipe's arrow or a tap's Space: down now, up once the game has
  // polled it down (see frameBegun).
  function stroke(code) {
    if (playerIgnored) return;
    var source = 'stroke' + ++strokeCount;
    hold(source, code, true);
    strokes.push({ source: source, frame: host.frames });
  }

  function onKey(e) {
    var code = KEY_CODES[e.code];
    if (code === undefined) return;
    if (GAME_KEYS[e.code] && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
    var down = e.type === 'keydown';
    // Held keys stay down: repeats change nothing.
    playerHold('key ' + e.code, code, down);
    onActivation(e.type);
  }

  function onFocus(gained) {
    // Losing focus releases every key in the emulation; every source here
    // starts again from nothing held, so a finger or a controller button
    // still down counts again only once it is pressed anew.
    if (!gained) {
      holds = {};
      strokes = [];
      fingers = {};
      showButtons();
    }
    host.events.push(EVENT_FOCUS, gained ? 1 : 0, 0);
  }

  // ---- Fingers ----------------------------------------------------------------

  // Every finger on the page, by touch identifier: on a button
  // ({ button }), or a gesture on the picture ({ x, y, swiped }).
  var fingers = {};

  function buttonAt(touch) {
    var element = document.elementFromPoint(touch.clientX, touch.clientY);
    var button = element && element.closest ? element.closest('[data-key]') : null;
    return button && BUTTON_CODES[button.dataset.key] !== undefined ? button : null;
  }

  // The buttons show as pressed while a finger holds them.
  function showButtons() {
    var held = new Set();
    for (var id in fingers) if (fingers[id].button) held.add(fingers[id].button);
    var buttons = document.querySelectorAll('[data-key]');
    for (var i = 0; i < buttons.length; ++i) buttons[i].classList.toggle('held', held.has(buttons[i]));
  }

  function fingerOn(id, button) {
    var finger = fingers[id];
    finger.button = button;
    if (button) playerHold('finger ' + id, BUTTON_CODES[button.dataset.key], true);
    else hold('finger ' + id, 0, false);
    showButtons();
  }

  function onTouch(e) {
    // No scrolling, zooming, text selection or long-press menu: the page
    // is the game's, every touch of it.
    if (e.cancelable) e.preventDefault();
    onActivation(e.type);
    for (var i = 0; i < e.changedTouches.length; ++i) {
      var touch = e.changedTouches[i];
      var id = touch.identifier;
      var finger = fingers[id];
      if (e.type === 'touchstart') {
        var button = buttonAt(touch);
        fingers[id] = { button: null, x: touch.clientX, y: touch.clientY, swiped: false, onButton: !!button };
        if (button) fingerOn(id, button);
        continue;
      }
      if (!finger) continue;
      if (e.type === 'touchmove') {
        if (finger.onButton) {
          // Sliding off a button lets it go; onto another presses that.
          var under = buttonAt(touch);
          if (under !== finger.button) fingerOn(id, under);
        } else if (!finger.swiped) {
          var dx = touch.clientX - finger.x;
          var dy = touch.clientY - finger.y;
          if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE_DISTANCE) {
            finger.swiped = true;
            if (Math.abs(dx) > Math.abs(dy)) stroke(dx < 0 ? VK_LEFT : VK_RIGHT);
            else stroke(dy < 0 ? VK_UP : VK_DOWN);
          }
        }
        continue;
      }
      // Lifted or cancelled.
      if (finger.onButton) fingerOn(id, null);
      else if (e.type === 'touchend' && !finger.swiped) stroke(VK_SPACE);
      delete fingers[id];
    }
  }

  // ---- Game controllers ---------------------------------------------------------

  // What each controller slot held when last read, by the pad's id, so a
  // controller unplugged (or another in its slot) lets its keys go.
  var padIds = [];
  var padsReadAt = -1;  // the frame the controllers were last read for

  function padHold(index, name, code, down) { playerHold('pad' + index + ' ' + name, code, down); }

  function padRelease(index) {
    var prefix = 'pad' + index + ' ';
    for (var source in holds) if (source.lastIndexOf(prefix, 0) === 0) hold(source, 0, false);
  }

  // One direction of a stick, with hysteresis.
  function padStick(index, name, code, travel) {
    if (travel >= STICK_PRESS) padHold(index, name, code, true);
    else if (travel < STICK_RELEASE) padHold(index, name, code, false);
  }

  // The d-pad and the left stick hold the arrows, A and Start hold Space
  // (the standard mapping's buttons 12 to 15, 0 and 9; a controller
  // without that mapping gives its first stick and first button only).
  function readPads() {
    if (padsReadAt === host.frames) return;
    padsReadAt = host.frames;
    if (!navigator.getGamepads) return;
    var pads;
    try {
      pads = navigator.getGamepads() || [];
    } catch (refused) {
      return;  // a page the browser does not let read them
    }
    var slots = Math.max(pads.length, padIds.length);
    for (var i = 0; i < slots; ++i) {
      var pad = pads[i];
      var id = pad && pad.connected ? pad.id : null;
      if (padIds[i] != null && padIds[i] !== id) padRelease(i);
      padIds[i] = id;
      if (id === null) continue;
      var buttons = pad.buttons || [];
      var standard = pad.mapping === 'standard';
      var pressed = function (n) { return !!(buttons[n] && buttons[n].pressed); };
      padHold(i, 'a', VK_SPACE, pressed(0));
      padHold(i, 'start', VK_SPACE, standard && pressed(9));
      padHold(i, 'up', VK_UP, standard && pressed(12));
      padHold(i, 'down', VK_DOWN, standard && pressed(13));
      padHold(i, 'left', VK_LEFT, standard && pressed(14));
      padHold(i, 'right', VK_RIGHT, standard && pressed(15));
      var x = pad.axes && pad.axes.length > 1 ? pad.axes[0] : 0;
      var y = pad.axes && pad.axes.length > 1 ? pad.axes[1] : 0;
      padStick(i, 'stick left', VK_LEFT, -x);
      padStick(i, 'stick right', VK_RIGHT, x);
      padStick(i, 'stick up', VK_UP, -y);
      padStick(i, 'stick down', VK_DOWN, y);
    }
  }

  function listen() {
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', function () { onFocus(false); });
    window.addEventListener('focus', function () { onFocus(true); });
    document.addEventListener('visibilitychange', function () {
      onFocus(document.visibilityState === 'visible' && document.hasFocus());
    });
    var touchOptions = { passive: false };
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
      document.addEventListener(type, onTouch, touchOptions);
    });
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    ['pointerdown', 'pointerup', 'mousedown', 'click'].forEach(function (type) {
      window.addEventListener(type, function (e) { onActivation(type, e.pointerType); });
    });
  }

  return {
    listen: listen,
    readPads: readPads,
    frameBegun: function () {
      // A swipe or tap that went down while frame F waited was polled down
      // by frame F + 1; it lets go as frame F + 2 begins, so F + 3 sees it up.
      while (strokes.length && host.frames >= strokes[0].frame + 2) hold(strokes.shift().source, 0, false);
    },
    feed: function (code, down) { hold('script ' + code, code, down); },
    ignorePlayer: function (on) {
      playerIgnored = !!on;
      if (!playerIgnored) return;
      for (var source in holds) if (source.lastIndexOf('script ', 0) !== 0) hold(source, 0, false);
      strokes = [];
    },
  };
}
