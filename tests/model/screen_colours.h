// The colours the palettes give exponent slots, as the four ramps are written down, and the
// image the screen shows for a set of slots through its colour map.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/render_options.h"

namespace test_model {

struct colour {
    int red, green, blue;
};

// The colour of exponent slot `slot` (0..255) in palette `palette` (0..3).
colour ramp(int palette, int slot);

// The screen's colour-map index for each slot of the palette.
std::array<unsigned char, 256> palette_indices(int palette);

// The pixel the screen shows for a colour-map index, as 0x00RRGGBB.
std::uint32_t shown_colour(unsigned char index);

// The colour-map indices the program's workers store for the view, computed by kestrova-render's
// renderer with the program's worker count.
std::vector<unsigned char> expected_indices(render_options options, int workers);

// An image of colour-map indices as the screen shows it.
std::vector<std::uint32_t> shown_image(const std::vector<unsigned char> &indices);

}  // namespace test_model
