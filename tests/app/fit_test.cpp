// Fit to Window: the image follows the window's size with square pixels, and renders as the
// copied command says; off, the window is bounded by the image as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "engine/colour_presets.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/screen.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "tests/app/running_program.h"
#include "tests/model/screen_colours.h"
#include "tests/model/window_names.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;

// What the window shows and how its image is made, read on its thread.
struct shown_state {
    lyap_view view;
    int size_x = 0, size_y = 0;             // computed
    int image_width = 0, image_height = 0;  // the buffers'
    int view_width = 0, view_height = 0;    // the view's Width() and Height()
    std::vector<unsigned char> slots;       // size_x by size_y
    bool marked = false;
    float max_width = 0, max_height = 0;
    float screen_width = 0;
};

class fit_test : public running_program {
  protected:
    shown_state state() {
        shown_state s;
        hands.with_window(main_title, [&](BWindow &w) {
            TShowBit &v = *window->view;
            s.view = v.current_view();
            s.size_x = size_x;
            s.size_y = size_y;
            s.image_width = image_width;
            s.image_height = image_height;
            s.view_width = static_cast<int>(v.Bounds().Width());
            s.view_height = static_cast<int>(v.Bounds().Height());
            const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
            for (int y = 0; y < size_y; ++y)
                s.slots.insert(s.slots.end(), bits + y * v.bitmap->BytesPerRow(),
                               bits + y * v.bitmap->BytesPerRow() + size_x);
            s.marked =
                static_cast<BMenu *>(w.FindView("MB"))->FindItem("Fit to Window")->IsMarked();
            float min = 0;
            w.GetSizeLimits(&min, &s.max_width, &min, &s.max_height);
            s.screen_width = BScreen(&w).Frame().Width();
        });
        return s;
    }

    // The shortcut a menu item shows, or "none" without the item.
    std::string shortcut_label(const char *item) {
        std::string label = "none";
        hands.with_window(main_title, [&](BWindow &w) {
            if (const BMenuItem *found = static_cast<BMenu *>(w.FindView("MB"))->FindItem(item))
                label = found->ShortcutLabel();
        });
        return label;
    }

    // The options of the command Copy Render Command puts on the clipboard.
    render_options copied() {
        hands.set_clipboard("");
        hands.key(main_title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
        EXPECT_TRUE(hands.wait_until([&] { return !hands.clipboard().empty(); }));
        std::istringstream in(hands.clipboard());
        std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                       std::istream_iterator<std::string>()};
        if (words.size() < 2) return {};
        // The colours are quoted for the shell, and hold no spaces.
        for (std::string &word : words) std::erase(word, '\'');
        const parse_outcome parsed =
            parse_render_options(std::vector<std::string>(words.begin() + 1, words.end()), 1);
        EXPECT_EQ(parsed.error, "");
        return parsed.options;
    }

    // The image is the window's size, its pixels square at `step`, about `centre`, and its
    // pixels are those kestrova-render writes for the copied command.
    void expect_fitted(double step, double a_centre, double b_centre) {
        const shown_state s = state();
        EXPECT_EQ(s.size_x, s.view_width);
        EXPECT_EQ(s.size_y, s.view_height);
        EXPECT_EQ(s.image_width, s.size_x);
        EXPECT_EQ(s.image_height, s.size_y);
        const lyap_view &v = s.view;
        EXPECT_NEAR((v.a_max - v.a_min) / s.size_x, step, step * 1e-9);
        EXPECT_NEAR((v.b_max - v.b_min) / s.size_y, step, step * 1e-9);
        EXPECT_NEAR((v.a_min + v.a_max) / 2, a_centre, step);
        EXPECT_NEAR((v.b_min + v.b_max) / 2, b_centre, step);
        const render_options command = copied();
        EXPECT_EQ(command.width, s.size_x);
        EXPECT_EQ(command.height, s.size_y);
        EXPECT_EQ(command.view.a_min, v.a_min);
        EXPECT_EQ(command.view.b_max, v.b_max);
        EXPECT_TRUE(test_model::expected_slots(command, cpucount) == s.slots)
            << "the image is not the copied command's";
    }
};

