# Holds every include of the code to the table of cmake/layers.cmake, one file's own row at a
# time (the libraries only stop what a layer cannot see at all, which includes what the layers
# it uses see in turn). Also refuses any include that climbs with "../", in src/, tests/ and
# bench/: a file names what it includes from an include root, so a move shows up as an error.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/check-layers.cmake
#
# Prints one line per fault, "file:line: what", and fails if there is any.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(layers ${STAIRRUN_PLATFORM_MODULES} ${STAIRRUN_GAME_FOLDERS})
set(faults "")

# The table itself: known layers only, and the platform's edges point down (no cycle).
set(below "")
foreach(module ${STAIRRUN_PLATFORM_MODULES})
  foreach(used ${STAIRRUN_PLATFORM_USES_${module}})
    if(NOT used IN_LIST below)
      list(APPEND faults "cmake/layers.cmake: platform/${module} uses ${used}, which is not a platform module listed before it")
    endif()
  endforeach()
  list(APPEND below ${module})
endforeach()
foreach(folder ${STAIRRUN_GAME_FOLDERS})
  foreach(used ${STAIRRUN_GAME_USES_${folder}})
    if(NOT used IN_LIST STAIRRUN_GAME_FOLDERS)
      list(APPEND faults "cmake/layers.cmake: ${folder} uses ${used}, which is not a game folder")
    endif()
  endforeach()
endforeach()

# The layer an include names, from its first folders: "platform/core/x.h" -> platform/core,
# "flow/x.h" -> flow; empty when it names none of ours.
function(named_layer include out)
  set(${out} "" PARENT_SCOPE)
  if(include MATCHES "^platform/([^/]+)/")
    if(CMAKE_MATCH_1 IN_LIST STAIRRUN_PLATFORM_MODULES)
      set(${out} platform/${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  elseif(include MATCHES "^([^/]+)/")
    if(CMAKE_MATCH_1 IN_LIST STAIRRUN_GAME_FOLDERS)
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endif()
endfunction()

# What a layer may include besides itself: platform/<m> its row's modules, a game folder every
# platform module and its row's folders.
function(allowed_layers layer out)
  set(allowed "")
  if(layer MATCHES "^platform/(.+)$")
    foreach(used ${STAIRRUN_PLATFORM_USES_${CMAKE_MATCH_1}})
      list(APPEND allowed platform/${used})
    endforeach()
  else()
    foreach(module ${STAIRRUN_PLATFORM_MODULES})
      list(APPEND allowed platform/${module})
    endforeach()
    list(APPEND allowed ${STAIRRUN_GAME_USES_${layer}})
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE code RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp)
foreach(file ${code})
  # The file's own layer; drivers (the entry point, tests, benchmarks) may include any layer.
  set(layer "")
  if(file MATCHES "^src/platform/([^/]+)/")
    set(layer platform/${CMAKE_MATCH_1})
    if(NOT CMAKE_MATCH_1 IN_LIST STAIRRUN_PLATFORM_MODULES)
      list(APPEND faults "${file}: src/${layer} is no platform module of cmake/layers.cmake")
      continue()
    endif()
  elseif(file MATCHES "^src/([^/]+)/")
    set(layer ${CMAKE_MATCH_1})
    if(NOT layer IN_LIST STAIRRUN_GAME_FOLDERS)
      list(APPEND faults "${file}: src/${layer} is no game folder of cmake/layers.cmake")
      continue()
    endif()
  endif()
  set(allowed "")
  if(layer)
    allowed_layers(${layer} allowed)
  endif()

  file(STRINGS ${SOURCE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(include ${CMAKE_MATCH_1})
    set(where "${file}:${number}")
    if(include MATCHES "(^|/)\\.\\./")
      list(APPEND faults "${where}: \"${include}\" climbs out of its folder (name it from an include root)")
      continue()
    endif()
    if(NOT layer)
      continue()
    endif()
    # A header beside the file, or a library's own (<glm/glm.hpp>), names no layer of ours.
    named_layer("${include}" target)
    if(NOT target OR target STREQUAL layer OR target IN_LIST allowed)
      continue()
    endif()
    if(layer MATCHES "^platform/" AND NOT target MATCHES "^platform/")
      list(APPEND faults "${where}: ${layer} includes the game's \"${include}\" (the platform knows nothing of the game)")
    elseif(layer MATCHES "^platform/(.+)$")
      string(REPLACE ";" " " uses "${STAIRRUN_PLATFORM_USES_${CMAKE_MATCH_1}}")
      list(APPEND faults "${where}: ${layer} may not include \"${include}\" (cmake/layers.cmake lets it use: ${uses})")
    else()
      string(REPLACE ";" " " uses "${STAIRRUN_GAME_USES_${layer}}")
      list(APPEND faults "${where}: ${layer}/ may not include \"${include}\" (cmake/layers.cmake lets it use the platform and: ${uses})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}\n${count} include(s) against the layers of cmake/layers.cmake")
endif()
message(STATUS "every include follows cmake/layers.cmake")
