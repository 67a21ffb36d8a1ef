# The code's layers as libraries, from one table of the edges allowed between them.
#
# Every folder of src/platform/ (a platform module) and every game folder is a library of its
# own that links the libraries its row of the table names, and sees the headers of those (and of
# what they see in turn) and nothing else: a platform file that includes a game header, or core
# reaching up into input, does not compile. The test `layers_follow_the_table`
# (cmake/check-layers.cmake) reads the same table and holds each file to its own row, so an
# include that only compiles because a module below happens to see it is caught too, and so is
# any include that climbs out of its folder with "../".
#
#   stairrun_platform   every platform module (an aggregate: links them all)
#   stairrun_game       every game folder, on top of the platform (an aggregate too)
#   drivers             the entry points (src/main.cpp, src/platform/app/main_web.cpp) and the
#                       test and benchmark programs, which link stairrun_game.
#
# Components and methods register themselves from static initialisers, so every library is
# linked whole (STAIRRUN_WHOLE_LIB): a component nothing names directly must still be loadable.
# Third-party headers, libraries and the build's definitions go on `stairrun_externals`, which
# every layer links.

# The platform modules, bottom up, and what each may include. "core" is src/platform/core.
set(STAIRRUN_PLATFORM_MODULES core input store physics anim audio ui nav render device app)
set(STAIRRUN_PLATFORM_USES_core "")
set(STAIRRUN_PLATFORM_USES_input core)
set(STAIRRUN_PLATFORM_USES_store core)
set(STAIRRUN_PLATFORM_USES_physics core)
set(STAIRRUN_PLATFORM_USES_anim core)
set(STAIRRUN_PLATFORM_USES_audio core)
set(STAIRRUN_PLATFORM_USES_ui core input)
set(STAIRRUN_PLATFORM_USES_nav core physics)
set(STAIRRUN_PLATFORM_USES_render core ui)
set(STAIRRUN_PLATFORM_USES_device core store audio)
set(STAIRRUN_PLATFORM_USES_app core input store physics anim audio ui nav render device)

# The game folders and the other game folders each may include; every game folder may use any
# platform module. The game's components reach one another through the game controller
# (flow/GameController: its LM, PC, CC, haptics...) and every one of them reaches it back, so
# flow and most folders use each other: those edges are the game's own design, not a lapse.
# What the table keeps out: camera is used only by the characters (player and enemies kick the
# view on a landing or a hit), util (A, the list extensions, the file store) uses flow only for
# the saved values' keys (flow/Data.h), services know no characters, level no pickups, and
# nothing of the game sees bot.
set(STAIRRUN_GAME_FOLDERS util flow services ui level player enemies pickups camera bot)
set(STAIRRUN_GAME_USES_util flow)
set(STAIRRUN_GAME_USES_flow util services ui level player)
set(STAIRRUN_GAME_USES_services util flow)
set(STAIRRUN_GAME_USES_ui util flow services player level)
set(STAIRRUN_GAME_USES_level util flow ui player enemies)
set(STAIRRUN_GAME_USES_player util flow services ui level pickups camera)
set(STAIRRUN_GAME_USES_enemies util flow services ui level player pickups camera)
set(STAIRRUN_GAME_USES_pickups util flow services ui player)
set(STAIRRUN_GAME_USES_camera util flow)
set(STAIRRUN_GAME_USES_bot util flow level player enemies pickups)

# The library, source folder and include root of a platform module or a game folder (the
# game's ui/ and the platform's ui are two layers): stairrun_core and src/platform/core;
# stairrun_game_ui and src/ui.
function(stairrun_layer kind layer)
  if(kind STREQUAL "platform")
    set(target stairrun_${layer})
    set(folder platform/${layer})
  else()
    set(target stairrun_game_${layer})
    set(folder ${layer})
  endif()
  # The include root holds one link, <folder> -> src/<folder>: a library sees exactly the
  # folders of the roots it gets, its own and those of the layers it links.
  set(root ${CMAKE_BINARY_DIR}/layers/${kind}/${layer})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(layer_target ${target} PARENT_SCOPE)
  set(layer_folder ${folder} PARENT_SCOPE)
  set(layer_root ${root} PARENT_SCOPE)
endfunction()

# The game folders `folder` may use, and those they may use in turn (not itself).
function(stairrun_game_folders_reached folder out)
  set(reached "")
  set(todo ${STAIRRUN_GAME_USES_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(next STREQUAL folder OR next IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${next})
    list(APPEND todo ${STAIRRUN_GAME_USES_${next}})
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# stairrun_add_layers(<sources>): every source of the build but the entry points, each into the
# library of its folder.
function(stairrun_add_layers)
  add_library(stairrun_externals INTERFACE)
  set(whole "$<LINK_LIBRARY:WHOLE_ARCHIVE")
  set(remaining ${ARGN})

  foreach(kind platform game)
    if(kind STREQUAL "platform")
      set(list ${STAIRRUN_PLATFORM_MODULES})
    else()
      set(list ${STAIRRUN_GAME_FOLDERS})
    endif()
    foreach(layer ${list})
      stairrun_layer(${kind} ${layer})
      set(target ${layer_target})
      set(sources ${remaining})
      list(FILTER sources INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${layer_folder}/")
      if(NOT sources)
        message(FATAL_ERROR "layer ${layer_folder}: no sources under src/${layer_folder}/")
      endif()
      list(REMOVE_ITEM remaining ${sources})
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${layer_root})
      target_link_libraries(${target} PUBLIC stairrun_externals)
      if(kind STREQUAL "platform")
        foreach(used ${STAIRRUN_PLATFORM_USES_${layer}})
          target_link_libraries(${target} PUBLIC "${whole},stairrun_${used}>")
        endforeach()
      else()
        # The game folders use each other in cycles (see the table), which a linker would walk
        # twice and, with whole archives, define everything twice: a game folder sees the
        # folders it may use, and those they may use, through their include roots alone, and
        # every program links all of them once (stairrun_game).
        stairrun_game_folders_reached(${layer} reached)
        foreach(used ${reached})
          stairrun_layer(game ${used})
          target_include_directories(${target} PUBLIC ${layer_root})
        endforeach()
        target_link_libraries(${target} PUBLIC stairrun_platform)
      endif()
    endforeach()

    if(kind STREQUAL "platform")
      add_library(stairrun_platform INTERFACE)
      foreach(module ${STAIRRUN_PLATFORM_MODULES})
        target_link_libraries(stairrun_platform INTERFACE "${whole},stairrun_${module}>")
      endforeach()
      # Every platform header, as "platform/...": what a file compiled as platform code sees
      # at most (the test layers_platform_cannot_include_game_headers compiles with it).
      set(platform_root ${CMAKE_BINARY_DIR}/layers/platform-include)
      file(MAKE_DIRECTORY ${platform_root})
      if(NOT EXISTS ${platform_root}/platform)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${platform_root}/platform SYMBOLIC)
      endif()
      target_include_directories(stairrun_platform INTERFACE ${platform_root})
    endif()
  endforeach()
  if(remaining)
    list(JOIN remaining "\n  " stray)
    message(FATAL_ERROR "sources outside every layer of cmake/layers.cmake:\n  ${stray}")
  endif()

  add_library(stairrun_game INTERFACE)
  foreach(folder ${STAIRRUN_GAME_FOLDERS})
    target_link_libraries(stairrun_game INTERFACE "${whole},stairrun_game_${folder}>")
  endforeach()
  target_link_libraries(stairrun_game INTERFACE stairrun_platform)

  set(STAIRRUN_WHOLE_LIB stairrun_game PARENT_SCOPE)
endfunction()
