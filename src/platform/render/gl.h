#pragma once
// The one place that includes the OpenGL API. Natively libepoxy loads desktop GL 3.3 (or
// GLES 3.0) at run time; in the browser emscripten's GLES 3 header maps the same calls onto
// WebGL2. The renderer keeps to the calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
