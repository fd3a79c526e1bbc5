// Scroll bars used as sliders: drags, arrow and trough clicks, and values read from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/controls/look.h"
#include "platform/controls/scroll_bar.h"
#include "platform/testing/control_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

// Drives two scroll bars in one window with simulated clicks and drags and compares their values
// and pixels with worked numbers. The fixture builds the window and keeps a pointer to the
// horizontal bar. Tests that send input wait for the window to go idle before they read fresh
// facts. Tests that call SetValue outside with_window poll the screen for the knob instead, since
// the redraw comes later.
constexpr const char *title = "Sliders";

// One bar as the control panel has them: 0 to 200, a tenth of the trough for the knob, at 100;
// and a vertical one, 0 to 50.
class slider_test : public controls_test {
  protected:
    void SetUp() override {
        start([] {
            auto *window = new BWindow(BRect(300, 200, 539, 419), title, B_TITLED_WINDOW, 0);
            auto *bar =
                new BScrollBar(BRect(10, 50, 190, 64), "bar", nullptr, 0, 200, B_HORIZONTAL);
            bar->SetProportion(0.1f);
            bar->SetValue(100);
            window->AddChild(bar);
            auto *upright =
                new BScrollBar(BRect(210, 10, 224, 190), "upright", nullptr, 0, 50, B_VERTICAL);
            upright->SetProportion(0.2f);
            window->AddChild(upright);
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
        hands.with_window(title,
                          [&](BWindow &w) { bar = dynamic_cast<BScrollBar *>(w.FindView("bar")); });
        ASSERT_NE(bar, nullptr);
    }

    float value() { return slider(hands, title, "bar")->value; }

    // SetValue may round or clamp v, so the bar can end up at another value. A failed ASSERT ends
    // this helper but not the calling test.
    void set(float v) {
        hands.with_window(title, [&](BWindow &) { bar->SetValue(v); });
        ASSERT_TRUE(hands.wait_idle(title));
    }

    // The bar's knob is drawn in the accent where KnobFrame says it is.
    bool knob_drawn_at(BRect knob_in_window) {
        const picture shown = hands.screenshot(title);
        // BRect edges are inclusive: a knob from x 10 to 24 covers 15 pixels. One pixel of another
        // colour inside it fails the check; pixels around it are not looked at.
        const int area = (knob_in_window.IntegerWidth() + 1) * (knob_in_window.IntegerHeight() + 1);
        return count_pixels(shown, knob_in_window, platform::look::accent) == area;
    }

    BScrollBar *bar = nullptr;
};

TEST_F(slider_test, DragsPastEitherEndStopAtTheRange) {
    for (const auto &[to_x, expected] : {std::pair{-100.0f, 0.0f}, std::pair{400.0f, 200.0f}}) {
        // Read anew in each round, since the first drag leaves the knob at 0 and the second starts
        // there. Both drags end 30 pixels below the grip, off the 15-pixel bar, so it must follow
        // the pointer outside its own frame.
        const slider_facts before = *slider(hands, title, "bar");
        const BPoint grip((before.knob.left + before.knob.right) / 2,
                          (before.knob.top + before.knob.bottom) / 2);
        hands.drag(title, grip, BPoint(to_x, grip.y + 30));
        ASSERT_TRUE(hands.wait_idle(title));
        EXPECT_EQ(value(), expected) << "dragged to x " << to_x;
    }
}

TEST_F(slider_test, DragLandsOnTheWholeValueAskedForAndTheKnobIsDrawnThere) {
    // The bar is 181 pixels wide but has 201 values, so neighbours lie less than a pixel apart.
    // Each drag starts from the target before it, the first from 100.
    for (float target : {0.0f, 1.0f, 37.0f, 100.0f, 163.0f, 199.0f, 200.0f}) {
        const std::optional<float> reached = drag_slider(hands, title, "bar", target);
        ASSERT_TRUE(reached.has_value());
        EXPECT_EQ(*reached, target);
        ASSERT_TRUE(hands.wait_idle(title));
        EXPECT_TRUE(knob_drawn_at(slider(hands, title, "bar")->knob)) << "at " << target;
    }
}

// A click at a place of the bar, from a starting value.
struct click_case {
    float start;
    enum { left_arrow, right_arrow, trough_before_knob, trough_after_knob } where;
    float expected;
};

// The test's name: where the click is, from which value to which.
void PrintTo(const click_case &c, std::ostream *out) {
    // Indexed by click_case::where, so the order must follow that enum.
    const char *const places[] = {"left arrow", "right arrow", "trough before the knob",
                                  "trough after the knob"};
    *out << "from " << c.start << ", " << places[c.where] << ", to " << c.expected;
}

// slider_test is a fixture already, so WithParamInterface adds the parameter without a second
// testing::Test base.
class slider_click_test : public slider_test, public ::testing::WithParamInterface<click_case> {};

TEST_P(slider_click_test, MovesByOneStepOrOnePageWithinTheRange) {
    const click_case c = GetParam();
    set(c.start);
    const slider_facts f = *slider(hands, title, "bar");
    // Arrows are square, as high as the bar.
    const float arrow = f.frame.Height() + 1;
    // With the frame at (10, 50, 190, 64), arrow is 15 and y is 57; the arrows are clicked at x 13
    // and 187.
    const float y = std::floor((f.frame.top + f.frame.bottom) / 2);
    float x = 0;
    switch (c.where) {
        case click_case::left_arrow:
            x = f.frame.left + 3;
            break;
        case click_case::right_arrow:
            x = f.frame.right - 3;
            break;
        case click_case::trough_before_knob:
            // Halfway between x 25, the first trough pixel, and the last pixel before the knob.
            // Measured from the knob, because from a start of 10 the gap is just a few pixels
            // wide.
            x = std::floor((f.frame.left + arrow + f.knob.left - 1) / 2);
            break;
        case click_case::trough_after_knob:
            // The same on the other side, up to x 175. From 195 a page of 20 would lead to 215, so
            // the value stops at 200.
            x = std::ceil((f.knob.right + 1 + f.frame.right - arrow) / 2);
            break;
    }
    hands.click(title, BPoint(x, y));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(value(), c.expected);
}

// A page is the knob's share of the range: 0.1 x 200 = 20.
INSTANTIATE_TEST_SUITE_P(Clicks, slider_click_test,
                         ::testing::Values(click_case{100, click_case::left_arrow, 99},
                                           click_case{100, click_case::right_arrow, 101},
                                           click_case{0, click_case::left_arrow, 0},
                                           click_case{200, click_case::right_arrow, 200},
                                           click_case{100, click_case::trough_before_knob, 80},
                                           click_case{100, click_case::trough_after_knob, 120},
                                           click_case{10, click_case::trough_before_knob, 0},
                                           click_case{195, click_case::trough_after_knob, 200}));

TEST_F(slider_test, SetValueKeepsWholeNumbersWithinTheRange) {
    for (const auto &[asked, kept] : {std::pair{37.4f, 37.0f}, std::pair{37.6f, 38.0f},
                                      std::pair{-5.0f, 0.0f}, std::pair{1e6f, 200.0f}}) {
        set(asked);
        EXPECT_EQ(value(), kept) << "asked " << asked;
    }
    hands.with_window(title, [&](BWindow &) {
        // The loop left the value at 200, so the smaller range must pull it down to 150 by itself.
        bar->SetRange(0, 150);
        EXPECT_EQ(bar->Value(), 150.0f);
    });
}

TEST_F(slider_test, ValueReadFromAnotherThreadWhileDraggedIsAlwaysWholeAndInRange) {
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            const float v = bar->Value();
            // Counted rather than asserted in the thread; reads later shows that the loop ran at
            // all.
            if (v != std::round(v) || v < 0 || v > 200) ++bad;
            ++reads;
        }
    });
    const slider_facts f = *slider(hands, title, "bar");
    const BPoint grip((f.knob.left + f.knob.right) / 2, (f.knob.top + f.knob.bottom) / 2);
    hands.drag(title, grip, BPoint(f.frame.right + 50, grip.y), 0, 40);
    // The first drag left the knob against the right arrow, so x 170 is on it. The half pixel in
    // the end point makes positions fractional, which must still give whole values.
    hands.drag(title, BPoint(f.frame.right - 20, grip.y), BPoint(f.frame.left + 30.5f, grip.y), 0,
               40);
    ASSERT_TRUE(hands.wait_idle(title));
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(reads, 0);
    // Still 200 would mean that the second drag missed the knob.
    EXPECT_LT(value(), 200.0f);
}

