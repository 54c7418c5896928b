// The Node program sees the process's environment (ZINDLE_ASSETS, HOME, XDG_DATA_HOME, ...)
// as the native one does.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (var k in process.env) ENV[k] = process.env[k];
}]);
