// Runs inside zindle.js before the program starts (linked with --pre-js): the data
// directory is IndexedDB's copy, loaded before main() and copied back after every store
// commit (WebPersistence.cpp asks through Module.zindleSyncSoon), when the tab is hidden and
// when the page goes away; the assets are where the data file put them.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  ENV['ZINDLE_ASSETS'] = '/zindle/assets';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('zindle-data');
  FS.syncfs(true, function (err) {
    if (err) Module['zindleStorageError'] = String(err);
    restoreDatabases();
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

(function () {
  var running = false, again = false, done = [];
  // One copy at a time; asks while one runs make one more after it.
  function copy() {
    running = true;
    again = false;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) Module['zindleStorageError'] = String(err);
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
