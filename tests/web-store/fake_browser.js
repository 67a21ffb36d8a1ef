// What the store check finds in place of a browser when it runs in node (--pre-js): a local
// storage kept in a JSON file, so that a second run is a reload of the page, and a navigator
// whose vibrate records its calls. Environment:
//   STAIRRUN_FAKE_STORAGE       the file (none: storage starts empty and is not kept)
//   STAIRRUN_FAKE_STORAGE_MODE  "full": setItem throws QuotaExceededError;
//                               "blocked": reading localStorage itself throws SecurityError
//   STAIRRUN_FAKE_VIBRATE       "record" (default), "missing" (no navigator.vibrate), "throws"
(function() {
  var fs = require('fs');
  var file = process.env.STAIRRUN_FAKE_STORAGE || '';
  var mode = process.env.STAIRRUN_FAKE_STORAGE_MODE || '';
  var items = new Map(file && fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : []);

  function fail(name, message) {
    var error = new Error(message);
    error.name = name;
    throw error;
  }
  function save() {
    if (file) fs.writeFileSync(file, JSON.stringify(Array.from(items.entries())));
  }

  var storage = {
    get length() { return items.size; },
    key: function(index) {
      var keys = Array.from(items.keys());
      return index >= 0 && index < keys.length ? keys[index] : null;
    },
    getItem: function(key) {
      key = String(key);
      return items.has(key) ? items.get(key) : null;
    },
    setItem: function(key, value) {
      if (mode === 'full') fail('QuotaExceededError', 'the quota has been exceeded');
      items.set(String(key), String(value));
      save();
    },
    removeItem: function(key) {
      items.delete(String(key));
      save();
    },
  };
  if (mode === 'blocked') {
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get: function() { fail('SecurityError', 'access to storage is denied for this document'); },
    });
  } else {
    globalThis.localStorage = storage;
  }

  var vibrate = process.env.STAIRRUN_FAKE_VIBRATE || 'record';
  globalThis.fakeVibrations = [];
  var navigator = {};
  if (vibrate === 'record') {
    navigator.vibrate = function(pattern) {
      globalThis.fakeVibrations.push(pattern);
      return true;
    };
  } else if (vibrate === 'throws') {
    navigator.vibrate = function() { fail('TypeError', 'vibrate is not allowed here'); };
  }
  Object.defineProperty(globalThis, 'navigator', { configurable: true, value: navigator });
})();
