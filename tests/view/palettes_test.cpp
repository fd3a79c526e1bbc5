// Palettes: the colour-map entry of each exponent slot, for the four ramps.
#include "tests/view/view_fixture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/jfractal.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/screen.h"
#include "view/render_globals.h"

TEST_F(view_test, the_two_grey_palettes_mirror_each_other) {
    with_view([](TShowBit &v) {
        v.set_palette(0);
        unsigned char white_to_black[256];
        std::copy(std::begin(palette), std::end(palette), white_to_black);
        v.set_palette(1);
        EXPECT_NE(white_to_black[0], white_to_black[255]);
        for (int k = 0; k < 256; ++k)
            EXPECT_EQ(palette[k], white_to_black[255 - k]) << "slot " << k;
    });
}

TEST_F(view_test, palettes_give_their_slots_the_named_colours) {
    struct named_colour {
        int type;
        int slot;
        std::uint8_t red, green, blue;
    };
    const named_colour colours[] = {
        {0, 0, 255, 255, 255}, {0, 255, 0, 0, 0},  {1, 0, 0, 0, 0},     {1, 255, 255, 255, 255},
        {2, 0, 0, 0, 0},       {2, 64, 255, 0, 0}, {2, 127, 3, 0, 0},   {2, 128, 0, 0, 0},
        {2, 191, 0, 252, 0},   {2, 192, 0, 0, 0},  {2, 195, 0, 12, 0},  {2, 196, 0, 255, 0},
        {2, 255, 0, 19, 0},    {3, 0, 0, 0, 255},  {3, 128, 0, 0, 127}, {3, 255, 0, 0, 0},
    };
    with_view([&](TShowBit &v) {
        const BScreen screen(v.Window());
        for (const named_colour &c : colours) {
            v.set_palette(c.type);
            EXPECT_EQ(palette[c.slot], screen.IndexForColor(c.red, c.green, c.blue))
                << "type " << c.type << ", slot " << c.slot;
        }
    });
}

TEST_F(view_test, a_new_palette_colours_the_next_computation) {
    with_view([](TShowBit &v) {
        v.set_palette(2);
        EXPECT_TRUE(v.running);
    });
    ASSERT_TRUE(wait_computed());
    expect_image(render_options{});
}

TEST_F(view_test, set_palette_with_no_fractal_rebuilds_the_table_and_starts_nothing) {
    with_view([](TShowBit &v) {
        const BScreen screen(v.Window());
        std::vector<unsigned char> before(
            static_cast<const unsigned char *>(v.bitmap->Bits()),
            static_cast<const unsigned char *>(v.bitmap->Bits()) + v.bitmap->BitsLength());
        v.master->fractal_type = 2;
        v.set_palette(1);
        EXPECT_FALSE(v.running);
        for (int i = 0; i < max_workers; ++i) EXPECT_EQ(threads[i], -1) << "slot " << i;
        EXPECT_EQ(palette[0], screen.IndexForColor(0, 0, 0));
        EXPECT_EQ(palette[255], screen.IndexForColor(255, 255, 255));
        EXPECT_EQ(std::memcmp(before.data(), v.bitmap->Bits(), before.size()), 0)
            << "the image changed";
    });
}
