// The record table in the browser's storage: the data folder /data is IndexedDB (IDBFS), read
// before the program starts and seeded from the shipped TOP10.TBL on the first visit; every
// change the program makes there is written back as soon as the program next waits. The page's
// buttons download the table and take one back.
var DATA_FOLDER = '/data';
var RECORD_FILE = 'TOP10.TBL';

// The table's name in the data folder, whatever its case, or null.
function recordFileName() {
  var names = FS.readdir(DATA_FOLDER);
  for (var i = 0; i < names.length; ++i)
    if (names[i].toUpperCase() === RECORD_FILE) return names[i];
  return null;
}

var storage = {syncing: false, again: false, queued: false};

// One write-back at a time; changes made meanwhile get another one after it.
function saveStorage(then) {
  if (storage.syncing) {
    storage.again = true;
    return;
  }
  storage.syncing = true;
  FS.syncfs(false, function(error) {
    storage.syncing = false;
    if (error) console.warn('zelmaro: the records could not be stored in the browser: ' + error);
    if (storage.again) {
      storage.again = false;
      saveStorage(then);
    } else if (then) {
      then();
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

function notice(text) { document.getElementById('notice').textContent = text; }

function downloadRecords() {
  var name = recordFileName();
  if (!name) return notice('There is no record table yet.');
  WEB.download(new Blob([FS.readFile(DATA_FOLDER + '/' + name)]), RECORD_FILE);
}

// A table the game can read replaces the browser's; the page then starts again with it, as the
// running game keeps its own copy and would write that back after the next result.
function uploadRecords(file) {
  file.arrayBuffer().then(function(buffer) {
    var bytes = new Uint8Array(buffer);
    var pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    var acceptable = _web_records_acceptable(pointer, bytes.length);
    _free(pointer);
    if (!acceptable) return notice(file.name + ' is not a record table; the records stay as they were.');
    FS.writeFile(DATA_FOLDER + '/' + (recordFileName() || RECORD_FILE), bytes);
    saveStorage(function() { location.reload(); });
  });
}

Module.preRun = (Module.preRun || []).concat(loadStorage);

document.getElementById('download-records').addEventListener('click', function(event) {
  event.currentTarget.blur();   // Enter and blanks belong to the game, not to the button
  downloadRecords();
});
document.getElementById('upload-records').addEventListener('change', function(event) {
  var input = event.currentTarget;
  input.blur();
  if (input.files.length) uploadRecords(input.files[0]);
  input.value = '';
});
