// The record table in the browser's storage: the data folder /data is IndexedDB (IDBFS), read
// before the program starts and seeded from the shipped TOP10.TBL on the first visit; every
// change the program makes there is written back as soon as the program next waits. The page's
// buttons download the table and take one back, and repair a stored table the game refuses.
// What the other scripts use is Zelmaro.storage: the data folder and its write-back.
(function() {
  var DATA_FOLDER = '/data';
  var RECORD_FILE = 'TOP10.TBL';

  // The table's name in the data folder, whatever its case, or null.
  function recordFileName() {
    var names = FS.readdir(DATA_FOLDER);
    for (var i = 0; i < names.length; ++i)
      if (names[i].toUpperCase() === RECORD_FILE) return names[i];
    return null;
  }

  var storage = {syncing: false, again: false, queued: false, thens: []};

  // One write-back at a time; changes made meanwhile get another one after it. Each `then` runs
  // once the write-back that holds its changes is done.
  function saveStorage(then) {
    if (then) storage.thens.push(then);
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.syncing = true;
    var waiting = storage.thens;
    storage.thens = [];
    FS.syncfs(false, function(error) {
      storage.syncing = false;
      if (error) console.warn('zelmaro: the records could not be stored in the browser: ' + error);
      if (storage.again) {
        storage.again = false;
        storage.thens = waiting.concat(storage.thens);
        saveStorage();
      } else {
        waiting.forEach(function(done) { done(); });
      }
    });
  }

  function queueSave() {
    if (storage.queued) return;
    storage.queued = true;
    setTimeout(function() {
      storage.queued = false;
      saveStorage();
    }, 0);
  }

  // Files written, renamed or removed in the data folder queue a write-back.
  function watchDataFolder() {
    var inDataFolder = function(path) { return typeof path === 'string' && path.indexOf(DATA_FOLDER + '/') === 0; };
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function(stream) {
      var written = (stream.flags & 3) !== 0;   // opened for writing or both
      var result = close.apply(FS, arguments);
      if (written && inDataFolder(stream.path)) queueSave();
      return result;
    };
    FS.rename = function(from, to) {
      var result = rename.apply(FS, arguments);
      if (inDataFolder(from) || inDataFolder(to)) queueSave();
      return result;
    };
    FS.unlink = function(path) {
      var result = unlink.apply(FS, arguments);
      if (inDataFolder(path)) queueSave();
      return result;
    };
  }

  function loadStorage() {
    FS.mkdir(DATA_FOLDER);
    FS.mount(IDBFS, {}, DATA_FOLDER);
    addRunDependency('records');
    var start = function() {
      watchDataFolder();
      removeRunDependency('records');
    };
    FS.syncfs(true, function(error) {
      if (error) console.warn('zelmaro: the browser keeps no records here, they last until the page closes: ' + error);
      if (recordFileName()) return start();
      // Without the shipped table the program shows its own message for a missing one.
      fetch(RECORD_FILE).then(function(response) {
        return response.ok ? response.arrayBuffer() : null;
      }).then(function(bytes) {
        if (bytes) FS.writeFile(DATA_FOLDER + '/' + RECORD_FILE, new Uint8Array(bytes));
        saveStorage(start);
      }, start);
    });
  }

  function downloadRecords() {
    var name = recordFileName();
    if (!name) return Zelmaro.say('There is no record table yet.');
    WEB.download(new Blob([FS.readFile(DATA_FOLDER + '/' + name)]), RECORD_FILE);
  }

  // The most the game reads of a table (the loader's own limit); a larger file is refused before
  // any of it is read.
  var RECORD_FILE_LIMIT = 64 * 1024;
  var CHECKED_FILE = '/tmp/upload.tbl';

  // Why the game would refuse the table file at path, by its own reader; '' when it takes it.
  function recordsRefusal(path) {
    var size = lengthBytesUTF8(path) + 1, pointer = _malloc(size);
    stringToUTF8(path, pointer, size);
    var refusal = UTF8ToString(_web_records_refusal(pointer));
    _free(pointer);
    return refusal;
  }

  // A table the game can read replaces the browser's; the page says so and then starts again with
  // it, as the running game keeps its own copy and would write that back after the next result.
  // Any other file leaves the stored table as it was, and the page says why.
  var RESTART_NOTICE_MS = 3000;
  function uploadRecords(file) {
    var refuse = function(reason) { Zelmaro.say(file.name + ' is not a record table the game can read (' + reason + '); the records stay as they were.'); };
    if (file.size > RECORD_FILE_LIMIT) return refuse('too large: more than ' + RECORD_FILE_LIMIT + ' bytes');
    file.arrayBuffer().then(function(buffer) {
      var bytes = new Uint8Array(buffer);
      if (bytes.length > RECORD_FILE_LIMIT) return refuse('too large: more than ' + RECORD_FILE_LIMIT + ' bytes');
      FS.writeFile(CHECKED_FILE, bytes);
      var refusal = recordsRefusal(CHECKED_FILE);
      FS.unlink(CHECKED_FILE);
      if (refusal) return refuse(refusal);
      FS.writeFile(DATA_FOLDER + '/' + (recordFileName() || RECORD_FILE), bytes);
      Zelmaro.say(file.name + ' is taken: its 10 places are the records now. The game starts again with them in a moment.');
      saveStorage(function() { setTimeout(function() { location.reload(); }, RESTART_NOTICE_MS); });
    });
  }

  // A stored table the game refuses (a damaged browser store) is no dead end: once the program
  // shows its failure, the page offers the refused file and the shipped table in its place.
  function offerRepair() {
    var name = recordFileName();
    var refusal = name ? recordsRefusal(DATA_FOLDER + '/' + name) : '';
    document.getElementById('refused').hidden = !refusal;
    if (!refusal) return;
    document.getElementById('refused-reason').textContent = 'The record table kept in this browser cannot be read (' + refusal + ').';
  }

  function restoreRecords() {
    fetch(RECORD_FILE).then(function(response) {
      if (!response.ok) throw new Error(response.status);
      return response.arrayBuffer();
    }).then(function(bytes) {
      var name = recordFileName();
      if (name) FS.unlink(DATA_FOLDER + '/' + name);
      FS.writeFile(DATA_FOLDER + '/' + RECORD_FILE, new Uint8Array(bytes));
      saveStorage(function() { location.reload(); });
    }, function(error) { Zelmaro.say('The shipped table could not be fetched: ' + error); });
  }

  Module.preRun = (Module.preRun || []).concat(loadStorage);

  document.getElementById('download-records').addEventListener('click', downloadRecords);
  document.getElementById('download-refused').addEventListener('click', downloadRecords);
  document.getElementById('restore-records').addEventListener('click', restoreRecords);
  document.addEventListener('zelmaro-shown', function() { setTimeout(offerRepair, 0); });
  document.getElementById('upload-records').addEventListener('change', function(event) {
    var input = event.currentTarget;
    if (input.files.length) uploadRecords(input.files[0]);
    input.value = '';
  });

  Zelmaro.storage = {folder: DATA_FOLDER, save: saveStorage};
})();