TEST_F(fit_test, the_image_follows_the_window_with_square_pixels_and_is_the_copied_commands) {
    hands.key(main_title, 'f', B_CONTROL_KEY);
    wait_done();
    EXPECT_TRUE(state().marked);
    EXPECT_EQ(state().max_width, state().screen_width);

    // Larger and smaller than the image the program started with, wide and tall, the smallest.
    const int sizes[][2] = {{801, 501}, {201, 701}, {1101, 901}, {10, 10}, {385, 385}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        hands.resize(main_title, size[0], static_cast<int>(view_top) + size[1]);
        wait_done();
        expect_fitted(2.0 / 384, 3.0, 3.0);
    }
}

TEST_F(fit_test, a_burst_of_resizes_computes_the_last_size_once) {
    hands.key(main_title, 'f', B_CONTROL_KEY);
    wait_done();
    const int started = computations_started.load();
    // Queued while the window's thread is busy, the resizes come to it together.
    hands.with_window(main_title, [&](BWindow &) {
        for (const int side : {500, 600, 700, 641})
            hands.resize(main_title, side, static_cast<int>(view_top) + side);
    });
    wait_done();
    EXPECT_EQ(computations_started.load() - started, 1);
    EXPECT_EQ(state().size_x, 640);
    expect_fitted(2.0 / 384, 3.0, 3.0);
}

TEST_F(fit_test, off_again_the_image_keeps_its_size_and_bounds_the_window) {
    hands.key(main_title, 'f', B_CONTROL_KEY);
    wait_done();
    hands.resize(main_title, 601, static_cast<int>(view_top) + 401);
    wait_done();
    const shown_state fitted = state();
    const int started = computations_started.load();
    hands.key(main_title, 'f', B_CONTROL_KEY);
    wait_done();
    const shown_state off = state();
    EXPECT_FALSE(off.marked);
    EXPECT_EQ(computations_started.load(), started);
    EXPECT_EQ(off.view, fitted.view);
    EXPECT_EQ(off.max_width, 600.0f);

    // Smaller, it computes the same region, stretched, as it always has; no larger than the image.
    hands.resize(main_title, 301, static_cast<int>(view_top) + 301);
    wait_done();
    shown_state smaller = state();
    EXPECT_EQ(smaller.size_x, 300);
    EXPECT_EQ(smaller.view, fitted.view);
    hands.resize(main_title, 2000, 2000);
    wait_done();
    smaller = state();
    EXPECT_EQ(smaller.size_x, 600);
    EXPECT_EQ(smaller.size_y, 400);
    EXPECT_EQ(smaller.view, fitted.view);
}

// A gradient colouring is painted from exponents kept at the new size: the window shows what
// kestrova-render paints for the copied command.
TEST_F(fit_test, a_gradient_colouring_follows_the_new_size) {
    lyap_view coloured;
    coloured.colours = find_colour_preset("Markus")->colours;
    coloured.colours.mapping = colour_mapping::equalise;
    hands.with_window(main_title, [&](BWindow &) { window->view->show_view(coloured); });
    wait_done();
    hands.key(main_title, 'f', B_CONTROL_KEY);
    wait_done();
    for (const auto &size : {std::pair{501, 301}, std::pair{301, 451}}) {
        hands.resize(main_title, size.first, static_cast<int>(view_top) + size.second);
        wait_done();
        const render_options command = copied();
        ASSERT_EQ(command.width, size.first - 1);
        EXPECT_EQ(command.view.colours, coloured.colours);
        const std::vector<std::uint32_t> expected = test_model::gradient_image(command, cpucount);
        const picture shown = hands.screenshot(main_title);
        int wrong = 0;
        // Below the status text's rows.
        for (int y = 16; y < command.height; ++y)
            for (int x = 0; x < command.width; ++x)
                wrong += shown.at(x, static_cast<int>(view_top) + y) !=
                         expected[static_cast<std::size_t>(y) * command.width + x];
        EXPECT_EQ(wrong, 0) << size.first << "x" << size.second;
    }
}

