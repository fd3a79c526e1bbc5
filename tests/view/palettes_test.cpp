// Palettes: the image's own colour of each exponent slot, for the four ramps, as the window shows
// it and kestrova-render writes it.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/jfractal.h"
#include "platform/interface/bitmap.h"
#include "tests/model/screen_colours.h"
#include "tests/view/view_fixture.h"
#include "view/render_globals.h"

// Checks the four palettes at three points: the bitmap's colour table, the stored bytes and the
// pixels on screen. Choosing a palette rebuilds the table and, if there is a fractal to compute,
// starts a new computation. The bytes in the bitmap are slot numbers, so the expected screen
// picture comes from mapping the expected slots through the palette.
TEST_F(view_test, palettes_give_their_slots_the_named_colours) {
    struct named_colour {
        int type;
        int slot;
        std::uint8_t red, green, blue;
    };
    // Chosen at the ends of the ramps and where they break. Type 0 is grey 255 - slot and type 1
    // grey equal to the slot. In type 2, red falls by 4 a slot from 64, so slot 127 has 255 - 4 *
    // 63 = 3; green rises by 4 from 128, starts again at 192 and falls from 196, so slot 255 has
    // 255 - 4 * 59 = 19. Type 3 is blue 255 - slot.
    const named_colour colours[] = {
        {0, 0, 255, 255, 255}, {0, 255, 0, 0, 0},  {1, 0, 0, 0, 0},     {1, 255, 255, 255, 255},
        {2, 0, 0, 0, 0},       {2, 64, 255, 0, 0}, {2, 127, 3, 0, 0},   {2, 128, 0, 0, 0},
        {2, 191, 0, 252, 0},   {2, 192, 0, 0, 0},  {2, 195, 0, 12, 0},  {2, 196, 0, 255, 0},
        {2, 255, 0, 19, 0},    {3, 0, 0, 0, 255},  {3, 128, 0, 0, 127}, {3, 255, 0, 0, 0},
    };
    with_view([&](TShowBit &v) {
        for (const named_colour &c : colours) {
            v.set_palette(c.type);
            const rgb_color *table = v.bitmap->ColorTable();
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table[c.slot], (rgb_color{c.red, c.green, c.blue, 255}))
                << "type " << c.type << ", slot " << c.slot;
        }
    });
}

// Every byte the workers store is the slot itself, whatever the palette: only the colours change.
TEST_F(view_test, the_window_shows_each_palette_in_kestrova_renders_colours) {
    for (const int type : {1, 2, 3, 0}) {
        with_view([&](TShowBit &v) { v.set_palette(type); });
        ASSERT_TRUE(wait_computed());
        render_options options;
        options.view.palette = type;
        expect_image(options);
        int first_row = 0;
        with_view([&](TShowBit &v) {
            font_height font;
            v.GetFontHeight(&font);
            // The rows above this one are left out of the comparison. A descent of 2.3 gives 3 + 1
            // = 4, so rows 0 to 3 are skipped.
            first_row = static_cast<int>(std::ceil(font.descent)) + 1;
        });
        const std::vector<std::uint32_t> expected =
            test_model::shown_image(type, test_model::expected_slots(options, cpucount));
        std::vector<std::uint32_t> wanted, shown;
        // The end of the computation does not mean that the window has been redrawn, so
        // screenshots are repeated until one matches. Both lists are emptied on each try, or they
        // would grow with every screenshot.
        EXPECT_TRUE(hands.wait_until([&] {
            const platform::testing::picture picture = hands.screenshot(view_title);
            wanted.clear();
            shown.clear();
            for (int row = first_row; row < options.height; ++row)
                for (int column = 0; column < options.width; ++column) {
                    wanted.push_back(expected[row * options.width + column]);
                    shown.push_back(picture.at(column, row));
                }
            return shown == wanted;
        })) << "palette "
            << type << " is not shown in its own colours";
    }
}

TEST_F(view_test, set_palette_with_no_fractal_rebuilds_the_table_and_starts_nothing) {
    with_view([](TShowBit &v) {
        // A copy, taken while no worker runs, because the comparison at the end needs the bytes as
        // they were before the palette changed.
        std::vector<unsigned char> before(
            static_cast<const unsigned char *>(v.bitmap->Bits()),
            static_cast<const unsigned char *>(v.bitmap->Bits()) + v.bitmap->BitsLength());
        v.master->fractal_type = 2;
        v.set_palette(1);
        EXPECT_FALSE(v.running);
        // Finished workers are removed from their slots as well, so -1 everywhere shows both that
        // the old ones are gone and that no new ones were started.
        for (int i = 0; i < max_workers; ++i) EXPECT_EQ(threads[i], -1) << "slot " << i;
        EXPECT_EQ(v.bitmap->ColorTable()[0], (rgb_color{0, 0, 0, 255}));
        EXPECT_EQ(v.bitmap->ColorTable()[255], (rgb_color{255, 255, 255, 255}));
        EXPECT_EQ(std::memcmp(before.data(), v.bitmap->Bits(), before.size()), 0)
            << "the image changed";
    });
}
