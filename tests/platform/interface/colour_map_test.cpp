// The screen's colour map: each of the program's palette ramps shows at least 64 distinct
// colours, and IndexForColor gives the nearest entry, ties to the lowest index.
#include "platform/interface/screen.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct colour {
    int r;
    int g;
    int b;
};

// The colour of slot k of the program's palette types: grey falling, grey rising, red then
// green rising and falling, and blue falling.
colour palette_colour(int type, int k) {
    switch (type) {
        case 0:
            return {255 - k, 255 - k, 255 - k};
        case 1:
            return {k, k, k};
        case 2:
            if (k < 64) return {4 * k, 0, 0};
            if (k < 128) return {255 - 4 * (k - 64), 0, 0};
            if (k < 196) return {0, (4 * (k - 128)) & 0xff, 0};
            return {0, 255 - 4 * (k - 196), 0};
        default:
            return {0, 0, 255 - k};
    }
}

int distance(const rgb_color &e, int r, int g, int b) {
    return (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
}

// The nearest entry by looking at all of them.
int nearest(const color_map &map, int r, int g, int b) {
    int best = 0;
    for (int i = 1; i < 256; ++i)
        if (distance(map.color_list[i], r, g, b) < distance(map.color_list[best], r, g, b))
            best = i;
    return best;
}

TEST(ColourMap, EveryPaletteShowsAtLeast64DistinctColours) {
    const BScreen screen;
    for (int type = 0; type < 4; ++type) {
        std::set<std::uint32_t> colours;
        for (int k = 0; k < 256; ++k) {
            const colour c = palette_colour(type, k);
            const std::uint8_t index =
                screen.IndexForColor(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b));
            const rgb_color shown = screen.ColorForIndex(index);
            colours.insert((std::uint32_t{shown.red} << 16) | (shown.green << 8) | shown.blue);
        }
        EXPECT_GE(colours.size(), 64u) << "palette " << type;
    }
}

TEST(ColourMap, BlackAndWhiteAreExact) {
    const BScreen screen;
    EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(255, 255, 255)),
              (rgb_color{255, 255, 255, 255}));
    EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(0, 0, 0)), (rgb_color{0, 0, 0, 255}));
}

TEST(ColourMap, IndexForColorIsTheNearestEntryWithTiesToTheLowestIndex) {
    const BScreen screen;
    const color_map &map = *screen.ColorMap();
    auto check = [&](int r, int g, int b) {
        const int got =
            screen.IndexForColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b));
        ASSERT_EQ(got, nearest(map, r, g, b)) << r << "," << g << "," << b;
        ASSERT_EQ(got, screen.IndexForColor(rgb_color{static_cast<std::uint8_t>(r),
                                                      static_cast<std::uint8_t>(g),
                                                      static_cast<std::uint8_t>(b), 255}));
    };
    // Every colour that the palettes use, and a lattice through the whole cube.
    for (int type = 0; type < 4; ++type)
        for (int k = 0; k < 256; ++k) {
            const colour c = palette_colour(type, k);
            check(c.r, c.g, c.b);
        }
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) check(r, g, b);
    for (int v = 0; v < 256; ++v) {
        check(v, v, 255 - v);
        check(255, v, v);
        check(v / 2, v, 0);
    }
}

}  // namespace
