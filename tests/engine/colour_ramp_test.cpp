// Tests of the colour ramps: the colour of each exponent slot in the four palette types.
#include "engine/colour_ramp.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourRamp, ColoursOfTheListedSlots) {
    struct row {
        int slot;
        // Indexed by the type passed to ramp_colour, so the third column is type 2.
        rgb_triple colour[4];
    };
    // The rows cluster where type 2 breaks its even steps: red goes from 252 to 255 at slot 64,
    // and green drops from 252 to 0 at 192 and leaps from 12 to 255 at 196.
    const row rows[] = {
        {0, {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}}},
        {1, {{254, 254, 254}, {1, 1, 1}, {4, 0, 0}, {0, 0, 254}}},
        {63, {{192, 192, 192}, {63, 63, 63}, {252, 0, 0}, {0, 0, 192}}},
        {64, {{191, 191, 191}, {64, 64, 64}, {255, 0, 0}, {0, 0, 191}}},
        {127, {{128, 128, 128}, {127, 127, 127}, {3, 0, 0}, {0, 0, 128}}},
        {128, {{127, 127, 127}, {128, 128, 128}, {0, 0, 0}, {0, 0, 127}}},
        {191, {{64, 64, 64}, {191, 191, 191}, {0, 252, 0}, {0, 0, 64}}},
        {192, {{63, 63, 63}, {192, 192, 192}, {0, 0, 0}, {0, 0, 63}}},
        {193, {{62, 62, 62}, {193, 193, 193}, {0, 4, 0}, {0, 0, 62}}},
        {194, {{61, 61, 61}, {194, 194, 194}, {0, 8, 0}, {0, 0, 61}}},
        {195, {{60, 60, 60}, {195, 195, 195}, {0, 12, 0}, {0, 0, 60}}},
        {196, {{59, 59, 59}, {196, 196, 196}, {0, 255, 0}, {0, 0, 59}}},
        {255, {{0, 0, 0}, {255, 255, 255}, {0, 19, 0}, {0, 0, 0}}},
    };
    for (const row &r : rows) {
        for (int type = 0; type < 4; ++type) {
            const rgb_triple c = ramp_colour(type, r.slot);
            EXPECT_EQ(c, r.colour[type])
                << "type " << type << " slot " << r.slot << ": got (" << int(c.red) << ", "
                << int(c.green) << ", " << int(c.blue) << ")";
        }
    }
}

TEST(ColourRamp, RampsChangeStepByStepBetweenTheListedSlots) {
    // Starts at 1 because each slot is compared with the one before it.
    for (int slot = 1; slot < 256; ++slot) {
        // Type 0 is type 1 read backwards: slot 63 of one and slot 192 of the other are both grey
        // 192.
        EXPECT_EQ(ramp_colour(0, slot), ramp_colour(1, 255 - slot));
        EXPECT_EQ(ramp_colour(3, slot).blue + 1, ramp_colour(3, slot - 1).blue);
        const rgb_triple now = ramp_colour(2, slot);
        const rgb_triple before = ramp_colour(2, slot - 1);
        EXPECT_EQ(now.blue, 0);
        // Slots 64, 128 and 192 to 196 match no branch, since a jump there would fail the step of
        // 4; the table above pins their colours.
        if (slot < 64) {
            EXPECT_EQ(now.red, before.red + 4) << slot;
        } else if (slot > 64 && slot < 128) {
            EXPECT_EQ(now.red + 4, before.red) << slot;
        } else if (slot > 128 && slot < 192) {
            EXPECT_EQ(now.green, before.green + 4) << slot;
        } else if (slot > 196) {
            // From 255 at slot 196, 59 steps of 4 leave 19 at slot 255.
            EXPECT_EQ(now.green + 4, before.green) << slot;
        }
    }
}

}  // namespace
