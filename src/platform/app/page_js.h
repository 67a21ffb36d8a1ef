#pragma once
// The page's JavaScript side as the C++ side calls it (web build only; page_web.js).
extern "C" {
// The page address's query ("?seed=7"), allocated with malloc: the caller frees it.
char* stairrun_page_query();
// The first frame is on the canvas: the test hook's `ready` resolves.
void stairrun_page_first_frame();
// The game shows its start menu for the first time.
void stairrun_page_menu_shown();
// The game's state as the test hook names it ("MENU", "PLAYING", "COMPLETE", "GAMEOVER") changed.
void stairrun_page_state_changed(const char* state);
// The WebGL context was lost (nonzero) or restored (zero): the page shows or hides its message.
void stairrun_page_context_lost(int lost);
// The phone's safe-area insets, left, top, right, bottom in CSS pixels, into out[0..3].
void stairrun_page_safe_area(double* out);
// The game cannot go on: the page shows the message over the canvas.
void stairrun_page_failed(const char* message);
// A step of the start took from startMs (emscripten_get_now) to now: a performance measure
// named "stairrun <step>", which a profiler's trace shows in the task it ran in.
void stairrun_page_measure(const char* step, double startMs);
}

#include <emscripten.h>

namespace platform {

// A step of the start measured over its scope (stairrun_page_measure).
class PageStep {
public:
    explicit PageStep(const char* name) : name_(name), startMs_(emscripten_get_now()) {}
    ~PageStep() { stairrun_page_measure(name_, startMs_); }
    PageStep(const PageStep&) = delete;
    PageStep& operator=(const PageStep&) = delete;

private:
    const char* name_;
    double startMs_;
};

}  // namespace platform
