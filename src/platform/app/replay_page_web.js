// The page's side of replays (replay_page.h): the hook's replay functions, the download of a
// replay or a crash report, and the fetch of a replay to play.
mergeInto(LibraryManager.library, {
  stairrun_fetch_into_file__deps: ['$FS', 'malloc'],
  stairrun_fetch_into_file: function (urlPointer, pathPointer) {
    const url = UTF8ToString(urlPointer);
    const path = UTF8ToString(pathPointer);
    const fail = (message) => {
      const size = lengthBytesUTF8(message) + 1;
      const copy = _malloc(size);
      stringToUTF8(message, copy, size);
      return copy;
    };
    try {
      // Synchronous, so the replay is there before the game prepares; raw bytes through the
      // one text encoding that maps each byte to one character.
      const request = new XMLHttpRequest();
      request.open('GET', url, false);
      request.overrideMimeType('text/plain; charset=x-user-defined');
      request.send(null);
      if (request.status !== 200 && request.status !== 0) return fail(`the replay ${url} did not load (HTTP ${request.status})`);
      const text = request.responseText;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes);
      return 0;
    } catch (error) {
      return fail(`the replay ${url} did not load: ${error.message}`);
    }
  },

  $stairrunOfferDownload: function (bytes, name, type) {
    if (typeof document === 'undefined') return;
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  },

  stairrun_replay_install__deps: ['$stairrunOfferDownload', 'stairrun_replay_bytes', 'stairrun_replay_size',
                                  'stairrun_replay_result', 'stairrun_page_uncaught', 'stairrun_set_test_failure', 'malloc', 'free'],
  stairrun_replay_install: function (downloadNamePointer) {
    const downloadName = UTF8ToString(downloadNamePointer);
    const withString = (text, use) => {
      const size = lengthBytesUTF8(text) + 1;
      const copy = _malloc(size);
      stringToUTF8(text, copy, size);
      try { use(copy); } finally { _free(copy); }
    };
    if (typeof globalThis.stairrunTestFail === 'string') withString(globalThis.stairrunTestFail, _stairrun_set_test_failure);
    const hook = typeof window === 'undefined' ? null : window.stairrun;
    if (hook) {
      hook.replay = () => {
        const start = _stairrun_replay_bytes();
        const bytes = HEAPU8.slice(start, start + _stairrun_replay_size());
        if (downloadName) stairrunOfferDownload(bytes, downloadName, 'application/octet-stream');
        return bytes;
      };
      hook.replayResult = () => JSON.parse(UTF8ToString(_stairrun_replay_result()));
    }
    if (typeof window === 'undefined') return;
    const report = (what) => withString(String(what), _stairrun_page_uncaught);
    window.addEventListener('error', (event) => report(event.error && event.error.message ? event.error.message : event.message));
    window.addEventListener('unhandledrejection', (event) => report(event.reason && event.reason.message ? event.reason.message : event.reason));
  },

  stairrun_offer_crash__deps: ['$stairrunOfferDownload'],
  stairrun_offer_crash: function (replay, replaySize, replayName, report, reportName) {
    const text = UTF8ToString(report);
    console.error(`stairrun crash report (${UTF8ToString(reportName)}):\n${text}`);
    stairrunOfferDownload(HEAPU8.slice(replay, replay + replaySize), UTF8ToString(replayName), 'application/octet-stream');
    stairrunOfferDownload(text, UTF8ToString(reportName), 'text/plain');
  },
});
