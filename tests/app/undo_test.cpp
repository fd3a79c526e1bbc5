// Edit > Undo and Redo: every change of the view and its colouring undone and done again, exactly,
// a drag of a slider and a burst of wheel steps each one step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/interface/window.h"
#include "platform/testing/colour_driver.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/model/window_names.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;

class undo_test : public running_program {
  public:
    bool enabled(const char *label) {
        bool on = false;
        hands.with_window(main_title, [&](BWindow &w) {
            on = static_cast<BMenu *>(w.FindView("MB"))->FindItem(label)->IsEnabled();
        });
        return on;
    }

    void undo() {
        hands.key(main_title, 'z', B_CONTROL_KEY);
        settle();
    }
    void redo() {
        hands.key(main_title, 'z', B_CONTROL_KEY | B_SHIFT_KEY);
        settle();
    }
    void settle() {
        ASSERT_TRUE(hands.wait_idle(main_title));
        wait_done();
    }

    void enter(const std::string &field, const std::string &text) {
        ASSERT_TRUE(replace_text(hands, panel_title, field, text)) << field;
        hands.key(panel_title, B_ENTER);
        ASSERT_TRUE(hands.wait_idle(panel_title));
        settle();
    }

    // The changes a person makes, one of each kind.
    void zoom() {
        hands.drag(main_title, BPoint(40, view_top + 40), BPoint(140, view_top + 140));
        settle();
    }
    void iterations() {
        ASSERT_TRUE(pick_menu_item(hands, main_title, "Iterations", "64"));
        settle();
    }
    void palette() {
        ASSERT_TRUE(pick_menu_item(hands, main_title, "Palette", "Palette3"));
        settle();
    }
    void sequence() { enter("sequence", "BBBBBBAAAAAA"); }
    void warm_up() { enter("warm_up", "3"); }
    void colouring() {
        open_colours();
        ASSERT_TRUE(pick_menu_item(hands, colours_title, "Preset", "Markus"));
        ASSERT_TRUE(hands.wait_idle(colours_title));
        settle();
    }
    // One press on the stop colour's red slider, moved in steps that the main window each shows
    // before the next, and let go.
    void colour_drag() {
        open_colours();
        const auto at = [&](double fraction) {
            return track_point(hands, colours_title, "stop colour", BColourPicker::channel::red,
                               fraction)
                .value_or(BPoint(-1, -1));
        };
        hands.press(colours_title, at(0.9));
        for (const double fraction : {0.7, 0.5, 0.3}) {
            hands.move(colours_title, at(fraction));
            ASSERT_TRUE(hands.wait_pulses(main_title, 3));
        }
        hands.release(colours_title, at(0.1));
        ASSERT_TRUE(hands.wait_idle(colours_title));
        settle();
    }
    void open_colours() {
        hands.key(main_title, 'k', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_for_window(colours_title));
        ASSERT_TRUE(hands.wait_idle(colours_title));
    }

    // One press of the Morph slider's knob, moved in steps with the panel polled between them,
    // so that the program shows several views before the release.
    void drag_morph() {
        const std::optional<slider_facts> bar = slider(hands, panel_title, morph_bar);
        ASSERT_TRUE(bar);
        const BPoint grab((bar->knob.left + bar->knob.right) / 2,
                          (bar->knob.top + bar->knob.bottom) / 2);
        hands.press(panel_title, grab);
        for (int step = 1; step <= 4; ++step) {
            hands.move(panel_title, BPoint(grab.x + 8.0f * static_cast<float>(step), grab.y));
            ASSERT_TRUE(hands.wait_pulses(main_title, 3));
        }
        hands.release(panel_title, BPoint(grab.x + 32, grab.y));
        ASSERT_TRUE(hands.wait_idle(panel_title));
        ASSERT_TRUE(hands.wait_pulses(main_title, 2));
        settle();
    }

