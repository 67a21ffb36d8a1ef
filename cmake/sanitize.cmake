# The sanitizer build (preset `sanitize`): everything, the tests and the game included, is
# compiled with AddressSanitizer and UndefinedBehaviorSanitizer, and any report stops the
# program, so a fault fails the test that reached it instead of scrolling past in a log.
# With STAIRRUN_FUZZ the code is also instrumented for libFuzzer's coverage and the fuzz
# targets of tests/fuzz are built; both need clang.
option(STAIRRUN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer, errors fatal" OFF)
option(STAIRRUN_FUZZ "Build the libFuzzer targets of tests/fuzz (needs STAIRRUN_SANITIZE and clang)" OFF)

if(STAIRRUN_SANITIZE)
  set(STAIRRUN_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${STAIRRUN_SANITIZERS} -fno-omit-frame-pointer)
  add_link_options(${STAIRRUN_SANITIZERS})
endif()

if(STAIRRUN_FUZZ)
  if(NOT STAIRRUN_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STAIRRUN_FUZZ needs STAIRRUN_SANITIZE=ON and clang (the preset `sanitize`)")
  endif()
  # Coverage counters everywhere; only the fuzz targets link libFuzzer's main. clang 14 cannot
  # emit the function-type check's prologue together with coverage counters in a coroutine
  # ("Cannot represent a difference across sections"), so that one check of the undefined
  # group stays off here.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()
