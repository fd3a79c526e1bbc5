// A gradient colouring of the view: shown from the exponents the workers keep, and changed by
// recolouring them, with no computation started or stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface/bitmap.h"
#include "tests/model/screen_colours.h"
#include "tests/view/view_fixture.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace std::chrono_literals;

// Yellow order on blue chaos, with every part of a colouring away from its default.
colouring gradients(colour_mapping mapping) {
    colouring c;
    c.order = {{0.0, {255, 240, 0}}, {0.4, {200, 90, 10}}, {1.0, {20, 10, 0}}};
    c.chaos = {{0.0, {0, 0, 40}}, {1.0, {120, 200, 255}}};
    c.mapping = mapping;
    c.cycles = mapping == colour_mapping::exp ? 3 : 0;
    c.nan_colour = {255, 0, 255};
    c.relief = {300.0, 35.0, 0.6};
    return c;
}

class colouring_test : public view_test {
  protected:
    // What the view's computations and stops have been so far.
    struct counts {
        std::int32_t started, killed;
        bool operator==(const counts &) const = default;
    };
    counts now() const { return {computations_started.load(), workers_killed.load()}; }

    // The first row of the image that the status text, drawn along the view's top edge, leaves.
    int first_image_row() {
        int first_row = 0;
        with_view([&](TShowBit &v) {
            font_height font;
            v.GetFontHeight(&font);
            first_row = static_cast<int>(std::ceil(font.descent)) + 1;
        });
        return first_row;
    }

    // The window shows the image of the view's colouring at the size computed, below the status
    // text; empty, or where it does not.
    std::string shown_difference(const lyap_view &view) {
        render_options options;
        options.view = view;
        options.width = size_x;
        options.height = size_y;
        const std::vector<std::uint32_t> expected = test_model::gradient_image(options, cpucount);
        const platform::testing::picture shown = hands.screenshot(view_title);
        for (int row = first_image_row(); row < options.height; ++row)
            for (int column = 0; column < options.width; ++column)
                if (shown.at(column, row) != expected[std::size_t(row) * options.width + column])
                    return "first wrong pixel at (" + std::to_string(column) + ", " +
                           std::to_string(row) + ")";
        return {};
    }

    // The image as the window shows it, below the status text.
    std::vector<std::uint32_t> screen() {
        const platform::testing::picture shown = hands.screenshot(view_title);
        const int first = first_image_row();
        return {shown.pixels.begin() + std::ptrdiff_t(first) * shown.width, shown.pixels.end()};
    }

    void show(const lyap_view &view) {
        with_view([&](TShowBit &v) { v.show_view(view); });
    }
};

TEST_F(colouring_test, AChangeOfColouringRecoloursWithoutComputingAndBackRestoresTheBytes) {
    lyap_view start;
    with_view([&](TShowBit &v) { start = v.current_view(); });
    const std::vector<std::uint32_t> palette_screen = screen();
    const counts before = now();
    for (const colour_mapping mapping :
         {colour_mapping::linear, colour_mapping::exp, colour_mapping::equalise}) {
        SCOPED_TRACE(static_cast<int>(mapping));
        lyap_view coloured = start;
        coloured.colours = gradients(mapping);
        show(coloured);
        with_view([&](TShowBit &v) {
            EXPECT_FALSE(v.running);
            EXPECT_TRUE(v.shows_gradients());
            EXPECT_EQ(v.current_view(), coloured);
        });
        EXPECT_TRUE(hands.wait_until([&] { return shown_difference(coloured).empty(); }))
            << shown_difference(coloured);
    }
    show(start);
    EXPECT_TRUE(hands.wait_until([&] { return screen() == palette_screen; }))
        << "the default colouring shows the slots through the palette again";
    EXPECT_TRUE(screen_shows_image());
    EXPECT_EQ(now(), before) << "no computation was started or stopped";
}

TEST_F(colouring_test, ARecolourLeavesAComputationUnderWayRunning) {
    // The start view's distribution, which the last view below must not take.
    lyap_view equalised;
    equalised.colours = gradients(colour_mapping::equalise);
    show(equalised);
    lyap_view slow;
    slow.iterations = slow_block_iterations();
    show(slow);
    ASSERT_TRUE(wait_workers_started());
    const counts before = now();
    lyap_view coloured = slow;
    coloured.colours = gradients(colour_mapping::linear);
    show(coloured);
    with_view([&](TShowBit &v) {
        EXPECT_TRUE(v.running) << "the workers go on";
        EXPECT_TRUE(v.shows_gradients());
        EXPECT_EQ(v.current_view(), coloured);
    });
    EXPECT_EQ(now(), before);
    // A change of anything but the colouring computes as before; equalise then takes the new
    // region's distribution.
    lyap_view other = coloured;
    other.iterations = 16;
    other.a_min = 3.0;
    other.colours.mapping = colour_mapping::equalise;
    show(other);
    EXPECT_EQ(now().started, before.started + 1);
    ASSERT_TRUE(wait_computed());
    EXPECT_TRUE(hands.wait_until([&] { return shown_difference(other).empty(); }))
        << shown_difference(other);
}

}  // namespace
