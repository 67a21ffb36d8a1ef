# The code's layers as libraries: the build refuses a layer that reaches into the one above it.
#
#   stairrun_platform   src/platform/: our engine. It sees its own headers only, so a platform
#                       file that includes a game header ("player/Player.h") does not compile.
#   stairrun_game       the game code (flow/ level/ player/ enemies/ pickups/ ui/ camera/
#                       services/ util/ bot/), on top of the platform.
#   drivers             the entry points (src/main.cpp, src/platform/app/main_web.cpp) and the
#                       test and benchmark programs, which link both.
#
# Components and methods register themselves from static initialisers, so both libraries are
# linked whole (STAIRRUN_WHOLE_LIB): a component nothing names directly must still be loadable.

# stairrun_add_layers(<sources>): every source of the build but the entry points.
function(stairrun_add_layers)
  set(platform_sources ${ARGN})
  list(FILTER platform_sources INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/platform/")
  set(game_sources ${ARGN})
  list(FILTER game_sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/platform/")

  # The platform's include root holds nothing but platform/ (a link to src/platform).
  set(platform_root ${CMAKE_BINARY_DIR}/layers/platform-include)
  file(MAKE_DIRECTORY ${platform_root})
  if(NOT EXISTS ${platform_root}/platform)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${platform_root}/platform SYMBOLIC)
  endif()

  add_library(stairrun_platform STATIC ${platform_sources})
  target_include_directories(stairrun_platform PUBLIC ${platform_root})

  add_library(stairrun_game STATIC ${game_sources})
  target_include_directories(stairrun_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # Whole here too: CMake refuses one library linked both whole and plain in one program.
  target_link_libraries(stairrun_game PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,stairrun_platform>")

  set(STAIRRUN_WHOLE_LIB "$<LINK_LIBRARY:WHOLE_ARCHIVE,stairrun_game>" PARENT_SCOPE)
endfunction()
