# The browser build's page, beside the link (included from the top CMakeLists.txt in the web
# build): what goes into the data package, the fonts cut to the game's characters, the size
# options of the link, and the step that finishes build/web/stage/ into build/web/page/.

# The content folder as the data package carries it (tools/pack-content): without the files the
# game never reads (content scripts and their notes) and with the JSON files' whitespace between
# tokens gone. Any content file's change lays it out again.
set(STAIRRUN_PACKED_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
set(STAIRRUN_PACKED_CONTENT_STAMP ${CMAKE_BINARY_DIR}/content-packed.stamp)
add_custom_command(OUTPUT ${STAIRRUN_PACKED_CONTENT_STAMP}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/pack-content ${CMAKE_SOURCE_DIR}/content ${STAIRRUN_PACKED_CONTENT_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${STAIRRUN_PACKED_CONTENT_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pack-content ${STAIRRUN_CONTENT_FILES}
  COMMENT "Packing the content folder for the page"
  VERBATIM)
add_custom_target(stairrun_content DEPENDS ${STAIRRUN_PACKED_CONTENT_STAMP})

# Speed where the frame's time goes: -O2 for the link (wasm-opt included), with link-time
# optimisation; the compile level is the preset's (CMAKE_CXX_FLAGS_RELEASE), which should
# match. Measured against -Oz (web/tests/measure.mjs --native): the page's simulation 0.86 ms
# a frame against 1.07, for 103 KB more gzip of WebAssembly; everything the page loads stays
# within 800 KB gzip (748 KB).
set(STAIRRUN_WEB_LINK_OPT_LEVEL "-O2" CACHE STRING "The browser build's link optimisation level")
set(STAIRRUN_WEB_SIZE_LINK_OPTIONS ${STAIRRUN_WEB_LINK_OPT_LEVEL} -flto)

# The fonts, cut at build time to the characters of the content's texts (tools/subset-fonts):
# a change of any content file's text can add a character, so every JSON file is a dependency.
set(STAIRRUN_SUBSET_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(STAIRRUN_SUBSET_FONTS)
set(STAIRRUN_FONT_SOURCES)
foreach(font ${STAIRRUN_WEB_FONTS})
  list(APPEND STAIRRUN_SUBSET_FONTS ${STAIRRUN_SUBSET_FONT_DIR}/${font})
  list(APPEND STAIRRUN_FONT_SOURCES ${STAIRRUN_FONT_SOURCE_DIR}/${font})
endforeach()
add_custom_command(OUTPUT ${STAIRRUN_SUBSET_FONTS}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/subset-fonts ${CMAKE_SOURCE_DIR}/content ${STAIRRUN_SUBSET_FONT_DIR} ${STAIRRUN_FONT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/subset-fonts ${STAIRRUN_CONTENT_JSON_FILES} ${STAIRRUN_FONT_SOURCES}
  COMMENT "Cutting the fonts to the characters of the game's texts"
  VERBATIM)
add_custom_target(stairrun_fonts DEPENDS ${STAIRRUN_SUBSET_FONTS})

# The finished page: web/build/finish-page.mjs reads the stage and writes the page folder whole
# (it replaces the folder's files in one step at the end). Node finds the minifier in web/'s npm
# packages.
function(stairrun_add_page_finish target)
  set(finisher ${CMAKE_SOURCE_DIR}/web/build/finish-page.mjs)
  file(GLOB finisher_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/build/*.mjs ${CMAKE_SOURCE_DIR}/web/*.html
    ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.css)
  set(stamp ${CMAKE_BINARY_DIR}/page-finished.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND node ${finisher} ${STAIRRUN_STAGE_DIR} ${STAIRRUN_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS stairrun $<TARGET_FILE:stairrun> ${finisher_sources}
    COMMENT "Finishing the page: minified scripts, manifest, icons, service worker, compressed copies"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
