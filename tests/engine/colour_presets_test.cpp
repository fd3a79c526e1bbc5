// Tests of the presets' table: every preset a good colouring under a name of its own, the classic
// palettes as the default colouring, the exact lookup and what applying a preset changes.
#include "engine/colour_presets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/colouring.h"
#include "engine/lyap_view.h"

namespace {

TEST(ColourPresets, EveryPresetIsAGoodColouringOfItsOwnName) {
    std::set<std::string_view> names;
    int classic = 0;
    for (const colour_preset &p : colour_presets()) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_EQ(colouring_error(p.colours), "") << p.name;
        if (p.palette >= 0) {
            // The classic palettes come first, in the Palette menu's order and names.
            EXPECT_EQ(p.palette, classic) << p.name;
            EXPECT_EQ(p.name, "Palette" + std::to_string(classic + 1));
            EXPECT_TRUE(p.colours.is_default()) << p.name;
            ++classic;
        } else {
            EXPECT_FALSE(p.colours.is_default()) << p.name;
        }
    }
    EXPECT_EQ(classic, 4);
    EXPECT_GE(names.size(), 4u + 5u);
    // Markus: yellow order, blue chaos.
    const colour_preset *markus = find_colour_preset("Markus");
    ASSERT_NE(markus, nullptr);
    for (const colour_stop &s : markus->colours.order) {
        EXPECT_GE(s.colour.red, s.colour.blue);
        EXPECT_GE(s.colour.green, s.colour.blue);
    }
    for (const colour_stop &s : markus->colours.chaos) {
        EXPECT_GT(s.colour.blue, s.colour.red);
        EXPECT_GT(s.colour.blue, s.colour.green);
    }
}

TEST(ColourPresets, LookupIsExactAndApplyingSetsTheColouring) {
    for (const colour_preset &p : colour_presets()) {
        EXPECT_EQ(find_colour_preset(p.name), &p);
    }
    for (const char *name :
         {"markus", "MARKUS", "Markus ", " Markus", "palette1", "Palette5", ""}) {
        EXPECT_EQ(find_colour_preset(name), nullptr) << '"' << name << '"';
    }

    lyap_view view;
    view.palette = 2;
    apply_colour_preset(*find_colour_preset("Markus"), view);
    EXPECT_EQ(view.colours, find_colour_preset("Markus")->colours);
    EXPECT_EQ(view.palette, 2);
    apply_colour_preset(*find_colour_preset("Palette4"), view);
    EXPECT_TRUE(view.colours.is_default());
    EXPECT_EQ(view.palette, 3);
    lyap_view expected;
    expected.palette = 3;
    EXPECT_EQ(view, expected);
}

}  // namespace
