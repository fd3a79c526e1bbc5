// Rubber-band selection: the square band, when it zooms, and the presses that do nothing.
#include <ostream>
#include <string>

#include "engine/jfractal.h"
#include "platform/interface/bitmap.h"
#include "tests/model/screen_colours.h"
#include "tests/view/view_fixture.h"

namespace {

struct region {
    double a_min, a_max, b_min, b_max;
};

region region_of(const TShowBit &v) {
    return {v.master->a_min, v.master->a_max, v.master->b_min, v.master->b_max};
}

// The region that the 384 x 384 start view (a and b from 2 to 4) shows between the band's
// left and right columns and its top and bottom rows.
region zoomed_to(BRect band) {
    return {2.0 + (band.left / 384.0) * 2.0, 2.0 + (band.right / 384.0) * 2.0,
            2.0 + (band.top / 384.0) * 2.0, 2.0 + (band.bottom / 384.0) * 2.0};
}

void expect_region(const region &actual, const region &expected) {
    EXPECT_DOUBLE_EQ(actual.a_min, expected.a_min);
    EXPECT_DOUBLE_EQ(actual.a_max, expected.a_max);
    EXPECT_DOUBLE_EQ(actual.b_min, expected.b_min);
    EXPECT_DOUBLE_EQ(actual.b_max, expected.b_max);
}

constexpr region start_region{2.0, 4.0, 2.0, 4.0};

}  // namespace

struct band_case {
    BPoint anchor;
    BPoint pointer;  // where the button is released
    BRect band;      // the band, ordered; no_selection when it is removed
    bool zooms;
};

void PrintTo(const band_case &c, std::ostream *out) {
    *out << "press at (" << c.anchor.x << ", " << c.anchor.y << "), release at (" << c.pointer.x
         << ", " << c.pointer.y << ")";
}

class band_test : public view_test, public ::testing::WithParamInterface<band_case> {};

TEST_P(band_test, drag_gives_the_band_and_zooms_to_it_when_it_is_4_high) {
    const band_case c = GetParam();
    hands.drag(view_title, c.anchor, c.pointer);
    ASSERT_TRUE(wait_computed());
    const platform::testing::picture shown = hands.screenshot(view_title);
    with_view([&](TShowBit &v) {
        if (c.zooms) {
            EXPECT_EQ(v.selection, no_selection);
            expect_region(region_of(v), zoomed_to(c.band));
            EXPECT_EQ(v.PenLocation().y, 50.0f) << "the status text is drawn at (50, 50)";
            return;
        }
        EXPECT_EQ(v.selection, c.band);
        expect_region(region_of(v), start_region);
        // A stored band keeps its inverted outline on screen; a removed one leaves the image.
        const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
        const int x = static_cast<int>(c.anchor.x);
        const int y = static_cast<int>(c.anchor.y);
        const bool outlined =
            shown.at(x, y) !=
            test_model::shown_colour(v.palette_type, bits[y * v.bitmap->BytesPerRow() + x]);
        EXPECT_EQ(outlined, c.band != no_selection);
    });
}

INSTANTIATE_TEST_SUITE_P(
    shapes, band_test,
    ::testing::Values(
        // Below the anchor the band grows down and right, above it up and left.
        band_case{{100, 100}, {130, 110}, {100, 100, 130, 130}, true},
        band_case{{100, 100}, {70, 90}, {70, 70, 100, 100}, true},
        band_case{{100, 100}, {70, 130}, {100, 100, 130, 130}, true},
        band_case{{100, 100}, {130, 70}, {70, 70, 100, 100}, true},
        // On the anchor's row and to its right: the anchor pixel alone, too small.
        band_case{{100, 100}, {130, 100}, no_selection, false},
        band_case{{100, 100}, {102, 102}, no_selection, false},
        band_case{{100, 100}, {103, 103}, {100, 100, 103, 103}, false},
        band_case{{100, 100}, {104, 104}, {100, 100, 104, 104}, true},
        // Dragged out of the view, the corner stays in the image.
        band_case{{370, 370}, {420, 420}, {370, 370, 383, 383}, true}),
    [](const ::testing::TestParamInfo<band_case> &info) {
        const band_case &c = info.param;
        return "from_" + std::to_string(int(c.anchor.x)) + "_" + std::to_string(int(c.anchor.y)) +
               "_to_" + std::to_string(int(c.pointer.x)) + "_" + std::to_string(int(c.pointer.y));
    });

TEST_F(view_test, shift_click_zooms_out_by_2_about_the_centre) {
    hands.click(view_title, {300, 40}, B_SHIFT_KEY);
    ASSERT_TRUE(wait_computed());
    with_view([](TShowBit &v) {
        expect_region(region_of(v), {1.0, 5.0, 1.0, 5.0});
        EXPECT_EQ(v.selection, no_selection);
    });
}

TEST_F(view_test, presses_are_ignored_while_computing) {
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    ASSERT_TRUE(wait_workers_started());
    hands.drag(view_title, {100, 100}, {200, 200});
    hands.click(view_title, {300, 40}, B_SHIFT_KEY);
    ASSERT_TRUE(hands.wait_idle(view_title));
    with_view([](TShowBit &v) {
        ASSERT_TRUE(v.running);
        EXPECT_EQ(v.selection, no_selection);
        expect_region(region_of(v), start_region);
    });
}
