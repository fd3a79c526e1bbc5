// Progressive display: the image shown while it fills in, or only once finished in buffered mode.
#include <chrono>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "platform/controls/scroll_bar.h"
#include "tests/model/screen_colours.h"
#include "tests/view/view_fixture.h"
#include "view/render_globals.h"

using namespace std::chrono_literals;

// In the first view, column 0 (rate a exactly 2) is black; a new computation paints it white
// until a worker reaches the row, in every palette, those whose slots have no white too. The
// bottom row stays white for seconds at slow_block_iterations().
TEST_F(view_test, unbuffered_mode_shows_the_image_while_it_is_computed) {
    constexpr std::uint32_t white = 0xffffffu;
    ASSERT_NE(hands.screenshot(view_title).at(0, 383), white);
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    // Each restart below comes once the workers have begun their pass, so its stop reaches them
    // within a block instead of being overwritten as they begin and waiting out its polls.
    ASSERT_TRUE(wait_workers_started());
    for (const int type : {0, 3, 2}) {
        with_view([&](TShowBit &v) { v.set_palette(type); });
        ASSERT_TRUE(wait_workers_started());
        EXPECT_TRUE(hands.wait_until([&] {
            return hands.screenshot(view_title).at(0, 383) == white;
        })) << "palette "
            << type;
        // A row a worker has computed shows its own colour at column 0.
        EXPECT_TRUE(hands.wait_until(
            [&] {
                return hands.screenshot(view_title).at(0, 100) ==
                       test_model::shown_colour(type, 255);
            },
            120s))
            << "palette " << type;
        with_view([](TShowBit &v) { EXPECT_TRUE(v.running); });
    }
}

TEST_F(view_test, buffered_mode_draws_only_finished_images_and_holds_moves_back_until_then) {
    with_panel([](TShowBit &v) { v.buffered_box->SetValue(B_CONTROL_ON); });
    ASSERT_TRUE(hands.wait_idle(view_title));
    const platform::testing::picture before = hands.screenshot(view_title);

    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    ASSERT_TRUE(wait_workers_started());
    with_panel([](TShowBit &v) { v.contrast_bar->SetValue(0); });
    ASSERT_TRUE(hands.wait_pulses(view_title, 3));
    EXPECT_EQ(hands.screenshot(view_title).pixels, before.pixels) << "a partial image was drawn";
    with_view([](TShowBit &v) {
        ASSERT_TRUE(v.running);
        EXPECT_EQ(v.last_contrast, 100);
        EXPECT_EQ(v.master->contrast, 128.0);
    });

    // A short computation ends within a few pulses; the pulse that sees its end applies the move.
    with_view([](TShowBit &v) { v.set_iter(16); });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        with_view([&](TShowBit &v) { applied = v.last_contrast == 0 && !v.running; });
        return applied;
    }));
    with_view([](TShowBit &v) { EXPECT_EQ(v.master->contrast, 0.0); });
    render_options options;
    options.view.contrast = 0.0;
    expect_image(options);
    EXPECT_TRUE(hands.wait_until([&] { return screen_shows_image(); }));
}
