// Where the first windows open: on the screen, side by side, whatever the image's size.
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "tests/model/window_names.h"
#include "view/render_globals.h"

namespace {

// A content area with what the window manager adds around it.
BRect outer(BRect content) {
    return {content.left - border_allowance, content.top - title_bar_allowance,
            content.right + border_allowance, content.bottom + border_allowance};
}

// The frame as a window manager that puts it, not the content, where the window asked puts it.
BRect frame_at(BRect content) {
    return outer(content).OffsetByCopy(border_allowance, title_bar_allowance);
}

bool contains(BRect screen, BRect inner) {
    return inner.left >= screen.left && inner.top >= screen.top && inner.right <= screen.right &&
           inner.bottom <= screen.bottom;
}

// On the screen, whichever of the two ways the window manager places it.
bool within(BRect content, BRect screen) {
    return contains(screen, outer(content)) && contains(screen, frame_at(content));
}

bool overlap(BRect a, BRect b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The frames the program makes its windows with: the main window at its image's size below a
// menu bar 16 pixels high, and the panel.
BRect main_wanting(float width, float height) { return {100, 100, 100 + width, 117 + height}; }
const BRect panel_made(500, 100, 800, 391);

TEST(window_placement, the_first_windows_fit_the_screen_side_by_side) {
    struct placement_case {
        const char *name;
        BRect screen;
        BRect main;      // as made
        BRect expected;  // the main window as placed; the panel is checked against it
    };
    const placement_case cases[] = {
        // The default image on common screens keeps the places it always had.
        {"default", {0, 0, 1919, 1079}, main_wanting(384, 384), main_wanting(384, 384)},
        {"default, small screen",
         {0, 0, 1023, 767},
         main_wanting(384, 384),
         main_wanting(384, 384)},
        {"1024 wide", {0, 0, 1599, 999}, main_wanting(1024, 600), main_wanting(1024, 600)},
        // The main window goes to the top left corner and leaves the panel the room it needs.
        {"4096 square", {0, 0, 1599, 999}, main_wanting(4096, 4096), {6, 32, 1274, 961}},
        {"wide", {0, 0, 1599, 999}, main_wanting(1400, 200), {6, 100, 1274, 317}},
        {"tall", {0, 0, 1599, 999}, main_wanting(384, 4096), {100, 32, 484, 961}},
        // Too narrow for both at their smallest: the main window at its minimum, the panel as
        // far right as the screen lets it go.
        {"tiny screen", {0, 0, 399, 299}, main_wanting(384, 384), {6, 32, 86, 261}},
    };
    for (const placement_case &c : cases) {
        SCOPED_TRACE(c.name);
        const start_up_frames placed =
            place_start_up_windows(c.screen, c.main, 80, 100, panel_made);
        EXPECT_EQ(placed.main, c.expected);
        EXPECT_EQ(placed.panel.Width(), panel_made.Width());
        EXPECT_EQ(placed.panel.Height(), panel_made.Height());
        EXPECT_TRUE(within(placed.main, c.screen));
        if (c.screen.Width() >= outer(placed.main).Width() + outer(panel_made).Width() + 1) {
            EXPECT_TRUE(within(placed.panel, c.screen));
            EXPECT_FALSE(overlap(outer(placed.main), outer(placed.panel)));
            EXPECT_FALSE(overlap(frame_at(placed.main), frame_at(placed.panel)));
        } else {
            EXPECT_EQ(frame_at(placed.panel).right, c.screen.right);
        }
    }
    // A display that cannot tell its size leaves the frames as made.
    const start_up_frames unknown =
        place_start_up_windows(BRect(0, 0, -1, -1), main_wanting(4096, 4096), 80, 100, panel_made);
    EXPECT_EQ(unknown.main, main_wanting(4096, 4096));
    EXPECT_EQ(unknown.panel, panel_made);
}

// Screens large, small and smallest, and one that does not start at the origin.
const BRect screens[] = {BRect(0, 0, 1919, 1079), BRect(0, 0, 1023, 767), BRect(0, 0, 639, 479),
                         BRect(200, 100, 1479, 1123)};

TEST(window_placement, the_colours_window_opens_on_the_screen_right_of_the_panel_where_it_fits) {
    const BRect colours(0, 0, 380, 390);
    for (const BRect screen : screens) {
        SCOPED_TRACE(std::to_string(screen.Width() + 1) + " x " +
                     std::to_string(screen.Height() + 1));
        const start_up_frames first =
            place_start_up_windows(screen, main_wanting(384, 384), 80, 100, panel_made);
        const BRect placed = place_colours_window(screen, first.panel, colours);
        EXPECT_EQ(placed.Width(), colours.Width());
        EXPECT_EQ(placed.Height(), colours.Height());
        EXPECT_TRUE(within(placed, screen));
        const bool room_beside =
            screen.right - first.panel.right >= outer(colours).Width() + 2 * border_allowance + 1;
        EXPECT_EQ(overlap(outer(placed), outer(first.panel)), !room_beside);
        EXPECT_FALSE(overlap(outer(placed), outer(first.main)) && room_beside);
    }
}

TEST(window_placement, the_inspector_opens_on_the_screen_below_the_panel_where_it_fits) {
    const BRect inspector(0, 0, 380, 345);
    for (const BRect screen : screens) {
        SCOPED_TRACE(std::to_string(screen.Width() + 1) + " x " +
                     std::to_string(screen.Height() + 1));
        const start_up_frames first =
            place_start_up_windows(screen, main_wanting(384, 384), 80, 100, panel_made);
        const BRect placed = place_inspector_window(screen, first.panel, inspector);
        EXPECT_EQ(placed.Width(), inspector.Width());
        EXPECT_EQ(placed.Height(), inspector.Height());
        EXPECT_TRUE(within(placed, screen));
        // Room for both frames, whichever way the window manager places them.
        const bool room_below =
            screen.bottom - first.panel.bottom >=
            inspector.Height() + 1 + 2 * (title_bar_allowance + border_allowance);
        EXPECT_EQ(overlap(outer(placed), outer(first.panel)), !room_below);
        if (room_below) {
            EXPECT_EQ(placed.left, first.panel.left);
        }
    }
    EXPECT_EQ(place_inspector_window(BRect(0, 0, -1, -1), panel_made, inspector), inspector);
}

TEST(window_placement, show_controls_puts_the_panel_beside_the_main_window_where_there_is_room) {
    struct beside_case {
        const char *name;
        BRect main;
        bool right;   // expected right of the main window, else left of it
        bool beside;  // clear of the main window
    };
    const BRect screen(0, 0, 1599, 999);
    const beside_case cases[] = {
        {"room on the right", {100, 100, 484, 484}, true, true},
        {"room on the left alone", {800, 100, 1500, 700}, false, true},
        {"room on neither side: more on the right", {150, 40, 1350, 900}, true, false},
        {"room on neither side: more on the left", {300, 40, 1450, 900}, false, false},
        {"full screen", {0, 0, 1599, 999}, true, false},
    };
    for (const beside_case &c : cases) {
        SCOPED_TRACE(c.name);
        const BRect placed = place_panel_beside(screen, c.main, panel_made);
        EXPECT_EQ(placed.Width(), panel_made.Width());
        EXPECT_EQ(placed.Height(), panel_made.Height());
        EXPECT_TRUE(within(placed, screen));
        EXPECT_EQ(placed.left > c.main.left, c.right);
        EXPECT_EQ(!overlap(outer(placed), outer(c.main)), c.beside);
        if (c.beside) {
            EXPECT_EQ(placed.top, std::max(c.main.top, title_bar_allowance));
        }
    }
    EXPECT_EQ(place_panel_beside(BRect(0, 0, -1, -1), {0, 0, 100, 100}, panel_made), panel_made);
}

TEST(window_placement, a_large_image_opens_in_windows_that_fit_the_screen) {
    platform::testing::driver hands(1600, 1000);
    hands.start([] {
        std::vector<std::string> args{"kestrova", "--size", "4096x4096"};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        return kestrova_main(static_cast<int>(argv.size()), argv.data());
    });
    ASSERT_TRUE(hands.wait_for_window(main_title));
    ASSERT_TRUE(hands.wait_for_window(panel_title));
    ASSERT_TRUE(hands.wait_idle(main_title));
    const BRect screen(0, 0, 1599, 999);
    const BRect main = hands.frame(main_title);
    const BRect panel = hands.frame(panel_title);
    EXPECT_TRUE(within(main, screen)) << main.Width() << " x " << main.Height();
    EXPECT_TRUE(within(panel, screen));
    EXPECT_FALSE(overlap(outer(main), outer(panel)));
    // The window is as wide as the screen leaves it; it may still grow to the image's size, and
    // the image computed is the window's.
    EXPECT_GT(main.Width(), 1200);
    hands.with_window(main_title, [&](BWindow &w) {
        float max_width = 0, max_height = 0;
        w.GetSizeLimits(nullptr, &max_width, nullptr, &max_height);
        EXPECT_EQ(max_width, 4096);
        EXPECT_GT(max_height, 4096);
        EXPECT_EQ(size_x, static_cast<int>(main.Width()));
    });
    hands.close(main_title);
    EXPECT_EQ(hands.wait_exit(), 0);
}

}  // namespace
