// The world table for the page served by a world server (zelmaro-server): its "World table"
// view (this week and all time, the player's own best and place, Watch and Download), the
// question, asked once after a first finished game, whether to send the games that follow and
// under which name, and, with the player's yes, the world link the program calls (web_world.cpp):
// the server's time, the session at the Enter, the game sent at its result, and the outcome told
// over the picture and in the view. Nothing here is ever waited for: every request answers later,
// and none about the player's games is made before the player agrees.
Zelmaro.world = (function() {
  var DAY_MS = 86400000;
  var TIME_ASKED_EVERY_MS = 30000;
  var LONGEST_TIME_ROUND_TRIP_MS = 1000;   // a slower answer tells the time too loosely
  var VERDICT_ASKED_EVERY_MS = 500;
  var VERDICT_QUESTIONS = 240;
  var OUTCOME_SHOWN_MS = 8000;
  var REQUEST_TIMEOUT_MS = 10000;   // a request still unanswered then is given up
  // The world name's alphabet: the blank, printable ASCII, the Cyrillic letters.
  var WORLD_NAME = /^[ -~А-яЁё]{1,8}$/;
  var byId = function(id) { return document.getElementById(id); };
  var choices = Zelmaro.choices;

  var server = null;   // the world server's address, '' for the page's own, once its table answered
  var sending = choices.get('world') === 'on';
  var worldName = choices.get('world-name') || '';
  var time = null;     // the server's time of day in seconds, and performance.now() then
  var session = null;  // the world game's: {state: 'asked', 'given' or 'refused', id, waiting}
  var typedName = '';  // the name typed in the name window last
  var askAfterGame = false;
  var outcomeTimer = null;

  function tell(text) {
    console.log('zelmaro: world table: ' + text);
    var over = byId('world-outcome');
    over.textContent = 'World table: ' + text;
    over.hidden = false;
    clearTimeout(outcomeTimer);
    outcomeTimer = setTimeout(function() { over.hidden = true; }, OUTCOME_SHOWN_MS);
    byId('world-last').textContent = 'Your last game: ' + text;
  }

  // The answer as {status, body}; status 0 when none came.
  function ask(path, options) {
    var asked = Object.assign({cache: 'no-store', signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS)}, options || {});
    return fetch(server + 'api/' + path, asked).then(function(response) {
      return response.json().catch(function() { return {}; }).then(function(body) {
        return {status: response.status, body: body};
      });
    }, function() { return {status: 0, body: {}}; });
  }

  function reason(answer) {
    if (!answer.status) return 'the world server cannot be reached';
    return typeof answer.body.error === 'string' ? answer.body.error : 'the world server answered ' + answer.status;
  }

  function askTime() {
    if (!sending || server === null) return;
    var sent = performance.now();
    ask('time').then(function(answer) {
      var came = performance.now();
      if (answer.status !== 200 || typeof answer.body.unix_ms !== 'number' || came - sent > LONGEST_TIME_ROUND_TRIP_MS) return;
      time = {seconds: (answer.body.unix_ms % DAY_MS + DAY_MS) % DAY_MS / 1000, at: (sent + came) / 2};
    });
  }
  setInterval(askTime, TIME_ASKED_EVERY_MS);

  function followVerdict(id, question) {
    if (question >= VERDICT_QUESTIONS) return tell('sent; the server has not verified it yet');
    setTimeout(function() {
      ask('games/' + encodeURIComponent(id)).then(function(answer) {
        var status = answer.body.status;
        if (status === 'accepted') {
          tell(typeof answer.body.place === 'number' ? 'world place ' + answer.body.place : 'accepted');
          if (!byId('world-panel').hidden) showTable();
        } else if (status === 'rejected') {
          tell('refused: ' + (answer.body.reason || 'no reason given'));
        } else {
          followVerdict(id, question + 1);
        }
      });
    }, VERDICT_ASKED_EVERY_MS);
  }

  function submit(replay) {
    var query = '?session=' + encodeURIComponent(session.id) + '&name=' + encodeURIComponent(worldName);
    ask('games' + query, {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: replay}).then(function(answer) {
      if ((answer.status !== 202 && answer.status !== 200) || typeof answer.body.id !== 'string')
        return tell('not sent: ' + reason(answer));
      tell('sent');
      followVerdict(answer.body.id, 0);
    });
  }

  // ---- The link the program calls ----

  function serverTime() {
    if (!sending || !time) return NaN;
    return (time.seconds + (performance.now() - time.at) / 1000) % 86400;
  }

  function openSession(ticks) {
    session = null;
    if (!sending || server === null) return false;
    if (!time) {
      tell('not a world game: the world server has not told its time yet');
      return false;
    }
    var asked = session = {state: 'asked'};
    ask('sessions', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify({clock: ticks})})
      .then(function(answer) {
        if (answer.status === 201 && typeof answer.body.session === 'string') {
          asked.state = 'given';
          asked.id = answer.body.session;
          if (asked.waiting && asked === session) submit(asked.waiting);
        } else {
          asked.state = 'refused';
          tell('not a world game: ' + reason(answer));
        }
      });
    return true;
  }

  // Every player's game comes here at its result; only a world game is sent. A first finished
  // game, when the player has not been asked yet, brings the question once it is over.
  function sendGame(replay) {
    if (session && session.state === 'given') submit(replay);
    else if (session && session.state === 'asked') session.waiting = replay;
    if (!sending && server !== null && choices.get('world-asked') !== 'yes' && /^result finished /m.test(replay))
      askAfterGame = true;
  }

  function sessionId() { return session && session.state === 'given' ? session.id : ''; }

  // ---- The player's choice ----

  function choose(on, name) {
    sending = on;
    if (name) worldName = name;
    choices.set('world', on ? 'on' : 'off');
    choices.set('world-name', worldName);
    choices.set('world-asked', 'yes');
    byId('world-send').checked = on;
    byId('world-name').value = worldName;
    if (on) askTime();
  }

  function nameFault(name) {
    if (!WORLD_NAME.test(name)) return 'A name of 1 to 8 letters, digits, blanks or signs.';
    return name.trim() ? '' : 'A name that is not all blanks.';
  }

  var hold = function(held) { document.dispatchEvent(new CustomEvent('zelmaro-hold', {detail: held})); };
  function openPanel(panel) {
    hold(true);
    panel.showModal();
  }
  ['world-panel', 'world-ask'].forEach(function(id) {
    byId(id).addEventListener('close', function() {
      hold(false);
      byId('game').focus({preventScroll: true});
    });
  });

  var question = byId('world-ask');
  function askOnce() {
    askAfterGame = false;
    byId('world-ask-name').value = typedName.slice(0, 8);
    byId('world-ask-fault').textContent = '';
    openPanel(question);
  }
  byId('world-ask-yes').addEventListener('click', function() {
    var name = byId('world-ask-name').value, fault = nameFault(name);
    byId('world-ask-fault').textContent = fault;
    if (fault) return;
    choose(true, name);
    question.close();
  });
  byId('world-ask-no').addEventListener('click', function() {
    choose(false, '');
    question.close();
  });

  byId('world-save').addEventListener('click', function() {
    var on = byId('world-send').checked, name = byId('world-name').value, fault = on ? nameFault(name) : '';
    byId('world-fault').textContent = fault;
    if (!fault) choose(on, name);
  });

  // The name typed in the name window, offered as the world name; the question comes once the
  // game is over, in the main menu.
  var showing = 'other';
  document.addEventListener('zelmaro-context', function(event) {
    if (event.detail.showing === 'name' && showing !== 'name') typedName = '';
    showing = event.detail.showing;
    if (showing === 'menu' && askAfterGame) askOnce();
  });
  function typed(key) {
    if (showing !== 'name') return;
    if (typeof key === 'string') typedName += key;
    else if (key.name === 'Backspace') typedName = typedName.slice(0, -1);
  }
  document.addEventListener('zelmaro-input', function(event) { typed(event.detail); });
  byId('game').addEventListener('keydown', function(event) {
    if (event.target.id === 'name-field' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === 'Backspace' || Array.from(event.key).length === 1) typed(event.key.length === 1 ? event.key : {name: event.key});
  }, true);

  // ---- The view ----

  var period = 'week';
  function cell(text) {
    var element = document.createElement('td');
    element.textContent = text;
    return element;
  }

  function watch(id) {
    fetch(server + 'api/games/' + encodeURIComponent(id) + '/replay').then(function(response) {
      if (!response.ok) throw new Error(response.status);
      return response.arrayBuffer();
    }).then(function(bytes) {
      FS.writeFile(Zelmaro.storage.folder + '/world.replay', new Uint8Array(bytes));
      Zelmaro.storage.save(function() { location.search = '?replay=world.replay'; });
    }, function() { byId('world-status').textContent = 'The replay cannot be fetched now.'; });
  }

  function showTable() {
    byId('world-week').setAttribute('aria-pressed', String(period === 'week'));
    byId('world-all').setAttribute('aria-pressed', String(period === 'all'));
    byId('world-status').textContent = 'Asking the world server…';
    ask('table?period=' + period + '&limit=100').then(function(answer) {
      var rows = byId('world-rows');
      rows.textContent = '';
      if (answer.status !== 200 || !Array.isArray(answer.body.entries)) {
        byId('world-status').textContent = 'The world table cannot be read now: ' + reason(answer) + '.';
        return;
      }
      var entries = answer.body.entries;
      var own = entries.filter(function(entry) { return worldName && entry.name === worldName; })[0];
      byId('world-status').textContent = !entries.length ? 'No game in this table yet.'
        : own ? 'Your best, as ' + worldName + ': ' + own.total + ', place ' + own.place + '.'
        : worldName ? 'You (' + worldName + ') are not in this table yet.' : '';
      entries.forEach(function(entry) {
        var row = document.createElement('tr');
        row.append(cell(entry.place), cell(entry.name), cell(entry.total), cell((entry.steps || []).join(' · ')),
                   cell(String(entry.date).slice(0, 10)));
        var watchButton = document.createElement('button');
        watchButton.type = 'button';
        watchButton.textContent = 'Watch';
        watchButton.addEventListener('click', function() { watch(entry.id); });
        var download = document.createElement('a');
        download.href = server + 'api/games/' + encodeURIComponent(entry.id) + '/replay';
        download.download = 'world-' + entry.id + '.replay';
        download.textContent = 'Download';
        var actions = document.createElement('td');
        actions.append(watchButton, ' ', download);
        row.append(actions);
        if (own && entry.id === own.id) row.className = 'own';
        rows.append(row);
      });
    });
  }
  byId('world-week').addEventListener('click', function() { period = 'week'; showTable(); });
  byId('world-all').addEventListener('click', function() { period = 'all'; showTable(); });
  byId('world-table').addEventListener('click', function() {
    byId('world-send').checked = sending;
    byId('world-name').value = worldName;
    byId('world-fault').textContent = '';
    showTable();
    openPanel(byId('world-panel'));
  });
  byId('close-world').addEventListener('click', function() { byId('world-panel').close(); });

  // The world server that served the page marks its answers as its API's, for pages served
  // elsewhere (a plain web server does not, and is asked nothing more); or the player's choices
  // name one.
  function found(address) {
    server = address;
    byId('world-table').hidden = false;
    askTime();
  }
  var named = choices.get('world-server');
  if (named) {
    found(named.replace(/\/?$/, '/'));
  } else {
    fetch('manifest.webmanifest').then(function(response) {
      if (/Retry-After/.test(response.headers.get('Access-Control-Expose-Headers') || '')) found('');
    }, function() {});
  }

  return {serverTime: serverTime, openSession: openSession, sendGame: sendGame, session: sessionId};
})();