// F11 turns Fit on and the image fills the screen; F11 again gives the window its frame back,
// the image still fitted to it.
TEST_F(fit_test, full_screen_fills_the_screen_with_the_fitted_image_and_gives_the_frame_back) {
    // A region small enough that the screen's pixels at its rate stay within the rates a pass
    // takes.
    hands.drag(main_title, BPoint(100, view_top + 100), BPoint(200, view_top + 200));
    wait_done();
    const shown_state before = state();
    const lyap_view &v = before.view;
    const double step = (v.a_max - v.a_min) / before.size_x;
    const BRect windowed = hands.frame(main_title);
    EXPECT_EQ(shortcut_label("Full Screen"), "F11");

    hands.key(main_title, B_F11_KEY);
    wait_done();
    EXPECT_TRUE(hands.full_screen(main_title));
    const shown_state full = state();
    EXPECT_TRUE(full.marked);
    EXPECT_EQ(full.view_width, static_cast<int>(full.screen_width));
    expect_fitted(step, (v.a_min + v.a_max) / 2, (v.b_min + v.b_max) / 2);

    hands.key(main_title, B_F11_KEY);
    wait_done();
    EXPECT_FALSE(hands.full_screen(main_title));
    EXPECT_EQ(hands.frame(main_title), windowed);
    EXPECT_TRUE(state().marked);
    expect_fitted(step, (v.a_min + v.a_max) / 2, (v.b_min + v.b_max) / 2);
}

TEST_F(fit_test, show_controls_brings_the_panel_out_from_under_the_main_window) {
    const BRect main = hands.frame(main_title);
    hands.with_window(panel_title, [&](BWindow &w) { w.MoveTo(main.LeftTop()); });
    ASSERT_TRUE(hands.wait_idle(panel_title));
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Window", "Show Controls"));
    ASSERT_TRUE(hands.wait_idle(main_title));
    ASSERT_TRUE(hands.wait_idle(panel_title));
    const BRect panel = hands.frame(panel_title);
    EXPECT_TRUE(panel.left > main.right || panel.right < main.left)
        << panel.left << " " << main.right;
    // The Colours window's item has moved here, with its key.
    EXPECT_EQ(shortcut_label("Colours\u2026"), "Ctrl+K");
}

// kestrova --fit --size 800x600: the start-up region, whose pixels at that size are wider than
// high, is fitted at once.
TEST(fit_option, starts_fitted_with_square_pixels) {
    driver hands;
    hands.start([] {
        char name[] = "kestrova", fit[] = "--fit", size[] = "--size", wh[] = "800x600";
        char *argv[] = {name, fit, size, wh};
        return kestrova_main(4, argv);
    });
    ASSERT_TRUE(hands.wait_for_window(main_title));
    TShowBit *view = nullptr;
    hands.with_window(main_title, [&](BWindow &w) { view = static_cast<TMainWindow &>(w).view; });
    ASSERT_TRUE(hands.wait_until([&] {
        bool running = true;
        hands.with_window(main_title, [&](BWindow &) { running = view->running; });
        return !running;
    }));
    lyap_view shown;
    int width = 0, height = 0;
    hands.with_window(main_title, [&](BWindow &) {
        shown = view->current_view();
        width = size_x;
        height = size_y;
    });
    EXPECT_NEAR((shown.a_max - shown.a_min) / width, (shown.b_max - shown.b_min) / height, 1e-12);
    EXPECT_NEAR(shown.a_min + shown.a_max, 6.0, 1e-12);
    hands.close(main_title);
    EXPECT_EQ(hands.wait_exit(), 0);
}

}  // namespace
