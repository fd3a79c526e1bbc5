// The colours the palettes give exponent slots, as the four ramps are written down, and the
// image the screen shows for a set of slots.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render_options.h"

namespace test_model {

struct colour {
    int red, green, blue;
};

// The colour of exponent slot `slot` (0..255) in palette `palette` (0..3).
colour ramp(int palette, int slot);

// The pixel the screen shows for a slot of the palette, as 0x00RRGGBB: the ramp's own colour, as
// kestrova-render's PNG has it.
std::uint32_t shown_colour(int palette, unsigned char slot);

// The slots the program's workers store for the view, computed by kestrova-render's renderer
// with the program's worker count.
std::vector<unsigned char> expected_slots(render_options options, int workers);

// An image of slots of the palette as the screen shows it.
std::vector<std::uint32_t> shown_image(int palette, const std::vector<unsigned char> &slots);

// The image of a gradient colouring, as 0x00RRGGBB: the exponents of the view, each row at the
// rate b the program's workers give it, painted row by row with the rows above and below, as
// kestrova-render paints its image.
std::vector<std::uint32_t> gradient_image(const render_options &options, int workers);

}  // namespace test_model
