// The screen's fixed colour map, as the drawing code uses it.
#pragma once

#include <cstdint>

#include "platform/interface/screen.h"

namespace platform {

// 64 greys, then 64 reds, 64 greens and 64 blues, each ramp at the levels
// (i * 255 + 31) / 63 for i from 0 to 63: 0 and 255 are exact, and every one of the program's
// palettes, grey, red and green, or blue, shows 64 distinct colours or more.
struct screen_map {
    color_map map;
    std::uint32_t words[256];  // the same colours as 0x00RRGGBB
};

const screen_map &screen_colours();

// The index of the entry nearest to the colour by squared distance, ties to the lowest index.
std::uint8_t nearest_index(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace platform
