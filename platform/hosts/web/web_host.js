// The page's side of the web host (web_host.cpp): the canvas, a queue of input events and
// the wait that asyncify turns into a sleep of the program; the page's notice and live region.
mergeInto(LibraryManager.library, {
  $orvaleWeb: {
    canvas: null,
    context: null,
    queue: [],
    wake: null,     // resumes the sleeping program
    timer: 0,
    wheelRest: 0,   // wheel travel not yet worth a notch
    escaped: false, // the last key was Escape: a Tab now leaves the canvas
    dialogShown: false, // an Escape then closes the dialog and does not leave the canvas

    push: function(event) {
      orvaleWeb.queue.push(event);
      orvaleWeb.resume();
    },

    resume: function() {
      var wake = orvaleWeb.wake;
      if (!wake) return;
      orvaleWeb.wake = null;
      clearTimeout(orvaleWeb.timer);
      wake();
    },

    at: function(e) {
      var r = orvaleWeb.canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * orvaleWeb.canvas.width / r.width),
              Math.floor((e.clientY - r.top) * orvaleWeb.canvas.height / r.height)];
    },

    modifiers: function(e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    },

    // The single-byte character a key types, if any.
    character: function(e) {
      switch (e.key) {
        case 'Enter': return 13;
        case 'Escape': return 27;
        case 'Backspace': return 8;
        case 'Tab': return 9;
      }
      if (e.ctrlKey || e.key.length !== 1) return 0;
      var c = e.key.charCodeAt(0);
      return c >= 32 && c < 127 ? c : 0;
    },

    modifierOnly: function(e) {
      return e.key === 'Shift' || e.key === 'Control' || e.key === 'Alt' || e.key === 'Meta';
    },

    // F2 is the page's: it asks the program for the values the live region says.
    readsValues: function(e) {
      return e.key === 'F2' && !e.shiftKey && !e.ctrlKey && !e.altKey;
    },

    // F1 opens the guide's page beside the program's.
    opensGuide: function(e) {
      return e.key === 'F1' && !e.shiftKey && !e.ctrlKey && !e.altKey;
    },

    readValues: function() {
      if (Module['_orvale_web_read_values']) Module['_orvale_web_read_values']();
    },

    // The page's live region speaks only when its text changes: the same values asked for
    // twice differ by a trailing no-break space.
    announce: function(text) {
      var region = document.getElementById('orvale-live');
      if (!region) return;
      region.textContent = region.textContent === text ? text + '\u00a0' : text;
    },

    listen: function(canvas) {
      canvas.addEventListener('pointerdown', function(e) {
        canvas.focus();
        canvas.setPointerCapture(e.pointerId);  // the mouse stays ours outside the canvas
        var p = orvaleWeb.at(e);
        orvaleWeb.push([1, p[0], p[1], e.button, 0, 0]);
        e.preventDefault();
      });
      canvas.addEventListener('pointerup', function(e) {
        var p = orvaleWeb.at(e);
        orvaleWeb.push([2, p[0], p[1], e.button, 0, 0]);
      });
      canvas.addEventListener('pointermove', function(e) {
        var p = orvaleWeb.at(e);
        var last = orvaleWeb.queue[orvaleWeb.queue.length - 1];
        if (last && last[0] === 3) orvaleWeb.queue.pop();  // only the latest position matters
        orvaleWeb.push([3, p[0], p[1], 0, 0, 0]);
      });
      // The right button is the program's, and a finger drags controls rather than the page.
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      canvas.style.touchAction = 'none';
      canvas.addEventListener('pointercancel', function(e) {
        var p = orvaleWeb.at(e);
        orvaleWeb.push([2, p[0], p[1], 0, 0, 0]);
      });
      canvas.addEventListener('wheel', function(e) {
        var unit = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;  // per notch
        orvaleWeb.wheelRest += -e.deltaY / unit;
        var notches = Math.trunc(orvaleWeb.wheelRest);
        orvaleWeb.wheelRest -= notches;
        if (notches !== 0) {
          var p = orvaleWeb.at(e);
          orvaleWeb.push([4, p[0], p[1], notches, 0, 0]);
        }
        e.preventDefault();
      }, {passive: false});
      canvas.addEventListener('keydown', function(e) {
        // Tab moves the focus among the program's controls; Escape then Tab leaves the canvas.
        if (e.key === 'Tab' && orvaleWeb.escaped && !e.ctrlKey && !e.altKey) {
          orvaleWeb.escaped = false;
          return;
        }
        if (!orvaleWeb.modifierOnly(e)) orvaleWeb.escaped = e.key === 'Escape' && !orvaleWeb.dialogShown;
        if (orvaleWeb.readsValues(e)) {
          orvaleWeb.readValues();
          e.preventDefault();
          return;
        }
        if (orvaleWeb.opensGuide(e)) {
          window.open('guide.html', '_blank');
          e.preventDefault();
          return;
        }
        orvaleWeb.push([5, 0, 0, e.keyCode, orvaleWeb.modifiers(e), orvaleWeb.character(e)]);
        // Browser shortcuts with Ctrl stay the browser's; everything else is the program's.
        if (!e.ctrlKey) e.preventDefault();
      });
      canvas.addEventListener('keyup', function(e) {
        if (orvaleWeb.readsValues(e) || orvaleWeb.opensGuide(e)) return;
        orvaleWeb.push([6, 0, 0, e.keyCode, orvaleWeb.modifiers(e), 0]);
        if (!e.ctrlKey) e.preventDefault();
      });
      var button = document.getElementById('orvale-read');
      if (button) button.addEventListener('click', orvaleWeb.readValues);
      canvas.addEventListener('focus', function() { orvaleWeb.push([7, 0, 0, 0, 0, 0]); });
      canvas.addEventListener('blur', function() { orvaleWeb.push([8, 0, 0, 0, 0, 0]); });
      // The page wakes the program after handing it something new (a recording to replay).
      Module['orvaleWake'] = function() { orvaleWeb.push([9, 0, 0, 0, 0, 0]); };
      // A tab coming back wakes the program at once rather than at its throttled timer.
      document.addEventListener('visibilitychange', function() { orvaleWeb.push([9, 0, 0, 0, 0, 0]); });
    },
  },

  orvale_web_open__deps: ['$orvaleWeb'],
  orvale_web_open: function(width, height, cssWidth) {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    canvas.width = width;
    canvas.height = height;
    // The height follows the width: a page narrower than the canvas shrinks it (softer),
    // anywhere else it shows one canvas pixel per device pixel at whole scales.
    canvas.style.width = cssWidth + 'px';
    canvas.style.maxWidth = '100%';
    canvas.style.height = 'auto';
    if (orvaleWeb.canvas) return;  // a new size only
    orvaleWeb.canvas = canvas;
    // Desynchronized: the canvas reaches the screen without a main-thread commit per tick.
    orvaleWeb.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    orvaleWeb.listen(canvas);
    canvas.focus();
  },

  orvale_web_notice: function(text) {
    var notice = document.getElementById('orvale-notice');
    if (!notice) return;
    notice.textContent = UTF8ToString(text);
    notice.hidden = notice.textContent === '';
  },

  orvale_web_announce__deps: ['$orvaleWeb'],
  orvale_web_announce: function(text) {
    orvaleWeb.announce(UTF8ToString(text));
  },

  orvale_web_dialog_shown__deps: ['$orvaleWeb'],
  orvale_web_dialog_shown: function(shown) {
    orvaleWeb.dialogShown = shown !== 0;
  },

  orvale_web_title: function(text) {
    document.title = UTF8ToString(text);
  },

  orvale_web_next_event__deps: ['$orvaleWeb'],
  orvale_web_next_event: function(fields) {
    var e = orvaleWeb.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 6; ++i) HEAP32[(fields >> 2) + i] = e[i];
    return 1;
  },

  orvale_web_pending__deps: ['$orvaleWeb'],
  orvale_web_pending: function() {
    return orvaleWeb.queue.length;
  },

  orvale_web_wait__deps: ['$orvaleWeb'],
  orvale_web_wait: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      orvaleWeb.wake = wakeUp;
      if (milliseconds >= 0) {
        orvaleWeb.timer = setTimeout(orvaleWeb.resume, milliseconds);
      }
    });
  },

  orvale_web_now: function() {
    return performance.now();
  },

  orvale_web_put__deps: ['$orvaleWeb'],
  orvale_web_put: function(pixels, x, y, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    orvaleWeb.context.putImageData(new ImageData(bytes, width, height), x, y);
  },

  orvale_web_presented: function() {
    document.documentElement.dataset.orvale = 'presented';
    if (Module['onPresented']) Module['onPresented']();
  },
});
