// The browser side of device_web.cpp. Nothing here may throw into the game: a browser
// without vibration (desktops, iOS Safari) or one that refuses it simply plays nothing.
mergeInto(LibraryManager.library, {
  // A pattern of count milliseconds at `milliseconds`: on, off, on...
  stairrun_vibrate: function(milliseconds, count) {
    try {
      if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
      var pattern = [];
      for (var i = 0; i < count; ++i) pattern.push(HEAP32[(milliseconds >> 2) + i]);
      return navigator.vibrate(pattern.length === 1 ? pattern[0] : pattern) ? 1 : 0;
    } catch (error) {
      return 0;
    }
  },

  // The player's system setting for less motion (read once, at start).
  stairrun_prefers_reduced_motion: function() {
    try {
      return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    } catch (error) {
      return 0;
    }
  },

  stairrun_page_hidden: function() {
    try {
      return typeof document !== 'undefined' && document.visibilityState === 'hidden' ? 1 : 0;
    } catch (error) {
      return 0;
    }
  },
});
