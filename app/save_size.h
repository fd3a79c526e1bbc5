// The save panel's numbers: the image's width and height and its supersampling, each checked by
// kestrova-render's own rule for --size and --supersample, so that the panel takes what the
// command line takes.
#pragma once

#include <vector>

#include "platform/controls/file_panel.h"

// What B_SAVE_REQUESTED calls the numbers.
inline constexpr const char *save_width = "width";
inline constexpr const char *save_height = "height";
inline constexpr const char *save_supersample = "supersample";

// The three numbers, the panel opening with the size given and no supersampling.
std::vector<file_panel_number> save_size_numbers(int width, int height);
