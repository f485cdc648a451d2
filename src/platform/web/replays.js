// The replays the game keeps in the browser's storage (/data/replays): the page lists them to
// watch or download, and takes a replay file from the player to watch. Watching starts the
// page again with ?replay=NAME in its address.
(function() {
  var REPLAY_FOLDER = Zelmaro.storage.folder + '/replays';
  var WATCHED_REPLAY = 'watched.replay';   // the one taken from the player, in the data folder

  function keptReplays() {
    try {
      return FS.readdir(REPLAY_FOLDER).filter(function(name) { return /^game-.*\.replay$/.test(name); }).sort().reverse();
    } catch (error) {
      return [];   // no game kept yet
    }
  }

  function watchReplay(name) {
    location.search = '?replay=' + encodeURIComponent(name);
  }

  function listReplays() {
    var list = document.getElementById('replay-list');
    list.textContent = '';
    var names = keptReplays();
    if (!names.length) list.textContent = 'No game is kept yet.';
    names.forEach(function(name) {
      var item = document.createElement('li');
      var watch = document.createElement('a');
      watch.href = '?replay=' + encodeURIComponent('replays/' + name);
      watch.textContent = name.replace(/^game-|\.replay$/g, '');
      var download = document.createElement('button');
      download.type = 'button';
      download.textContent = 'download';
      download.addEventListener('click', function() {
        WEB.download(new Blob([FS.readFile(REPLAY_FOLDER + '/' + name)]), name);
      });
      item.append(watch, ' ', download);
      list.append(item);
    });
  }

  // The file is kept in the data folder, so the page started again finds it.
  function uploadReplay(file) {
    file.arrayBuffer().then(function(buffer) {
      FS.writeFile(Zelmaro.storage.folder + '/' + WATCHED_REPLAY, new Uint8Array(buffer));
      Zelmaro.storage.save(function() { watchReplay(WATCHED_REPLAY); });
    });
  }

  // The list opens in a panel over the page; play holds while it is open.
  var panel = document.getElementById('replay-panel');
  var hold = function(held) { document.dispatchEvent(new CustomEvent('zelmaro-hold', {detail: held})); };
  document.getElementById('replays').addEventListener('click', function() {
    listReplays();
    hold(true);
    panel.showModal();
  });
  document.getElementById('close-replays').addEventListener('click', function() { panel.close(); });
  panel.addEventListener('close', function() {
    hold(false);
    document.getElementById('game').focus({preventScroll: true});
  });
  document.getElementById('upload-replay').addEventListener('change', function(event) {
    var input = event.currentTarget;
    if (input.files.length) uploadReplay(input.files[0]);
    input.value = '';
  });
})();
