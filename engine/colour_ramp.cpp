// The colour ramps: one pure formula per palette type.
#include "engine/colour_ramp.h"

#include <cassert>

namespace {

std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value & 0xff); }

rgb_triple grey(int level) { return {byte(level), byte(level), byte(level)}; }

// Type 2's green rises by 4 per slot from slot 128 and passes 255 at slots 192 to 195, where
// it keeps its low eight bits (0, 4, 8, 12) before the falling half starts at 255 on slot 196.
rgb_triple red_green(int slot) {
    if (slot < 64) {
        return {byte(4 * slot), 0, 0};
    }
    if (slot < 128) {
        return {byte(255 - 4 * (slot - 64)), 0, 0};
    }
    if (slot < 196) {
        return {0, byte(4 * (slot - 128)), 0};
    }
    return {0, byte(255 - 4 * (slot - 196)), 0};
}

}  // namespace

rgb_triple ramp_colour(int type, int slot) {
    assert(slot >= 0 && slot <= 255 && "an exponent slot lies in 0..255");
    switch (type) {
        case 0:
            return grey(255 - slot);
        case 1:
            return grey(slot);
        case 2:
            return red_green(slot);
        case 3:
            return {0, 0, byte(255 - slot)};
        default:
            assert(false && "palette types are 0..3");
            return {0, 0, 0};
    }
}
