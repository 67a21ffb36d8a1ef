// What the game's C++ side calls on the page (web/index.html installs globalThis.stairrunPage).
// The page may be a bare one without it (a test harness), so every call checks.
mergeInto(LibraryManager.library, {
  // A run opened from a shared link comes as a replay the page has unpacked (web/index.html).
  stairrun_page_query: function () {
    let text = typeof location === 'undefined' ? '' : location.search;
    const shared = globalThis.stairrunPage && globalThis.stairrunPage.sharedReplay;
    if (shared) text += (text ? '&' : '?') + 'replay=' + encodeURIComponent(shared);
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

  stairrun_page_state_changed: function (state) {
    if (globalThis.stairrunPage && globalThis.stairrunPage.stateChanged) globalThis.stairrunPage.stateChanged(UTF8ToString(state));
  },

  stairrun_page_context_lost: function (lost) {
    if (globalThis.stairrunPage) globalThis.stairrunPage.contextLost(!!lost);
  },

  // The safe area's insets (left, top, right, bottom, CSS pixels) into four doubles at `out`:
  // env(safe-area-inset-*) as a hidden probe's padding, the one way script can read them.
  stairrun_page_safe_area: function (out) {
    const sides = [0, 0, 0, 0];
    if (typeof document !== 'undefined' && document.body) {
      let probe = document.getElementById('stairrun-safe-area');
      if (!probe) {
        probe = document.createElement('div');
        probe.id = 'stairrun-safe-area';
        probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
          'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
        document.body.appendChild(probe);
      }
      const style = getComputedStyle(probe);
      [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom].forEach((v, i) => {
        sides[i] = parseFloat(v) || 0;
      });
    }
    for (let i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = sides[i];
  },

  stairrun_page_measure: function (step, startMs) {
    if (typeof performance !== 'undefined' && performance.measure) performance.measure(`stairrun ${UTF8ToString(step)}`, { start: startMs });
  },

  stairrun_page_failed: function (message) {
    const text = UTF8ToString(message);
    console.error(text);
    if (globalThis.stairrunPage) globalThis.stairrunPage.failed(text);
  },
});
