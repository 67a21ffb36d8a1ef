# The browser build's navigation bridge: web/nav/bridge.js and the npm packages' files it
# imports, copied into the page's nav/ folder at build time (nothing of the packages is
# committed; `npm ci` in web/ installs them). Included from the top CMakeLists.txt in the web
# build, whose page/nav/ folder the navigation tests in node (web/nav/test) read too.
#
# The target stairrun_nav_bridge, built by default, keeps ${CMAKE_BINARY_DIR}/page/nav/bridge.js
# and page/nav/vendor/... up to date.

set(STAIRRUN_NAV_MODULES_DIR "${CMAKE_CURRENT_LIST_DIR}/../web/node_modules/@recast-navigation")
cmake_path(NORMAL_PATH STAIRRUN_NAV_MODULES_DIR)
set(STAIRRUN_NAV_BRIDGE "${CMAKE_CURRENT_LIST_DIR}/../web/nav/bridge.js")
cmake_path(NORMAL_PATH STAIRRUN_NAV_BRIDGE)

# source|destination under the folder
set(STAIRRUN_NAV_PAGE_FILES
  "${STAIRRUN_NAV_BRIDGE}|bridge.js"
  "${STAIRRUN_NAV_MODULES_DIR}/core/dist/index.mjs|vendor/core/index.mjs"
  "${STAIRRUN_NAV_MODULES_DIR}/core/LICENSE|vendor/core/LICENSE"
  "${STAIRRUN_NAV_MODULES_DIR}/wasm/dist/recast-navigation.wasm.js|vendor/wasm/recast-navigation.wasm.js"
  "${STAIRRUN_NAV_MODULES_DIR}/wasm/dist/recast-navigation.wasm.wasm|vendor/wasm/recast-navigation.wasm.wasm"
  "${STAIRRUN_NAV_MODULES_DIR}/wasm/LICENSE|vendor/wasm/LICENSE")

function(stairrun_add_nav_bridge target folder)
  set(outputs)
  foreach(pair IN LISTS STAIRRUN_NAV_PAGE_FILES)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 destination)
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "navigation bridge: ${source} is missing. The npm packages are installed by "
        "'npm ci' in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../web (tools/setup-web runs it).")
    endif()
    set(output "${folder}/${destination}")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${output}"
      DEPENDS "${source}"
      COMMENT "Copying ${destination} for the navigation bridge"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  # bridge.js is an ES module; node (the tests) reads a .js file as one only when told so.
  file(WRITE "${folder}/package.json" "{ \"type\": \"module\" }\n")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The game's build stages its page before finishing it, and says where (STAIRRUN_NAV_PAGE_DIR).
if(NOT DEFINED STAIRRUN_NAV_PAGE_DIR)
  set(STAIRRUN_NAV_PAGE_DIR "${CMAKE_BINARY_DIR}/page/nav")
endif()
stairrun_add_nav_bridge(stairrun_nav_bridge "${STAIRRUN_NAV_PAGE_DIR}")
