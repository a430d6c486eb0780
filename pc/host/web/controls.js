// The page's touch controls and the browser's game pads. Both hand the program numbers only
// (Module.padEvent and Module.keyEvent, library.js); what a button or a stick does in the
// game is the input core's, the same for the desktop's controllers (pc/host/pad_mapping.h).
//  - The touch controls are one more standard pad: the stick is its left stick, the fire
//    pad its right stick (always fully deflected, towards the finger), the two stop buttons
//    its triggers (stop moving: the right mouse button; stop firing: the left one). The
//    keys of the game's own screens are keys by their code.
//  - Standard gamepads are read at each animation frame while one is plugged in; what
//    changed is passed on: plugged in or out, a button by its standard number, an axis.
(function() {
  'use strict';
  var kPad = 9, kButton = 10, kAxis = 11;  // the host's event kinds (page.h)
  var kTouchPad = -1;                     // the touch controls' pad number
  var kFull = 32767;

  var run = null;  // the run of the program that takes the input (each is its own Module)
  var played = 0;  // hides the keys of the game's screens once play has gone on a while
  function padEvent(kind, pad, a, b) {
    if (run && run.finished === null) run.padEvent(kind, pad, a, b);
  }
  function keyEvent(down, code, key) {
    if (run && run.finished === null) run.keyEvent(down, code, key);
  }
  function element(tag, cls, label, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (label) e.setAttribute('aria-label', label);
    if (text) e.textContent = text;
    return e;
  }

  // ---- Touch ----------------------------------------------------------------------------

  var root = document.getElementById('touch');
  var letters = null;
  var touchOn = false;

  // [code, what the game calls it, text shown, key]: the keys of the game's screens, then
  // two for play as well. The text and the key are the code unless given.
  var leftKeys = [['F1', 'F1 Easy'], ['F2', 'F2 Normal'], ['F3', 'F3 Hard'],
                  ['F4', 'F4 Your choice'], ['F5', 'F5 Instructions']];
  var rightKeys = [['Enter', 'Enter Continue']];
  var playKeys = [['Escape', 'Escape Quit', 'Esc'], ['Pause', 'Pause']];
  // The fire pad's eight ways, clockwise from up, each with its number pad key.
  var ways = ['up', 'up right', 'right', 'down right', 'down', 'down left', 'left', 'up left'];
  var wayKeys = '89632147';

  function keyButton(k, screen) {
    var b = element('button', screen ? 'screen-key' : '', k[1], k[2] || k[0]);
    b.dataset.code = k[0];
    b.dataset.key = k[3] || k[0];
    return b;
  }

  function build() {
    var left = element('div', 'side'), right = element('div', 'side');
    left.id = 'touch-left';
    right.id = 'touch-right';
    var keysL = element('div', 'keys'), keysR = element('div', 'keys');
    leftKeys.forEach(function(k) { keysL.appendChild(keyButton(k, true)); });
    rightKeys.forEach(function(k) { keysR.appendChild(keyButton(k, true)); });
    playKeys.forEach(function(k) { keysR.appendChild(keyButton(k, false)); });
    var abc = element('button', 'screen-key', 'Letters for the initials', 'A-Z');
    abc.dataset.toggle = 'letters';
    keysR.appendChild(abc);

    var stickRoom = element('div', 'room');
    var stick = element('div', 'ring', 'Steer (the mouse)');
    stick.setAttribute('role', 'group');
    stick.dataset.stick = '0';
    stick.appendChild(element('div', 'knob'));
    stickRoom.appendChild(stick);
    var stop = element('button', 'hold', 'Stop moving (right button)', 'Stop moving');
    stop.dataset.axis = '4';

    var fireRoom = element('div', 'room');
    var fire = element('div', 'ring fire', 'Fire');
    fire.setAttribute('role', 'group');
    fire.dataset.stick = '2';
    fire.dataset.full = '1';
    ways.forEach(function(w, i) {
      var s = element('span', 'way', 'Fire ' + w + ' (' + wayKeys[i] + ')',
                      String.fromCharCode(0x2190 + [1, 7, 2, 8, 3, 9, 0, 6][i]));
      s.setAttribute('role', 'button');
      var a = i * Math.PI / 4;
      s.style.left = (50 + 36 * Math.sin(a)).toFixed(1) + '%';
      s.style.top = (50 - 36 * Math.cos(a)).toFixed(1) + '%';
      fire.appendChild(s);
    });
    fire.appendChild(element('div', 'knob'));
    fireRoom.appendChild(fire);
    var hold = element('button', 'hold', 'Stop firing (left button)', 'Stop firing');
    hold.dataset.axis = '5';

    left.appendChild(keysL);
    left.appendChild(stickRoom);
    left.appendChild(stop);
    right.appendChild(keysR);
    right.appendChild(fireRoom);
    right.appendChild(hold);

    letters = element('div', '', 'Initials');
    letters.id = 'letters';
    letters.hidden = true;
    for (var c = 65; c <= 90; c++) {
      var ch = String.fromCharCode(c);
      letters.appendChild(keyButton(['Key' + ch, 'Letter ' + ch, ch, ch.toLowerCase()], true));
    }
    letters.appendChild(keyButton(['Space', 'Space', 'Space', ' '], true));
    var close = element('button', 'close', 'Close the letters', 'Close');
    close.dataset.toggle = 'letters';
    letters.appendChild(close);

    root.appendChild(left);
    root.appendChild(right);
    root.appendChild(letters);
  }

  // The touch controls appear on a device whose main pointer is a finger, or at the first
  // touch; the picture then makes room for them (the page's own layout, index.html).
  function showTouch() {
    if (touchOn) return;
    touchOn = true;
    build();
    root.hidden = false;
    document.body.classList.add('touch');
    padEvent(kPad, kTouchPad, 1, 0);
  }

  // The letters take the sticks' room, below the keys.
  function showLetters(on) {
    var top = 0;
    root.querySelectorAll('.keys').forEach(function(k) {
      top = Math.max(top, k.getBoundingClientRect().bottom);
    });
    var side = document.getElementById('touch-left').getBoundingClientRect().top;
    letters.style.marginTop = Math.max(0, top - side) + 'px';
    letters.hidden = !on;
    root.classList.toggle('letters', on);
  }

  // Where a finger is on a stick: its axes, -1..1 each; the fire pad points all the way.
  function aim(ring, t) {
    var r = ring.getBoundingClientRect();
    var half = r.width / 2;
    var x = (t.clientX - r.left - half) / half, y = (t.clientY - r.top - half) / half;
    var length = Math.sqrt(x * x + y * y);
    if (ring.dataset.full) {
      if (length < 0.15) x = y = length = 0;
      else x /= length, y /= length;
    } else if (length > 1) {
      x /= length, y /= length;
    }
    setStick(ring, x, y);
  }
  function setStick(ring, x, y) {
    var axis = Number(ring.dataset.stick);
    padEvent(kAxis, kTouchPad, axis, Math.round(x * kFull));
    padEvent(kAxis, kTouchPad, axis + 1, Math.round(y * kFull));
    var knob = ring.querySelector('.knob');
    knob.style.transform = 'translate(' + (x * 30).toFixed(1) + '%,' + (y * 30).toFixed(1) + '%)';
  }

  var fingers = {};  // a touch's identifier -> the control it began on
  function controlOf(t) {
    var e = t.target;
    return e && e.closest ? e.closest('[data-stick],[data-code],[data-axis],[data-toggle]') : null;
  }
  function press(c, t) {
    c.classList.add('down');
    if (c.dataset.stick) aim(c, t);
    else if (c.dataset.axis) padEvent(kAxis, kTouchPad, Number(c.dataset.axis), kFull);
    else if (c.dataset.code) keyEvent(true, c.dataset.code, c.dataset.key);
    else if (c.dataset.toggle) showLetters(letters.hidden);
  }
  function release(c) {
    if (Object.keys(fingers).some(function(id) { return fingers[id] === c; })) return;
    c.classList.remove('down');
    if (c.dataset.stick) setStick(c, 0, 0);
    else if (c.dataset.axis) padEvent(kAxis, kTouchPad, Number(c.dataset.axis), 0);
    else if (c.dataset.code) keyEvent(false, c.dataset.code, c.dataset.key);
  }

  function onTouch(e) {
    // The page's panel keeps its own taps; everywhere else a touch is the game's, and no
    // mouse events follow it (so the pointer is never locked, nor the page zoomed).
    var panel = document.getElementById('panel');
    if (panel && panel.contains(e.target)) return;
    if (e.cancelable) e.preventDefault();
    if (e.type === 'touchstart') showTouch();
    if (run && e.type === 'touchend') run.resumeAudio();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      var c;
      if (e.type === 'touchstart') {
        c = controlOf(t);
        if (!c) continue;
        fingers[t.identifier] = c;
        press(c, t);
      } else if (e.type === 'touchmove') {
        c = fingers[t.identifier];
        if (c && c.dataset.stick) aim(c, t);
      } else {
        c = fingers[t.identifier];
        delete fingers[t.identifier];
        if (c) release(c);
      }
    }
  }
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(type) {
    document.addEventListener(type, onTouch, {passive: false});
  });
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouch();

  // ---- Game pads ------------------------------------------------------------------------

  var pads = {};  // a plugged-in pad's index -> what was last passed on: {b: [], a: []}
  var polling = false, warned = {};

  function level(v) {  // -1..1 to the core's range, in steps small noise does not cross
    v = Math.max(-1, Math.min(1, Number(v) || 0));
    return Math.min(kFull, Math.round(v * 128) * 256);
  }
  function readPads() {
    var list = [];
    try {
      list = navigator.getGamepads ? navigator.getGamepads() : [];
    } catch (e) {
      list = [];
    }
    var seen = {};
    for (var i = 0; i < list.length; i++) {
      var p = list[i];
      if (!p || p.connected === false) continue;
      if (p.mapping !== 'standard') {
        if (!warned[p.index]) showNote('This controller has no standard layout: ' + p.id);
        warned[p.index] = true;
        continue;
      }
      seen[p.index] = true;
      var s = pads[p.index];
      if (!s) {
        s = pads[p.index] = {b: [], a: [0, 0, 0, 0, 0, 0]};
        padEvent(kPad, p.index, 1, 0);
      }
      for (var b = 0; b < p.buttons.length; b++) {
        var down = !!(p.buttons[b] && p.buttons[b].pressed);
        if (down === !!s.b[b]) continue;
        s.b[b] = down;
        padEvent(kButton, p.index, b, down ? 1 : 0);
      }
      var trigger = function(n) { return p.buttons[n] ? p.buttons[n].value : 0; };
      var axes = [p.axes[0], p.axes[1], p.axes[2], p.axes[3], trigger(6), trigger(7)];
      for (var a = 0; a < axes.length; a++) {
        var v = level(axes[a]);
        if (v === s.a[a]) continue;
        s.a[a] = v;
        padEvent(kAxis, p.index, a, v);
      }
    }
    Object.keys(pads).forEach(function(k) {
      if (seen[k]) return;
      delete pads[k];
      padEvent(kPad, Number(k), 0, 0);
    });
    return Object.keys(pads).length > 0;
  }
  function poll() {
    polling = false;
    if (!run) return;  // the program starts reading them once it runs
    if (readPads()) {
      polling = true;
      requestAnimationFrame(poll);
    }
  }
  function startPolling() {
    if (!polling) poll();
  }
  window.addEventListener('gamepadconnected', startPolling);
  window.addEventListener('gamepaddisconnected', startPolling);

  // ---- What the program tells ----------------------------------------------------------

  var note = document.getElementById('pad-note');
  var noteTimer = 0;
  // A line over the top of the picture for two seconds (the letter chosen on a pad: the
  // desktop shows it in the window's title).
  function showNote(text) {
    var r = document.getElementById('screen').getBoundingClientRect();
    note.style.top = (r.top + 8) + 'px';
    note.style.left = (r.left + r.width / 2) + 'px';
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function() { note.hidden = true; }, 2000);
  }

  // Each run of the program, as it starts: its pads (the touch controls among them) are
  // plugged in afresh, with where their sticks are; a button held now is not a press.
  function started(r) {
    run = r;
    var blocked = r.onBlocked;
    // A new run has no screen of its own yet: the keys of the last one go now, not a second
    // after it left its screen, when this run may already wait on its title.
    clearTimeout(played);
    root.classList.remove('screen');
    if (letters) showLetters(false);
    r.onNote = showNote;
    // The keys of the game's screens show while it waits on one: between two keys it stops
    // waiting for a moment, so they go only once it has not waited for a while (play).
    r.onBlocked = function(on) {
      if (blocked) blocked(on);
      clearTimeout(played);
      if (on) {
        root.classList.add('screen');
        return;
      }
      played = setTimeout(function() {
        root.classList.remove('screen');
        if (letters) showLetters(false);
      }, 1000);
    };
    if (touchOn) padEvent(kPad, kTouchPad, 1, 0);
    Object.keys(pads).forEach(function(k) {
      padEvent(kPad, Number(k), 1, 0);
      pads[k].a.forEach(function(v, a) { if (v) padEvent(kAxis, Number(k), a, v); });
    });
    startPolling();
  }
  window.zxControls = {started: started};
})();
