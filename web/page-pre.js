// Runs inside zindle.js before the program starts (linked with --pre-js): the data
// directory is IndexedDB's copy, loaded before main() and copied back after every store
// commit (WebPersistence.cpp asks through Module.zindleSyncSoon), when the tab is hidden and
// when the page goes away, with the databases and the call logs' newest lines over it from
// localStorage; the assets are where the data file put them.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  ENV['ZINDLE_ASSETS'] = '/zindle/assets';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('zindle-data');
  FS.syncfs(true, function (err) {
    if (err) Module['zindleStorageError'] = String(err);
    restoreDatabases();
    restoreCallLogs();
    removeRunDependency('zindle-data');
  });
}]);

// The databases' copies kept at each commit (WebPersistence.cpp) are never older than
// IndexedDB's: they go over them, and a journal left beside one is dropped (it belongs to an
// older state of the file and would be rolled back onto the newer one).
function restoreDatabases() {
  var prefix = 'zindle-file:';
  for (var i = 0; i < localStorage.length; i++) {
    var key = localStorage.key(i);
    if (!key || key.indexOf(prefix) !== 0) continue;
    var path = key.slice(prefix.length), text = atob(localStorage.getItem(key));
    var bytes = new Uint8Array(text.length);
    for (var j = 0; j < text.length; j++) bytes[j] = text.charCodeAt(j);
    try {
      FS.writeFile(path, bytes);
      ['-journal', '-wal', '-shm'].forEach(function (s) {
        try { FS.unlink(path + s); } catch (e) { /* none */ }
      });
    } catch (e) {
      Module['zindleStorageError'] = String(e);
    }
  }
}

// The call logs (JsonLinesLog's files: the current one and the previous) reach IndexedDB
// only with the directory's copy at the frame's end, but a store commit is kept at once: a
// tab killed in between would keep the commit and lose the lines logged before it. So at
// each commit the lines each log has beyond IndexedDB's copy go into localStorage first
// (Module.zindleKeepCallLogs, called by WebPersistence.cpp's sync before the commit
// returns), with where IndexedDB holds the start they continue: under the log's own name,
// or, for a log renamed to ".1" since, under the old name.
var CALL_LOG = /\.jsonl(\.1)?$/, CALL_LOG_TAIL = 'zindle-tail:';
// What IndexedDB holds of each call-log file: its node's inode -> { path, size }.
var heldInIndexedDB = {};

function callLogFiles() {
  return FS.readdir('/data').filter(function (name) { return CALL_LOG.test(name); }).map(function (name) {
    var path = '/data/' + name, st = FS.stat(path);
    return { path: path, ino: st.ino, size: st.size };
  });
}

function readBytes(path, from, length) {
  var bytes = new Uint8Array(length), stream = FS.open(path, 'r');
  try {
    var got = 0;
    while (got < length) {
      var n = FS.read(stream, bytes, got, length - got, from + got);
      if (n <= 0) throw new Error(path + ': short read');
      got += n;
    }
  } finally {
    FS.close(stream);
  }
  return bytes;
}

function toBase64(bytes) {
  var text = '';
  for (var i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function fromBase64(text) {
  var raw = atob(text), bytes = new Uint8Array(raw.length);
  for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

Module['zindleKeepCallLogs'] = function () {
  try {
    var kept = {};
    callLogFiles().forEach(function (f) {
      var held = heldInIndexedDB[f.ino] || { path: f.path, size: 0 }, key = CALL_LOG_TAIL + f.path;
      var from = Math.min(held.size, f.size);
      kept[key] = true;
      if (held.path === f.path && from === f.size) {
        localStorage.removeItem(key);  // IndexedDB has all of it
        return;
      }
      localStorage.setItem(key, JSON.stringify({ src: held.path, from: from, data: toBase64(readBytes(f.path, from, f.size - from)) }));
    });
    for (var i = localStorage.length - 1; i >= 0; i--) {
      var k = localStorage.key(i);
      if (k && k.indexOf(CALL_LOG_TAIL) === 0 && !kept[k]) localStorage.removeItem(k);
    }
  } catch (e) {
    Module['zindleStorageError'] = String(e);
  }
};

// At load: each kept tail over the start IndexedDB holds of it (all read before any is
// written: a rotated log's start is read from under the name the current log then takes).
function restoreCallLogs() {
  try {
    var loaded = {}, pending = [], heldByPath = {};
    callLogFiles().forEach(function (f) { loaded[f.path] = f; });
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      if (!key || key.indexOf(CALL_LOG_TAIL) !== 0) continue;
      var tail = JSON.parse(localStorage.getItem(key)), path = key.slice(CALL_LOG_TAIL.length);
      var src = loaded[tail.src];
      if (tail.from > 0 && (!src || src.size < tail.from)) continue;  // not the copy it continues
      var start = tail.from > 0 ? readBytes(tail.src, 0, tail.from) : new Uint8Array(0), rest = fromBase64(tail.data);
      var whole = new Uint8Array(start.length + rest.length);
      whole.set(start);
      whole.set(rest, start.length);
      pending.push({ path: path, bytes: whole });
      heldByPath[path] = { path: tail.src, size: tail.from };
    }
    pending.forEach(function (p) { FS.writeFile(p.path, p.bytes); });
    heldInIndexedDB = {};
    callLogFiles().forEach(function (f) {
      heldInIndexedDB[f.ino] = heldByPath[f.path] || { path: f.path, size: loaded[f.path] ? loaded[f.path].size : 0 };
    });
  } catch (e) {
    Module['zindleStorageError'] = String(e);
  }
}

(function () {
  var running = false, again = false, done = [];
  // One copy at a time; asks while one runs make one more after it.
  function copy() {
    running = true;
    again = false;
    // IndexedDB gets at least what the call logs hold now; their tails shrink to the rest.
    var logs = [];
    try { logs = callLogFiles(); } catch (e) { /* no directory yet */ }
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        Module['zindleStorageError'] = String(err);
      } else {
        heldInIndexedDB = {};
        logs.forEach(function (f) { heldInIndexedDB[f.ino] = { path: f.path, size: f.size }; });
        Module['zindleKeepCallLogs']();
      }
      var waiting = done;
      done = [];
      waiting.forEach(function (f) { f(err); });
      if (again) copy();
    });
  }
  Module['zindleSyncSoon'] = function (onDone) {
    if (onDone) done.push(onDone);
    if (running) { again = true; return; }
    if (Module['zindleSyncQueued']) return;
    Module['zindleSyncQueued'] = true;
    // After the current frame's code: the commit's bytes are in the files by then.
    Promise.resolve().then(function () {
      Module['zindleSyncQueued'] = false;
      if (running) again = true; else copy();
    });
  };
})();
