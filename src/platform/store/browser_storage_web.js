// The page's local storage for browser_storage_web.cpp. Every entry point catches what the
// browser throws (storage blocked by the settings, quota exceeded) and hands the reason back
// through errorOut as a string the caller frees; the game never sees an exception.
mergeInto(LibraryManager.library, {
  $stairrunNewString__deps: ['malloc'],
  $stairrunNewString: function(text) {
    var size = lengthBytesUTF8(text) + 1;
    var pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  },

  // Runs work(storage); on a throw, stores the reason at errorOut and returns failed.
  $stairrunWithStorage__deps: ['$stairrunNewString'],
  $stairrunWithStorage: function(errorOut, failed, work) {
    try {
      // Reading the property itself throws when the browser blocks storage for the page.
      var storage = globalThis.localStorage;
      if (!storage) throw new Error('this page has no local storage');
      return work(storage);
    } catch (error) {
      var reason = error && error.name ? error.name + ': ' + error.message : String(error);
      HEAP32[errorOut >> 2] = stairrunNewString(reason || 'unknown error');
      return failed;
    }
  },

  // A string's UTF-8 bytes in new memory, their count at lengthOut (a JS string may hold
  // a U+0000, which must not end the text early on the C++ side).
  $stairrunReturnString__deps: ['$stairrunNewString'],
  $stairrunReturnString: function(text, lengthOut) {
    HEAP32[lengthOut >> 2] = lengthBytesUTF8(text);
    return stairrunNewString(text);
  },

  stairrun_storage_length__deps: ['$stairrunWithStorage'],
  stairrun_storage_length: function(errorOut) {
    return stairrunWithStorage(errorOut, -1, function(storage) { return storage.length; });
  },

  stairrun_storage_key__deps: ['$stairrunWithStorage', '$stairrunReturnString'],
  stairrun_storage_key: function(index, lengthOut, errorOut) {
    return stairrunWithStorage(errorOut, 0, function(storage) {
      var key = storage.key(index);
      return key === null ? 0 : stairrunReturnString(key, lengthOut);
    });
  },

  stairrun_storage_get__deps: ['$stairrunWithStorage', '$stairrunReturnString'],
  stairrun_storage_get: function(key, lengthOut, errorOut) {
    return stairrunWithStorage(errorOut, 0, function(storage) {
      var value = storage.getItem(UTF8ToString(key));
      return value === null ? 0 : stairrunReturnString(value, lengthOut);
    });
  },

  stairrun_storage_set__deps: ['$stairrunWithStorage'],
  stairrun_storage_set: function(key, value, errorOut) {
    return stairrunWithStorage(errorOut, 0, function(storage) {
      storage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    });
  },

  stairrun_storage_remove__deps: ['$stairrunWithStorage'],
  stairrun_storage_remove: function(key, errorOut) {
    return stairrunWithStorage(errorOut, 0, function(storage) {
      storage.removeItem(UTF8ToString(key));
      return 1;
    });
  },
});