TEST_F(slider_test, SetValueFromAnotherThreadRedrawsOnTheWindowsThread) {
    // Set without the window's lock, as a thread that owns nothing of the window would.
    bar->SetValue(180);
    EXPECT_EQ(bar->Value(), 180.0f);
    BRect knob;
    hands.with_window(title, [&](BWindow &) {
        // The expected place is worked out from the value, not from the screen, and moved from the
        // bar's coordinates to the window's, which the picture uses.
        const BRect k = bar->KnobFrameAt(180);
        const BPoint lt = bar->ConvertToWindow(k.LeftTop());
        knob = BRect(lt.x, lt.y, lt.x + k.Width(), lt.y + k.Height());
    });
    EXPECT_TRUE(hands.wait_until([&] { return knob_drawn_at(knob); }));
}

TEST_F(slider_test, VerticalBarRunsFromTopToBottom) {
    const slider_facts f = *slider(hands, title, "upright");
    EXPECT_EQ(f.value, 0.0f);
    const float x = std::floor((f.frame.left + f.frame.right) / 2);
    hands.click(title, BPoint(x, f.frame.bottom - 3));  // the lower arrow
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(slider(hands, title, "upright")->value, 1.0f);
    const slider_facts g = *slider(hands, title, "upright");
    hands.drag(title, BPoint(x, (g.knob.top + g.knob.bottom) / 2), BPoint(x, f.frame.bottom + 40));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(slider(hands, title, "upright")->value, 50.0f);
}

}  // namespace

// The control panel's reset: another window's thread sets the bars while it holds the panel's
// lock, and nothing else reaches the panel afterwards.
TEST_F(slider_test, SetValueUnderTheLockFromAnotherThreadIsDrawnWithoutFurtherInput) {
    BWindow *window = nullptr;
    BRect knob;
    hands.with_window(title, [&](BWindow &w) {
        window = &w;
        const BRect k = bar->KnobFrameAt(20);
        const BPoint lt = bar->ConvertToWindow(k.LeftTop());
        knob = BRect(lt.x, lt.y, lt.x + k.Width(), lt.y + k.Height());
    });
    window->Lock();
    bar->SetValue(20);
    // No input follows, so the redraw must come from SetValue itself. The bar stood at 100, so the
    // knob was not at this place before.
    window->Unlock();
    EXPECT_TRUE(hands.wait_until([&] { return knob_drawn_at(knob); }, 5s));
}
