// The browser side of the web backend: the canvas drawn through the palette and scaled sharply,
// the keyboard of the game area handed over as text or by the key names C++ gives, the page's
// own input (touch, name field, gamepad: web/page.js sends it as 'zelmaro-input' events), the
// focus (lost too while the page holds play for a panel over it), a square-wave tone generator
// on Web Audio (started by the first key or tap, as browsers allow sound only after a gesture),
// the screenshot, and the sleep that ends early when a key comes. What the program shows goes to the page as 'zelmaro-*' events on document.
mergeInto(LibraryManager.library, {
  $WEB: {
    canvas: null,
    context: null,
    image: null,
    words: null,          // the image's pixels as 0xAABBGGRR words
    palette: null,        // the same form, by palette index
    keys: [],             // typed text, or {name} of a key the game names
    names: null,          // the names of the keys the game takes (KeyboardEvent.key), from C++
    focus: true,
    held: false,          // the page holds play (a panel over the picture)
    running: false,       // between web_open and web_close: the game takes its keys
    shown: false,         // a picture has been shown
    hurry: null,          // ends the current sleep at once
    audio: null,          // {send, pending} once a gesture has opened the audio context

    // The key for the game, or null for a key that stays the browser's.
    gameKey: function(event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      if (WEB.names.has(event.key)) return {name: event.key};
      return Array.from(event.key).length === 1 ? event.key : null;
    },

    // Keys reach the game only from the game area (the page listens there), and only while the
    // program runs. A printable key in the name field comes as the field's text instead.
    onKey: function(event) {
      if (!WEB.running) return;
      WEB.startAudio();
      var key = WEB.gameKey(event);
      if (key === null) return;
      if (typeof key === 'string' && event.target.id === 'name-field') return;
      event.preventDefault();
      WEB.push(key);
    },

    push: function(key) {
      WEB.keys.push(key);
      if (WEB.hurry) WEB.hurry();
    },

    // Every screen fills the largest 4:3 frame that fits its place (#frame), in device pixels
    // (with data-whole="on" on the page, a whole multiple of 640 × 480 when one fits). The
    // picture (#screen, at its own size) is enlarged by whole numbers, never beyond the frame,
    // into the view without smoothing, and the view then brought to the frame with one smooth
    // step, so the edges stay crisp and no row is doubled unevenly; a view that is the frame
    // needs no smoothing.
    fit: function() {
      var canvas = WEB.canvas, view = WEB.view, ratio = window.devicePixelRatio || 1;
      var frame = document.getElementById('frame'), picture = view.parentElement;
      var fit = Math.min(frame.clientWidth * ratio / 640, frame.clientHeight * ratio / 480);
      if (document.documentElement.dataset.whole === 'on' && fit >= 1) fit = Math.floor(fit);
      var width = Math.round(640 * fit), height = Math.round(480 * fit);
      view.width = canvas.width * Math.max(1, Math.floor(width / canvas.width));
      view.height = canvas.height * Math.max(1, Math.floor(height / canvas.height));
      picture.style.width = width / ratio + 'px';
      picture.style.height = height / ratio + 'px';
      view.style.imageRendering = view.width === width && view.height === height ? 'pixelated' : 'auto';
      WEB.draw();
    },

    tell: function(name, detail) { document.dispatchEvent(new CustomEvent('zelmaro-' + name, {detail: detail})); },

    draw: function() {
      WEB.viewContext.imageSmoothingEnabled = false;
      WEB.viewContext.drawImage(WEB.canvas, 0, 0, WEB.view.width, WEB.view.height);
    },

    toneGenerator: function(rate) {
      // Time is kept in fractional samples, so note lengths do not drift; the phase restarts
      // only when the frequency changes.
      var tones = [], frequency = 0, left = 0, phase = 0;
      return {
        queue: function(hz, seconds) { tones.push([hz, seconds]); },
        fill: function(out) {
          for (var i = 0; i < out.length; ++i) {
            while (left <= 0 && tones.length) {
              var tone = tones.shift();
              if (tone[0] !== frequency) phase = 0;
              frequency = tone[0];
              left += tone[1] * rate;
            }
            if (left <= 0) {
              frequency = 0;
              left = 0;
              out[i] = 0;
              continue;
            }
            out[i] = frequency <= 0 ? 0 : phase < 0.5 ? 0.18 : -0.18;
            phase += frequency / rate;
            phase -= Math.floor(phase);
            left -= 1;
          }
        }
      };
    },

    startAudio: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (WEB.audio || !Context) return;
      WEB.tell('sound');
      var context = new Context();
      var audio = WEB.audio = {context: context, pending: [], send: null, until: 0, rest: null};
      WEB.keepAudio(0);
      var ready = function(send) {
        audio.send = send;
        audio.pending.forEach(function(tone) { send(tone[0], tone[1]); });
        audio.pending = null;
      };
      var scriptProcessor = function() {
        var node = context.createScriptProcessor(1024, 0, 1);
        var tones = WEB.toneGenerator(context.sampleRate);
        node.onaudioprocess = function(event) { tones.fill(event.outputBuffer.getChannelData(0)); };
        node.connect(context.destination);
        ready(tones.queue);
      };
      if (!context.audioWorklet) return scriptProcessor();
      var source = 'var toneGenerator = ' + WEB.toneGenerator.toString() + ';\n' +
        'registerProcessor("zelmaro-tones", class extends AudioWorkletProcessor {\n' +
        '  constructor() { super(); var tones = this.tones = toneGenerator(sampleRate);\n' +
        '    this.port.onmessage = function(event) { tones.queue(event.data[0], event.data[1]); }; }\n' +
        '  process(inputs, outputs) { this.tones.fill(outputs[0][0]); return true; }\n' +
        '});\n';
      var url = URL.createObjectURL(new Blob([source], {type: 'application/javascript'}));
      context.audioWorklet.addModule(url).then(function() {
        var node = new AudioWorkletNode(context, 'zelmaro-tones', {numberOfInputs: 0, outputChannelCount: [1]});
        node.connect(context.destination);
        ready(function(hz, seconds) { node.port.postMessage([hz, seconds]); });
      }, scriptProcessor);
    },

    // A silent generator still costs the processor: the context rests a second after the
    // queued tones have sounded, and wakes for the next.
    keepAudio: function(seconds) {
      var audio = WEB.audio, now = performance.now();
      audio.until = Math.max(audio.until, now) + seconds * 1000;
      if (audio.context.state === 'suspended') audio.context.resume();
      clearTimeout(audio.rest);
      audio.rest = setTimeout(function() { audio.context.suspend(); }, audio.until - now + 1000);
    },

    wake: function() { if (WEB.hurry) WEB.hurry(); },

    download: function(blob, name) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
    },

    // The canvas as a PNG named by the local date and time, as the desktop game names its shots.
    saveScreenshot: function() {
      var now = new Date();
      var two = function(n) { return String(n).padStart(2, '0'); };
      var name = 'zelmaro-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
                 two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
      WEB.canvas.toBlob(function(blob) { WEB.download(blob, name); });
    }
  },

  web_open__deps: ['$WEB'],
  web_open: function(paletteRgb, colours, keyNames) {
    WEB.running = true;
    WEB.keys = [];
    if (WEB.canvas) {   // played again: the page is set up
      WEB.view.hidden = false;
      return 1;
    }
    var canvas = document.getElementById('screen');
    var context = canvas && canvas.getContext('2d', {alpha: false});
    if (!context) return 0;
    WEB.canvas = canvas;
    WEB.context = context;
    WEB.view = document.getElementById('view');
    WEB.viewContext = WEB.view.getContext('2d', {alpha: false});
    WEB.palette = new Uint32Array(colours);
    for (var i = 0; i < colours; ++i) {
      var rgb = HEAPU32[(paletteRgb >> 2) + i];
      WEB.palette[i] = 0xFF000000 | (rgb & 0xFF) << 16 | rgb & 0xFF00 | rgb >> 16 & 0xFF;
    }
    WEB.names = new Set(UTF8ToString(keyNames).split('\n').filter(Boolean));
    WEB.focus = document.hasFocus();
    var game = document.getElementById('game') || window;
    game.addEventListener('keydown', WEB.onKey);
    window.addEventListener('pointerdown', WEB.startAudio);
    document.addEventListener('zelmaro-input', function(event) {
      if (!WEB.running) return;
      WEB.startAudio();
      WEB.push(event.detail);
    });
    document.addEventListener('zelmaro-screenshot', WEB.saveScreenshot);
    window.addEventListener('focus', function() { WEB.focus = true; WEB.wake(); });
    window.addEventListener('blur', function() { WEB.focus = false; WEB.wake(); });
    document.addEventListener('zelmaro-hold', function(event) { WEB.held = event.detail; WEB.wake(); });
    // Whatever the player does ends an endless sleep, so the game looks at it. (A listener for
    // game controllers would set the browser polling them sixty times a second; the page polls
    // a connected pad itself and hands its buttons over as input.)
    ['pointerdown', 'touchstart'].forEach(function(name) { window.addEventListener(name, WEB.wake); });
    document.addEventListener('visibilitychange', WEB.wake);
    window.addEventListener('resize', WEB.fit);
    if (window.ResizeObserver) new ResizeObserver(WEB.fit).observe(document.getElementById('frame'));
    return 1;
  },

  web_show__deps: ['$WEB'],
  web_show: function(pixels, width, height) {
    var canvas = WEB.canvas;
    if (!WEB.image || canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      WEB.image = WEB.context.createImageData(width, height);
      WEB.words = new Uint32Array(WEB.image.data.buffer);
      WEB.fit();
    }
    var words = WEB.words, palette = WEB.palette;
    for (var i = 0, count = width * height; i < count; ++i) words[i] = palette[HEAPU8[pixels + i] & 15];
    WEB.context.putImageData(WEB.image, 0, 0);
    WEB.draw();
    if (!WEB.shown) WEB.tell('shown');
    WEB.shown = true;
  },

  web_context__deps: ['$WEB'],
  web_context: function(showing, notice) {
    WEB.tell('context', {showing: UTF8ToString(showing), notice: UTF8ToString(notice)});
  },

  web_queue_tone__deps: ['$WEB'],
  web_queue_tone: function(hz, seconds) {
    var audio = WEB.audio;
    // No gesture yet, or the page's sound switch off: silence, as without a sound device.
    if (!audio || document.documentElement.dataset.sound === 'off') return;
    if (audio.send) audio.send(hz, seconds);
    else audio.pending.push([hz, seconds]);
    WEB.keepAudio(seconds);
  },

  web_take_key__deps: ['$WEB'],
  web_take_key: function(bytes, capacity) {
    var key = WEB.keys.shift();
    if (key === undefined) return 0;
    if (typeof key === 'string') return stringToUTF8(key, bytes, capacity);
    return -stringToUTF8(key.name, bytes, capacity);
  },

  web_now_ms: function() { return performance.now(); },

  web_start_seconds: function() {
    var now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
  },

  web_sleep__deps: ['$WEB', '$safeSetTimeout'],
  web_sleep: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      var done = function() {
        WEB.hurry = null;
        wakeUp();
      };
      // Timers count whole milliseconds; one that fired a fraction early would cost another
      // sleep before the clock's tick. An endless sleep (the game waits for a key alone, reading
      // no clock) ends only by an event, or at once when a key already waits.
      var endless = ms === Infinity;
      var timer = endless && !WEB.keys.length ? null : safeSetTimeout(done, endless ? 0 : Math.ceil(ms));
      WEB.hurry = function() {
        WEB.hurry = null;
        clearTimeout(timer);
        timer = safeSetTimeout(done, 0);
      };
    });
  },

  web_focus__deps: ['$WEB'],
  web_focus: function() { return WEB.focus && !WEB.held && document.visibilityState !== 'hidden'; },

  web_close__deps: ['$WEB'],
  web_close: function() {
    WEB.running = false;
    if (WEB.view) WEB.view.hidden = true;
    WEB.tell('end');
  }
});
