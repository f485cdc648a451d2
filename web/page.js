// The page around the game: the loading and failure messages, the touch controls (arrows, keys,
// swipes and taps on the picture), the name field that brings up a phone's keyboard, the pause
// overlay and the tab's title, the sound switch, full screen, the gamepad, "Play again", and the
// service worker that keeps the site for offline play. Everything the player does reaches the
// game as a 'zelmaro-input' event: a typed character, or {name} of a key or a pad button.
// The scripts inside the program (records, language, replays) share the namespace Zelmaro with
// the page: the page's remembered choices are Zelmaro.choices.
var Zelmaro = {
  // The player's choices, kept in the browser where it lets the page keep them.
  choices: {
    get: function(name) {
      try { return localStorage.getItem('zelmaro-' + name); } catch (error) { return null; }
    },
    // Whether the choice is kept.
    set: function(name, value) {
      try {
        localStorage.setItem('zelmaro-' + name, value);
        return true;
      } catch (error) {
        return false;
      }
    }
  },
  // A message over the picture, until the player's next key or tap.
  say: function(text) {
    var message = document.getElementById('message');
    message.textContent = text;
    message.hidden = false;
  }
};
(function() {
  var game = document.getElementById('game');
  var view = document.getElementById('view');
  var field = document.getElementById('name-field');
  var root = document.documentElement;
  var showing = 'other';
  var body = document.body;
  // A replay to watch: the viewer's controls take the game's from the start.
  var watching = new URLSearchParams(location.search).has('replay');
  body.classList.toggle('watching', watching);
  var shown = false;       // the program has shown its first picture
  var startError = null;   // its last line on its error output before that
  var byId = function(id) { return document.getElementById(id); };
  var send = function(key) { document.dispatchEvent(new CustomEvent('zelmaro-input', {detail: key})); };
  var remember = Zelmaro.choices.set, remembered = Zelmaro.choices.get;

  function fail(html) {
    byId('loading').hidden = true;
    var failure = byId('failure');
    failure.innerHTML = html;
    failure.hidden = false;
  }
  var SERVE = 'Serve the site\'s folder with a web server and open its address: <code>scripts/web</code> ' +
              'does it, or any static server (<code>python3 -m http.server</code> in the folder).';
  if (location.protocol === 'file:') {
    fail('<p>The game cannot start from a file opened directly: browsers do not let such a page load ' +
         'its program.</p><p>' + SERVE + '</p>');
    return;
  }
  window.Module = {
    printErr: function(text) {
      console.warn(text);
      if (!shown) startError = text;
    },
    onAbort: function() {
      fail('<p>The game\'s program (zelmaro.wasm) could not be loaded or started.</p><p>' + SERVE +
           ' Then reload the page.</p>');
    }
  };
  // The program's code is fetched here, so that the loading message counts its bytes.
  var KB = 1024;
  var code = fetch('zelmaro.wasm').then(function(response) {
    if (!response.ok || !response.body) throw new Error(response.status);
    // A compressed answer's length is not that of the bytes read.
    var length = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length'));
    var reader = response.body.getReader(), parts = [], read = 0;
    var next = function() {
      return reader.read().then(function(step) {
        if (step.done) return new Blob(parts).arrayBuffer();
        parts.push(step.value);
        read += step.value.length;
        byId('loading').textContent = 'Loading… ' + Math.round(read / KB) + (length ? ' of ' + Math.round(length / KB) : '') + ' KB';
        return next();
      });
    };
    return next();
  });
  Module.instantiateWasm = function(imports, receive) {
    code.then(function(bytes) { return WebAssembly.instantiate(bytes, imports); })
      .then(function(result) { receive(result.instance, result.module); }, Module.onAbort);
    return {};
  };
  var program = document.createElement('script');
  program.src = 'zelmaro.js';
  program.onerror = Module.onAbort;
  document.body.appendChild(program);

  // The game area holds the keyboard: at load, and whenever it is clicked or tapped.
  game.focus();
  game.addEventListener('pointerdown', function(event) {
    if (event.target !== field && document.activeElement !== field) game.focus({preventScroll: true});
  });
  ['pointerdown', 'keydown'].forEach(function(name) {
    game.addEventListener(name, function() { byId('message').hidden = true; }, true);
  });

  // Touch controls from a coarse pointer or the first touch; the player can hide them.
  function useTouch() {
    document.body.classList.add('touch');
    byId('toggle-controls').hidden = false;
  }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('pointerdown', function(event) { if (event.pointerType === 'touch') useTouch(); });
  function showControls(shown) {
    document.body.classList.toggle('controls-off', !shown);
    byId('toggle-controls').textContent = shown ? 'Hide controls' : 'Show controls';
    remember('controls', shown ? 'on' : 'off');
  }
  showControls(remembered('controls') !== 'off');
  byId('toggle-controls').addEventListener('click', function() {
    showControls(document.body.classList.contains('controls-off'));
  });
  Array.prototype.forEach.call(document.querySelectorAll('#controls button'), function(button) {
    // The press is taken at once and keeps the focus where it is (the name field's keyboard stays).
    var press = function() { send(button.dataset.text || {name: button.dataset.key}); };
    button.addEventListener('pointerdown', function(event) {
      event.preventDefault();
      press();
    });
    button.addEventListener('mousedown', function(event) { event.preventDefault(); });
    button.addEventListener('click', function(event) {
      if (event.detail === 0) press();   // the keyboard's Space on it
    });
  });

  // On the picture a swipe types its arrow and a tap Enter; at the name entry a tap brings up
  // the keyboard instead (browsers raise it only for a focus in the tap's own handler).
  var SWIPE = 24;   // CSS pixels
  var start = null;
  view.addEventListener('pointerdown', function(event) {
    event.preventDefault();
    start = {x: event.clientX, y: event.clientY, id: event.pointerId};
  });
  view.addEventListener('pointercancel', function() { start = null; });
  view.addEventListener('pointerup', function(event) {
    if (!start || start.id !== event.pointerId) return;
    var dx = event.clientX - start.x, dy = event.clientY - start.y;
    start = null;
    if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE) {
      send({name: Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft') : (dy > 0 ? 'ArrowDown' : 'ArrowUp')});
    } else if (showing === 'name') {
      field.focus();
    } else {
      send({name: 'Enter'});
    }
  });
  byId('type-name').addEventListener('click', function() { field.focus(); });

  // What is typed into the name field goes to the game key by key; the field stays empty.
  // Enter, Backspace and the arrows come as keys (the game area's keyboard handler takes them).
  function flushField() {
    Array.from(field.value).forEach(send);
    field.value = '';
  }
  field.addEventListener('input', function(event) { if (!event.isComposing) flushField(); });
  field.addEventListener('compositionend', flushField);
  field.addEventListener('beforeinput', function(event) {
    // A phone's keyboard deletes in an empty field without a Backspace key event.
    if (event.inputType === 'deleteContentBackward' && field.value === '') send({name: 'Backspace'});
  });

  // What the program shows: the pause overlay and title, the name controls, its notice.
  document.addEventListener('zelmaro-context', function(event) {
    showing = event.detail.showing;
    var held = showing === 'held';
    byId('paused').hidden = !held;
    document.title = held ? 'Zelmaro — paused' : 'Zelmaro';
    byId('type-name').hidden = showing !== 'name';
    byId('pause-key').classList.toggle('gone', showing !== 'play' && showing !== 'held');
    if (showing !== 'name' && document.activeElement === field) game.focus({preventScroll: true});
    var notice = byId('game-notice');
    notice.textContent = event.detail.notice;
    notice.hidden = !event.detail.notice;
    // The replay's own notice says whether it is held, and when it has ended.
    byId('hold-replay').textContent = event.detail.notice === 'replay held' ? 'Go on' : 'Hold';
    body.classList.toggle('replay-over', /^replay ended/.test(event.detail.notice));
  });
  // The site is kept for offline play once the game shows, so the keeping never slows its start.
  document.addEventListener('zelmaro-shown', function() {
    byId('loading').hidden = true;
    shown = true;
    if (watching && startError) refuseReplay(startError.replace(/^zelmaro: (the replay [^:]*: )?/, ''));
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('service-worker.js').catch(function(error) {
      console.warn('zelmaro: no offline play: ' + error);
    });
  });

  // A replay the program could not read: the page says why over the picture, and its address
  // no longer asks for it.
  function refuseReplay(reason) {
    watching = false;
    body.classList.remove('watching');
    var parameters = new URLSearchParams(location.search);
    parameters.delete('replay');
    history.replaceState(null, '', location.pathname + (parameters.toString() ? '?' + parameters : ''));
    Zelmaro.say('This replay cannot be watched: ' + reason + '.');
  }

  // The sound: on once a key or a tap allows it, and off by the switch, as the browser remembers.
  function soundOn(on) {
    root.dataset.sound = on ? 'on' : 'off';
    var button = byId('sound');
    button.textContent = on ? 'Sound on' : 'Sound off';
    button.setAttribute('aria-pressed', String(on));
    remember('sound', on ? 'on' : 'off');
  }
  soundOn(remembered('sound') !== 'off');
  byId('sound').addEventListener('click', function() { soundOn(root.dataset.sound === 'off'); });
  document.addEventListener('zelmaro-sound', function() { body.classList.add('sound-started'); });

  // Whole-number sizes only, when the player asks for them.
  var whole = byId('whole');
  whole.checked = remembered('whole') === 'on';
  root.dataset.whole = whole.checked ? 'on' : 'off';
  whole.addEventListener('change', function() {
    root.dataset.whole = whole.checked ? 'on' : 'off';
    remember('whole', root.dataset.whole);
    window.dispatchEvent(new Event('resize'));
  });

  // Full screen takes the game area, its controls included, where the browser can.
  var fullscreen = byId('fullscreen');
  fullscreen.hidden = !document.fullscreenEnabled;
  fullscreen.addEventListener('click', function() {
    if (document.fullscreenElement) document.exitFullscreen();
    else game.requestFullscreen().catch(function() {});
  });

  byId('screenshot').addEventListener('click', function() {
    document.dispatchEvent(new CustomEvent('zelmaro-screenshot'));
  });
  // After a button of the bar the keyboard goes back to the game; Tab still reaches the bar.
  byId('bar').addEventListener('click', function(event) {
    if (event.target.tagName === 'BUTTON' && event.detail !== 0) game.focus({preventScroll: true});
  });

  // The program has ended: it can start anew in the same page.
  // Nothing but "Play again" can be pressed then.
  document.addEventListener('zelmaro-end', function() {
    byId('ended').hidden = false;
    byId('game-notice').hidden = true;
    byId('type-name').hidden = true;
    byId('paused').hidden = true;
    body.classList.add('ended');
  });
  byId('play-again').addEventListener('click', function() {
    // After a watched replay the page starts the game itself, without the replay in its address.
    if (new URLSearchParams(location.search).has('replay')) {
      location.search = '';
      return;
    }
    byId('ended').hidden = true;
    body.classList.remove('ended');
    game.focus({preventScroll: true});
    Module.callMain(Module.arguments || []);   // the language the page chose, as at the first start
  });

  // Gamepads, polled once a frame only while one is connected and the page is seen. The left
  // stick has a radial dead zone: a push gives one arrow, of its stronger axis, once.
  var PAD_BUTTONS = {0: 'pad:a', 1: 'pad:b', 8: 'pad:back', 9: 'pad:start', 12: 'pad:up', 13: 'pad:down',
                     14: 'pad:left', 15: 'pad:right'};
  var PUSHED = 0.5, RELEASED = 0.3;   // of the stick's full travel
  var pads = {}, polling = false;
  function stickDirection(x, y, was) {
    var length = Math.sqrt(x * x + y * y);
    if (length < RELEASED || (length < PUSHED && !was)) return null;
    if (was && length < PUSHED) return was;
    return Math.abs(x) > Math.abs(y) ? (x > 0 ? 'pad:right' : 'pad:left') : (y > 0 ? 'pad:down' : 'pad:up');
  }
  function poll() {
    var connected = Array.prototype.filter.call(navigator.getGamepads ? navigator.getGamepads() : [], Boolean);
    if (!connected.length || document.visibilityState === 'hidden') {
      polling = false;
      return;
    }
    connected.forEach(function(pad) {
      var last = pads[pad.index] || {buttons: {}, stick: null};
      var now = {buttons: {}, stick: null};
      Object.keys(PAD_BUTTONS).forEach(function(index) {
        var button = pad.buttons[index];
        now.buttons[index] = !!(button && button.pressed);
        if (now.buttons[index] && !last.buttons[index]) send({name: PAD_BUTTONS[index]});
      });
      now.stick = stickDirection(pad.axes[0] || 0, pad.axes[1] || 0, last.stick);
      if (now.stick && now.stick !== last.stick) send({name: now.stick});
      pads[pad.index] = now;
    });
    requestAnimationFrame(poll);
  }
  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }
  window.addEventListener('gamepadconnected', startPolling);
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'visible' && navigator.getGamepads &&
        Array.prototype.some.call(navigator.getGamepads(), Boolean)) startPolling();
  });
})();
