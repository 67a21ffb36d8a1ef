#pragma once
// Where the visible user-interface elements sit on the screen, for reviewing a layout at a
// window size without looking at pictures: every drawn element (an active, enabled image or
// a text with letters, not fully transparent) of every root canvas, with its object path and
// its screen rectangle in pixels from the bottom-left; a text also with what it shows and on
// how many lines it is drawn.
//
//   {"screen": [540, 960], "elements": [{"path": "Canvas/PanelMenu/LevelText",
//                                         "rect": [70, 800, 400, 76], "text": "Level 1", "lines": 1}, ...]}
#include <filesystem>
#include <string>

#include "platform/core/fields.h"

namespace platform {

Json DescribeUiLayout();
// False with a message naming the file when it cannot be written.
bool WriteUiLayout(const std::filesystem::path& file, std::string& error);

}  // namespace platform