    // Three wheel notches at one point, each computed before the next, within one burst: the
    // clock that times them stands still.
    void wheel_burst() {
        hands.with_window(main_title, [&](BWindow &) {
            window->view->navigation_clock = [] { return std::chrono::steady_clock::time_point{}; };
        });
        for (int notch = 0; notch < 3; ++notch) {
            hands.wheel(main_title, BPoint(120, view_top + 90), -1);
            settle();
        }
    }
};

struct change_case {
    const char *name;
    void (undo_test::*make)();
};

void PrintTo(const change_case &c, std::ostream *out) { *out << c.name; }

class undo_of_a_change : public undo_test, public ::testing::WithParamInterface<change_case> {};

// The change is one step: one Undo brings back the start-up view and its very pixels, and leaves
// nothing more to undo; Redo brings back the changed view and its pixels.
TEST_P(undo_of_a_change, brings_back_exactly_the_view_and_image_before_it_and_redo_the_change) {
    const lyap_view before = shown();
    const std::vector<std::uint32_t> before_image = image();
    EXPECT_FALSE(enabled("Undo"));
    (this->*GetParam().make)();
    const lyap_view after = shown();
    const std::vector<std::uint32_t> after_image = image();
    ASSERT_NE(after, before);
    ASSERT_NE(after_image, before_image);
    EXPECT_TRUE(enabled("Undo"));
    EXPECT_FALSE(enabled("Redo"));

    undo();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(image(), before_image);
    EXPECT_FALSE(enabled("Undo")) << "the change was more than one step";
    EXPECT_TRUE(enabled("Redo"));

    redo();
    EXPECT_EQ(shown(), after);
    EXPECT_EQ(image(), after_image);
    EXPECT_FALSE(enabled("Redo"));
}

INSTANTIATE_TEST_SUITE_P(changes, undo_of_a_change,
                         ::testing::Values(change_case{"region_by_a_band", &undo_test::zoom},
                                           change_case{"iterations", &undo_test::iterations},
                                           change_case{"palette", &undo_test::palette},
                                           change_case{"slider_drag", &undo_test::drag_morph},
                                           change_case{"sequence", &undo_test::sequence},
                                           change_case{"warm_up", &undo_test::warm_up},
                                           change_case{"colouring", &undo_test::colouring},
                                           change_case{"colour_drag", &undo_test::colour_drag},
                                           change_case{"wheel_burst", &undo_test::wheel_burst}),
                         [](const ::testing::TestParamInfo<change_case> &info) {
                             return info.param.name;
                         });

// Steps go back in order, a new change drops the steps ahead, and Back stays the region's own.
TEST_F(undo_test, steps_back_in_order_and_a_new_change_drops_the_redo_steps) {
    const lyap_view start = shown();
    EXPECT_FALSE(enabled("Undo"));
    EXPECT_FALSE(enabled("Redo"));
    hands.post(main_title, MSG_ITER_64);
    settle();
    const lyap_view more_iterations = shown();
    zoom();
    const lyap_view zoomed = shown();
    hands.post(main_title, MSG_PALETTE_2);
    settle();

    undo();
    EXPECT_EQ(shown(), zoomed);
    undo();
    EXPECT_EQ(shown(), more_iterations);
    EXPECT_TRUE(enabled("Redo"));

    // Back's history holds the zoom and its undoing: Back goes to the zoomed view.
    hands.key(main_title, B_LEFT_ARROW, B_COMMAND_KEY);
    settle();
    EXPECT_EQ(shown(), zoomed);
    EXPECT_FALSE(enabled("Redo")) << "Back is a change of the view, which drops the redo steps";

    undo();
    EXPECT_EQ(shown(), more_iterations);
    hands.post(main_title, MSG_ITER_8);
    settle();
    EXPECT_FALSE(enabled("Redo"));
    undo();
    undo();
    EXPECT_EQ(shown(), start);
    EXPECT_FALSE(enabled("Undo"));
}

}  // namespace
