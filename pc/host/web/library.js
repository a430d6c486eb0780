// The browser's side of the web host: timers, input events, the canvas, Web Audio and the
// game's storage. The C++ host calls these; the page (index.html) shows what they report.
mergeInto(LibraryManager.library, {
  $ZX: {
    events: [],        // input waiting for the host: [kind, a, b, code, key, c]
    wake: null,        // resumes the program when it waits for input
    waitTimer: 0,
    channel: null,     // timers started from its messages are never stretched as nested
    posted: [],
    frameAsked: false,
    canvas: null,
    context: null,
    picture: null,     // the program's picture at its prescale, drawn scaled into the canvas
    pictureContext: null,
    image: null,
    imagePtr: 0,
    audio: null,       // the AudioContext, once the page has one
    audioNext: 0,      // audio time at which the next rendered samples start
    audioLatency: 0.05,
    locked: false,
    gain: null,        // the page's mute: what is already queued falls silent at once
    muted: false,
    listening: [],     // [target, type, f, capture]: taken off when the run ends

    on: function(target, type, f, capture) {
      target.addEventListener(type, f, !!capture);
      ZX.listening.push([target, type, f, !!capture]);
    },

    // Asks for one present at the next animation frame.
    presentSoon: function() {
      if (ZX.frameAsked) return;
      ZX.frameAsked = true;
      requestAnimationFrame(function() {
        ZX.frameAsked = false;
        Module['_zx_web_present']();
      });
    },
    post: function(f) {
      ZX.posted.push(f);
      ZX.channel.port2.postMessage(0);
    },
    push: function(e) {
      ZX.events.push(e);
      if (ZX.wake) ZX.post(ZX.fire);
    },
    fire: function() {
      if (!ZX.wake) return;
      var wake = ZX.wake;
      ZX.wake = null;
      clearTimeout(ZX.waitTimer);
      wake();
    },
    modifiers: function(e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
             (e.metaKey ? 8 : 0) | (e.getModifierState('CapsLock') ? 16 : 0) |
             (e.getModifierState('NumLock') ? 32 : 0);
    },
    // Keys the browser would act on itself (scrolling, focus moves, its menu, search).
    keepFromBrowser: function(e) {
      if (e.ctrlKey && !e.altKey && /^Key[A-Z]$/.test(e.code) && e.code !== 'KeyC' &&
          e.code !== 'KeyV' && e.code !== 'KeyR' && e.code !== 'KeyW' && e.code !== 'KeyT')
        return true;
      return !e.ctrlKey && !e.metaKey && e.code !== 'F11' && e.code !== 'F12';
    },
    onKey: function(e) {
      // The page keeps some keys (F12, Tab between its controls, those working a control).
      if (Module['pageKey'] && Module['pageKey'](e)) return;
      if (ZX.keepFromBrowser(e)) e.preventDefault();
      ZX.resumeAudio();
      if (e.type === 'keydown' && e.repeat) return;  // held keys repeat at the PC's rate
      ZX.push([e.type === 'keydown' ? 1 : 2, ZX.modifiers(e), 0, e.code, e.key]);
    },
    onMove: function(e) {
      if (!ZX.locked) return;
      var last = ZX.events.length ? ZX.events[ZX.events.length - 1] : null;
      if (last && last[0] === 3) {
        last[1] += e.movementX;
        last[2] += e.movementY;
      } else {
        ZX.push([3, e.movementX, e.movementY, '', '']);
      }
    },
    onButton: function(e) {
      var bit = e.button === 0 ? 1 : e.button === 2 ? 2 : e.button === 1 ? 4 : 0;
      ZX.resumeAudio();
      if (!ZX.locked) {
        // A click takes the pointer; it never reaches the game.
        if (e.type === 'mousedown' && e.target === ZX.canvas && ZX.canvas.requestPointerLock)
          ZX.canvas.requestPointerLock();
        return;
      }
      e.preventDefault();
      if (bit) ZX.push([4, bit, e.type === 'mousedown' ? 1 : 0, '', '']);
    },
    onLock: function() {
      ZX.locked = document.pointerLockElement === ZX.canvas;
      ZX.push([6, ZX.locked ? 1 : 0, 0, '', '']);
    },
    onActivity: function() {
      ZX.push([5, 0, 0, '', '']);
    },
    // The page's touch controls and game pads (controls.js) hand the host numbers only:
    // pads plugged in and out, their buttons and axes, and keys by their code.
    initControls: function() {
      Module['padEvent'] = function(kind, pad, a, b) {
        if (kind === 9) ZX.resumeAudio();
        ZX.push([kind, pad, a, '', '', b]);
      };
      Module['keyEvent'] = function(down, code, key) {
        ZX.resumeAudio();
        ZX.push([down ? 1 : 2, 0, 0, code, key]);
      };
      Module['resumeAudio'] = ZX.resumeAudio;
      if (window['zxControls']) window['zxControls'].started(Module);
    },
    // The page makes the context (Module.audioContext, a function that makes it once, with
    // the rate ?rate=N asks for), early, while the program loads.
    resumeAudio: function() {
      if (!ZX.audio && Module['audioContext']) ZX.audio = Module['audioContext']();
      if (ZX.audio && ZX.audio.state === 'suspended' && !ZX.audioHeld) ZX.audio.resume();
    },
  },

  zx_web_init__deps: ['$ZX'],
  zx_web_init: function() {
    ZX.channel = new MessageChannel();
    ZX.channel.port1.onmessage = function() {
      var f = ZX.posted.shift();
      if (f) f();
    };
    ZX.canvas = document.getElementById('screen');
    ZX.context = ZX.canvas.getContext('2d', {alpha: false});
    ZX.on(window, 'keydown', ZX.onKey, true);
    ZX.on(window, 'keyup', ZX.onKey, true);
    ZX.on(document, 'mousemove', ZX.onMove);
    ZX.on(document, 'mousedown', ZX.onButton);
    ZX.on(document, 'mouseup', ZX.onButton);
    ZX.on(document, 'contextmenu', function(e) {
      if (e.target === ZX.canvas) e.preventDefault();
    });
    ZX.on(document, 'pointerlockchange', ZX.onLock);
    ZX.on(document, 'visibilitychange', ZX.onActivity);
    ZX.on(window, 'blur', ZX.onActivity);
    ZX.on(window, 'focus', ZX.onActivity);
    // The page fits the picture to its room; the new size is drawn at the next frame, not
    // at the game's next draw.
    Module['onPictureResize'] = function() {
      ZX.push([7, 0, 0, '', '']);
      ZX.presentSoon();
    };
    // Ends the run at its next wait, woken now if it waits for input.
    Module['stopRun'] = function() {
      Module['_zx_web_stop']();
      ZX.push([5, 0, 0, '', '']);
    };
    Module['setSound'] = function(volume, muted) {
      ZX.muted = !!muted;
      if (ZX.gain) ZX.gain.gain.value = ZX.muted ? 0 : 1;
      ZX.push([8, volume, ZX.muted ? 1 : 0, '', '']);
    };
    ZX.muted = Module['settings'] && Module['settings']['mute'] === '1';
    // Audio may start only after a gesture; the context is made now to learn its rate.
    ZX.resumeAudio();
    // Keys pressed while the program loaded (or started again) were kept by the page.
    var held = Module['takeHeldKeys'] ? Module['takeHeldKeys']() : [];
    for (var i = 0; i < held.length; i++) ZX.onKey(held[i]);
    ZX.initControls();
  },

  zx_now: function() {
    return performance.now();
  },

  // Sleeps until performance.now() reaches deadline. Each timer is started from a message,
  // never from a timer's own callback, so the browser does not stretch it.
  zx_sleep_until__deps: ['$ZX'],
  zx_sleep_until: function(deadline) {
    Module['turns']++;
    return Asyncify.handleSleep(function(wakeUp) {
      var check = function() {
        var now = performance.now();
        var left = deadline - now;
        if (left <= 0) {
          if (Module['wakes']) Module['wakes'].push(deadline, now);  // for the benchmarks
          wakeUp();
          return;
        }
        setTimeout(function() { ZX.post(check); }, left);
      };
      ZX.post(check);
    });
  },

  // Waits until the page has what the program reads at its start: the game's folder from the
  // browser's storage and a demo asked for (prerun.js).
  zx_wait_page: function() {
    return Asyncify.handleSleep(function(wakeUp) { Module['whenPageReady'](wakeUp); });
  },

  // Sleeps until input arrives or timeout ms pass (timeout < 0: until input).
  zx_wait_input__deps: ['$ZX'],
  zx_wait_input: function(timeout) {
    return Asyncify.handleSleep(function(wakeUp) {
      ZX.wake = wakeUp;
      if (ZX.events.length) {
        ZX.post(ZX.fire);
      } else if (timeout >= 0) {
        ZX.waitTimer = setTimeout(function() { ZX.post(ZX.fire); }, timeout);
      }
    });
  },

  // The oldest input event: its kind (0: none left), three numbers, and KeyboardEvent.code and
  // .key as text.
  zx_take_event__deps: ['$ZX'],
  zx_take_event: function(numbers, code, key, size) {
    var e = ZX.events.shift();
    if (!e) return 0;
    HEAP32[numbers >> 2] = e[1];
    HEAP32[(numbers >> 2) + 1] = e[2];
    HEAP32[(numbers >> 2) + 2] = e[5] || 0;
    stringToUTF8(e[3], code, size);
    stringToUTF8(e[4], key, size);
    return e[0];
  },

  zx_page_active: function() {
    return document.visibilityState === 'visible' && document.hasFocus() ? 1 : 0;
  },

  // Asks for one present at the next animation frame.
  zx_request_frame__deps: ['$ZX'],
  zx_request_frame: function() {
    ZX.presentSoon();
  },

  // The canvas's size in device pixels, as it is shown (written to size[0], size[1]).
  zx_canvas_size__deps: ['$ZX'],
  zx_canvas_size: function(size) {
    var ratio = window.devicePixelRatio || 1;
    var fit = Module['pictureSize'] && Module['pictureSize']();  // as the page laid it out
    var w = fit ? fit[0] : Math.round(ZX.canvas.clientWidth * ratio);
    var h = fit ? fit[1] : Math.round(ZX.canvas.clientHeight * ratio);
    HEAP32[size >> 2] = Math.max(1, Math.min(w, 4096));
    HEAP32[(size >> 2) + 1] = Math.max(1, Math.min(h, 3072));
  },

  // The program's picture is its sharp prescale (a whole number of pixels for each of the
  // game's); the page puts its changed areas into a canvas of its own and draws that smooth
  // into the visible one, only where they land, at most once an animation frame.
  zx_draw__deps: ['$ZX'],
  zx_draw: function(ptr, pw, ph, w, h, areas, n) {
    var c = ZX.canvas, ctx = ZX.context;
    if (!ZX.picture) {
      ZX.picture = document.createElement('canvas');
      ZX.pictureContext = null;
    }
    var p = ZX.picture;
    if (p.width !== pw || p.height !== ph || !ZX.pictureContext) {
      p.width = pw;
      p.height = ph;
      ZX.pictureContext = p.getContext('2d', {alpha: false});
      ZX.image = null;
    }
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
    if (!ZX.image || ZX.image.data.buffer !== HEAPU8.buffer || ZX.imagePtr !== ptr) {
      ZX.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, pw * ph * 4), pw, ph);
      ZX.imagePtr = ptr;
    }
    var a = areas >> 2, i;
    for (i = 0; i < n; i++, a += 4) {
      ZX.pictureContext.putImageData(ZX.image, 0, 0, HEAP32[a], HEAP32[a + 1],
                                     HEAP32[a + 2] - HEAP32[a], HEAP32[a + 3] - HEAP32[a + 1]);
    }
    ctx.save();
    ctx.beginPath();
    for (i = 0; i < n; i++, a += 4)
      ctx.rect(HEAP32[a], HEAP32[a + 1], HEAP32[a + 2] - HEAP32[a], HEAP32[a + 3] - HEAP32[a + 1]);
    ctx.clip();
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'low';  // linear, as the desktop's renderer scales
    ctx.drawImage(p, 0, 0, w, h);
    ctx.restore();
    if (Module['onFrame']) Module['onFrame']();
  },

  zx_fullscreen_toggle: function() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  },

  zx_pointer_release__deps: ['$ZX'],
  zx_pointer_release: function() {
    if (ZX.locked) document.exitPointerLock();
  },

  // The audio's sample rate, 0 when the page has no Web Audio.
  zx_audio_rate__deps: ['$ZX'],
  zx_audio_rate: function() {
    return ZX.audio ? ZX.audio.sampleRate : 0;
  },

  // Plays n samples at ptr right after the ones before, a constant latency after now when
  // the output ran dry. Nothing is queued while the audio is not running.
  zx_audio_play__deps: ['$ZX'],
  zx_audio_play: function(ptr, n) {
    var a = ZX.audio;
    if (!a || a.state !== 'running' || n <= 0) return;
    var now = a.currentTime;
    if (ZX.audioNext < now + 0.005 || ZX.audioNext > now + ZX.audioLatency + 0.25)
      ZX.audioNext = now + ZX.audioLatency;
    var buffer = a.createBuffer(1, n, a.sampleRate);
    buffer.getChannelData(0).set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n));
    var source = a.createBufferSource();
    source.buffer = buffer;
    if (!ZX.gain) {
      ZX.gain = a.createGain();
      ZX.gain.gain.value = ZX.muted ? 0 : 1;
      ZX.gain.connect(a.destination);
    }
    source.connect(ZX.gain);
    source.start(ZX.audioNext);
    ZX.audioNext += n / a.sampleRate;
    if (Module['onAudio']) Module['onAudio'](HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n));
  },

  // While the game is paused the audio clock stands still with it.
  zx_audio_hold__deps: ['$ZX'],
  zx_audio_hold: function(held) {
    ZX.audioHeld = !!held;
    if (!ZX.audio) return;
    if (held && ZX.audio.state === 'running') ZX.audio.suspend();
    if (!held && ZX.audio.state === 'suspended') ZX.audio.resume();
  },

  // Writes a file the program replaced to the browser's storage.
  zx_files_saved: function(path) {
    if (Module['saveFiles']) Module['saveFiles'](UTF8ToString(path));
  },

  // The tabs' lock round a save of a shared file: returns once this tab holds it and its copy
  // of the folder holds what other tabs stored (prerun.js, storage.js).
  zx_storage_take: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (Module['takeFolder']) Module['takeFolder'](wakeUp);
      else wakeUp();
    });
  },
  // Writes the folder back to the storage, then gives the tabs' lock back.
  zx_storage_give: function() {
    if (Module['giveFolder']) Module['giveFolder']();
  },

  // Hands a file the run made to the page (a finished demo, a screenshot).
  zx_offer_file: function(name, ptr, size) {
    if (Module['offerFile'])
      Module['offerFile'](UTF8ToString(name), HEAPU8.slice(ptr, ptr + size));
  },

  // The page's setting of name, written to out (at most size bytes); its length, -1 if unset.
  zx_page_setting: function(name, out, size) {
    var settings = Module['settings'] || {};
    var v = settings[UTF8ToString(name)];
    if (v === undefined || v === null) return -1;
    v = String(v);
    stringToUTF8(v, out, size);
    return lengthBytesUTF8(v);
  },

  // Tells the page whether the game now blocks for a key (its own screens).
  zx_blocked: function(on) {
    Module['blocked'] = !!on;
    if (Module['onBlocked']) Module['onBlocked'](!!on);
  },

  // A line for the page to show over the picture for a moment (the letter chosen on a pad).
  zx_note: function(text) {
    if (Module['onNote']) Module['onNote'](UTF8ToString(text));
  },

  // Tells the page why the game is paused (1 the Pause key, 2 the page hidden or without
  // the focus, 3 the pointer taken back), 0 once play goes on.
  zx_paused: function(reason) {
    if (Module['onPause']) Module['onPause'](reason);
  },

  // Tells the page that the run ended; its input is the page's again.
  zx_finished__deps: ['$ZX'],
  zx_finished: function(status) {
    ZX.listening.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    ZX.listening = [];
    ZX.events = [];
    if (ZX.locked) document.exitPointerLock();
    if (Module['closeFolder']) Module['closeFolder']();
    if (Module['onFinished']) Module['onFinished'](status);
  },
});
