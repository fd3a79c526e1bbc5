// The control panel after a reset, and the About box: its text and the input given meanwhile.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "app/about.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "engine/jfractal.h"
#include "platform/controls/look.h"
#include "platform/controls/scroll_bar.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "tests/model/window_names.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;

const std::string bars[] = {morph_bar, firstx_bar, contrast_bar};

// The region the view shows, and where its bars stand.
struct view_facts {
    double a_min = 0.0, a_max = 0.0, b_min = 0.0, b_max = 0.0;
    bool operator==(const view_facts &) const = default;
};

class panel_and_about_test : public ::testing::Test {
  protected:
    void SetUp() override {
        hands.start([] { return kestrova_main(0, nullptr); });
        ASSERT_TRUE(hands.wait_for_window(main_title));
        ASSERT_TRUE(hands.wait_for_window(panel_title));
        ASSERT_TRUE(hands.wait_idle(main_title));
        hands.with_window(main_title, [&](BWindow &w) {
            view = static_cast<TMainWindow &>(w).view;
            view_top = view->Frame().top;
        });
    }

    // Each test ends as a person ends the program, by closing its main window.
    void TearDown() override {
        if (!hands.has_window(main_title)) return;
        hands.close(main_title);
        EXPECT_EQ(hands.wait_exit(), 0);
    }

    view_facts region() {
        view_facts f;
        hands.with_window(main_title, [&](BWindow &) {
            f = {view->master->a_min, view->master->a_max, view->master->b_min,
                 view->master->b_max};
        });
        return f;
    }

    // Where the panel draws the bar's knob at value, in the panel's coordinates.
    BRect knob_at(const std::string &bar, float value) {
        BRect knob;
        hands.with_window(panel_title, [&](BWindow &w) {
            auto *b = dynamic_cast<BScrollBar *>(w.FindView(bar.c_str()));
            const BRect k = b->KnobFrameAt(value);
            const BPoint lt = b->ConvertToWindow(k.LeftTop());
            knob = BRect(lt.x, lt.y, lt.x + k.Width(), lt.y + k.Height());
        });
        return knob;
    }

    // Whether the panel shows a knob filling the rectangle; it reads the picture alone, so that
    // it sends the panel nothing that would make it draw.
    bool knob_shown(BRect knob) {
        const picture shown = hands.screenshot(panel_title);
        const std::uint32_t accent = std::uint32_t{platform::look::accent.red} << 16 |
                                     std::uint32_t{platform::look::accent.green} << 8 |
                                     platform::look::accent.blue;
        for (int y = static_cast<int>(knob.top); y <= static_cast<int>(knob.bottom); ++y)
            for (int x = static_cast<int>(knob.left); x <= static_cast<int>(knob.right); ++x)
                if (shown.at(x, y) != accent) return false;
        return true;
    }

    driver hands;
    TShowBit *view = nullptr;
    float view_top = 0.0f;
};

TEST_F(panel_and_about_test, lyapunov_space_puts_the_knobs_back_without_a_click_on_the_panel) {
    const float moved[] = {30.0f, 170.0f, 60.0f};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(drag_slider(hands, panel_title, bars[i], moved[i]), moved[i]);
    BRect centred[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(knob_shown(knob_at(bars[i], moved[i])));
        centred[i] = knob_at(bars[i], 100.0f);
    }

    // Only the main window is used from here on: a click on its menu bar, right of the titles,
    // takes the focus from the panel first.
    hands.click(main_title, BPoint(370, 5));
    ASSERT_TRUE(hands.wait_idle(main_title));
    ASSERT_TRUE(hands.wait_idle(panel_title));
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Fractal type", "Lyapunov Space"));
    ASSERT_TRUE(hands.wait_idle(main_title));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hands.wait_until([&] { return knob_shown(centred[i]); }, 5s)) << bars[i];
}

TEST_F(panel_and_about_test, input_given_while_about_is_open_is_dropped_not_replayed) {
    const view_facts start = region();
    ASSERT_TRUE(pick_menu_item(hands, main_title, "File", "About..."));
    ASSERT_TRUE(hands.wait_for_window(about_title));

    // A band dragged on the image, a key, a close request, and a slider dragged in the panel.
    hands.press(main_title, BPoint(40, view_top + 40));
    for (int i = 1; i <= 8; ++i)
        hands.move(main_title, BPoint(40 + 20 * i, view_top + 40 + 20 * i));
    hands.release(main_title, BPoint(200, view_top + 200));
    hands.key(main_title, B_ESCAPE);
    hands.close(main_title);
    BRect knob;
    hands.with_window(panel_title, [&](BWindow &w) {
        auto *b = dynamic_cast<BScrollBar *>(w.FindView(bars[0].c_str()));
        const BRect k = b->KnobFrame();
        const BPoint lt = b->ConvertToWindow(k.LeftTop());
        knob = BRect(lt.x, lt.y, lt.x + k.Width(), lt.y + k.Height());
    });
    const BPoint grab((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
    hands.drag(panel_title, grab, grab + BPoint(60, 0));
    EXPECT_EQ(slider(hands, panel_title, bars[0])->value, 100.0f);

    ASSERT_TRUE(press_alert_button(hands, about_title, 0));
    // The main window handles what was queued for it, then goes on pulsing, unzoomed and open.
    ASSERT_TRUE(hands.wait_pulses(main_title, 3));
    EXPECT_TRUE(hands.has_window(main_title));
    EXPECT_EQ(region(), start);
    EXPECT_EQ(hands.wait_exit(300ms), std::nullopt);
}

TEST(about_text, names_the_system_the_program_runs_on) {
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    const std::string text = about_text;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              std::string("Kestrova 0.10 for ") + system.sysname + ".");
}

}  // namespace
