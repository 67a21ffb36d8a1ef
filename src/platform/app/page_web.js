// What the game's C++ side calls on the page (web/index.html installs globalThis.stairrunPage).
// The page may be a bare one without it (a test harness), so every call checks.
mergeInto(LibraryManager.library, {
  stairrun_page_query: function () {
    const text = typeof location === 'undefined' ? '' : location.search;
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
  },
  stairrun_page_query__deps: ['malloc'],

  stairrun_page_first_frame: function () {
    if (globalThis.stairrunPage) globalThis.stairrunPage.firstFrame();
  },

  stairrun_page_menu_shown: function () {
    if (globalThis.stairrunPage) globalThis.stairrunPage.menuShown();
  },

  stairrun_page_context_lost: function (lost) {
    if (globalThis.stairrunPage) globalThis.stairrunPage.contextLost(!!lost);
  },

  stairrun_page_failed: function (message) {
    const text = UTF8ToString(message);
    console.error(text);
    if (globalThis.stairrunPage) globalThis.stairrunPage.failed(text);
  },
});
