// The JSON store's folder on the page (util/DataSaver's "data" folder under the page's data
// folder /data) lives in the browser's IndexedDB: an IDBFS mount, read back before the game's
// main() runs (a run dependency holds it), and written back whenever its files changed (looked
// at once a second: a save is a handful of small files) and when the page is hidden or left.
// Nothing in the game calls this; the link pulls it in by name
// (DEFAULT_LIBRARY_FUNCS_TO_INCLUDE) and it installs itself.
mergeInto(LibraryManager.library, {
  // What the link names to pull the rest in.
  stairrun_saved_files: function() {},
  stairrun_saved_files__deps: ['$stairrunSavedFiles'],

  $stairrunSavedFiles__deps: ['$FS', '$IDBFS'],
  $stairrunSavedFiles__postset: 'stairrunSavedFiles.install();',
  $stairrunSavedFiles: {
    folder: '/data/data',
    lastSignature: '',
    syncing: false,
    again: false,
    warned: false,

    install: function() {
      addOnPreRun(function() {
        var folder = stairrunSavedFiles.folder;
        try {
          FS.mkdirTree(folder);
          FS.mount(IDBFS, {}, folder);
        } catch (error) {
          console.warn('stairrun: saved files stay in memory only: ' + folder + ' cannot be mounted: ' + error);
          return;
        }
        addRunDependency('stairrun-saved-files');
        FS.syncfs(true, function(error) {
          // Unreadable storage (blocked by the settings, a private window) must not stop the
          // game: it plays on with files kept for this visit, and says so.
          if (error) console.warn('stairrun: the saved files could not be read back from the browser storage: ' + error);
          stairrunSavedFiles.lastSignature = stairrunSavedFiles.signature();
          removeRunDependency('stairrun-saved-files');
          setInterval(stairrunSavedFiles.syncIfChanged, 1000);
          var now = function() { stairrunSavedFiles.syncIfChanged(); };
          addEventListener('pagehide', now);
          document.addEventListener('visibilitychange', function() { if (document.hidden) now(); });
        });
      });
    },

    // Names, sizes and change times of every file under the folder: what a save changes.
    signature: function() {
      var parts = [];
      var walk = function(path) {
        var names;
        try {
          names = FS.readdir(path);
        } catch (error) {
          return;
        }
        names.sort();
        for (var i = 0; i < names.length; ++i) {
          if (names[i] === '.' || names[i] === '..') continue;
          var child = path + '/' + names[i];
          var stat = FS.stat(child);
          if (FS.isDir(stat.mode)) walk(child);
          else parts.push(child + ':' + stat.size + ':' + stat.mtime.getTime());
        }
      };
      walk(stairrunSavedFiles.folder);
      return parts.join('|');
    },

    syncIfChanged: function() {
      if (stairrunSavedFiles.syncing) {
        stairrunSavedFiles.again = true;
        return;
      }
      var signature = stairrunSavedFiles.signature();
      if (signature === stairrunSavedFiles.lastSignature) return;
      stairrunSavedFiles.syncing = true;
      FS.syncfs(false, function(error) {
        stairrunSavedFiles.syncing = false;
        if (!error) {
          stairrunSavedFiles.lastSignature = signature;
        } else if (!stairrunSavedFiles.warned) {
          // Tried again at the next change; said once.
          stairrunSavedFiles.warned = true;
          console.warn('stairrun: the saved files could not be written to the browser storage: ' + error);
        }
        if (stairrunSavedFiles.again) {
          stairrunSavedFiles.again = false;
          stairrunSavedFiles.syncIfChanged();
        }
      });
    },
  },
});
