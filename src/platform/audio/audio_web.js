// The page's side of openal_audio.cpp. emscripten's OpenAL plays through one AudioContext per
// OpenAL context; a browser starts it suspended until the user's first gesture. Nothing here
// may throw into the game.
mergeInto(LibraryManager.library, {
  $stairrunAudio: { plays: 0, musicBlocks: 0 },

  // Called from inside a touch or click: the one moment a browser lets a context start.
  stairrun_audio_resume__deps: ['$AL'],
  stairrun_audio_resume: function() {
    try {
      for (var id in AL.contexts) {
        var audioCtx = AL.contexts[id].audioCtx;
        if (audioCtx && audioCtx.state === 'suspended') audioCtx.resume();
      }
    } catch (error) {}
  },

  stairrun_audio_played__deps: ['$stairrunAudio'],
  stairrun_audio_played: function() { stairrunAudio.plays += 1; },

  stairrun_audio_music_queued__deps: ['$stairrunAudio'],
  stairrun_audio_music_queued: function() { stairrunAudio.musicBlocks += 1; },

  // A read-only view for the page's tests: the output's state ('running', 'suspended', or
  // 'none' before there is a context), how many plays reached the library, and how many blocks
  // of music were queued.
  stairrun_audio_publish__deps: ['$AL', '$stairrunAudio'],
  stairrun_audio_publish: function() {
    try {
      globalThis.stairrunAudio = {
        state: function() {
          for (var id in AL.contexts) return AL.contexts[id].audioCtx ? AL.contexts[id].audioCtx.state : 'none';
          return 'none';
        },
        plays: function() { return stairrunAudio.plays; },
        musicBlocks: function() { return stairrunAudio.musicBlocks; },
      };
    } catch (error) {}
  },
});
