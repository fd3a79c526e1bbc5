// The four colour ramps palettes are built from: the colour of each exponent slot.
#pragma once

#include <cstdint>

// A colour as its red, green and blue bytes: what a ramp gives a slot and an image file stores,
// apart from the platform's rgb_color, which the engine does not see.
struct rgb_triple {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;

    friend bool operator==(const rgb_triple &, const rgb_triple &) = default;
};

// The ramps are numbered 0 to ramp_count - 1.
inline constexpr int ramp_count = 4;

// The colour of exponent slot `slot` (0..255) in ramp `type` (0..3): 0 grey from white to black,
// 1 grey from black to white, 2 red rising and falling then green rising and falling, 3 blue
// fading to black.
rgb_triple ramp_colour(int type, int slot);
