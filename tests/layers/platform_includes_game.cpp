// Compiled with the platform library's include root by the test "layers": a platform file
// that reaches for a game header must not compile.
#include "platform/core/math.h"
#include "player/Player.h"
