# Writes OUTPUT, a source file defining platform::GameVersion(), from the commit SOURCE_DIR is
# checked out at. Run at every build; the file is rewritten only when the version changed, so
# an unchanged tree relinks nothing.
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT commit)
  set(version "unknown")
else()
  # Changes to tracked files make a build that no commit describes.
  execute_process(COMMAND git -C ${SOURCE_DIR} diff --quiet HEAD -- RESULT_VARIABLE dirty ERROR_QUIET)
  if(dirty)
    set(version "${commit}-dirty")
  else()
    set(version "${commit}")
  endif()
endif()
set(text "// Written by cmake/game-version.cmake at build time.\n#include \"platform/app/game_version.h\"\n\nnamespace platform {\n\nconst char* GameVersion() { return \"${version}\"; }\n\n}  // namespace platform\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
