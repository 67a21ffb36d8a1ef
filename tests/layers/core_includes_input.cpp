// Compiled with the core library's include roots by the test "layers_core_cannot_include_input":
// core is the bottom of the platform, and input is built on it.
#include "platform/core/math.h"
#include "platform/input/input.h"
