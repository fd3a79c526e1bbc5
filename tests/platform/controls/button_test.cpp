// Push buttons: a click released over the button, Space on the focused one and Enter on the
// default one press it; Tab and Shift+Tab go round the window's navigable controls.
#include "platform/controls/button.h"

#include <gtest/gtest.h>

#include "platform/controls/check_box.h"
#include "platform/controls/look.h"
#include "platform/testing/field_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

constexpr const char *title = "Buttons";
constexpr std::uint32_t apply = 1, ok = 2, cancel = 3;

class button_test : public controls_test {
  protected:
    void SetUp() override {
        start([] {
            auto *window = new recording_window(BRect(100, 100, 399, 199), title);
            window->AddChild(new BCheckBox(BRect(10, 10, 190, 24), "loud", "Loud", nullptr));
            window->AddChild(
                new BButton(BRect(10, 60, 89, 81), "apply", "Apply", new BMessage(apply)));
            auto *okay = new BButton(BRect(100, 60, 179, 81), "ok", "OK", new BMessage(ok));
            okay->MakeDefault(true);
            window->AddChild(okay);
            window->AddChild(
                new BButton(BRect(190, 60, 269, 81), "cancel", "Cancel", new BMessage(cancel)));
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
    }

    void key(std::int32_t k, std::uint32_t modifiers = 0) {
        hands.key(title, k, modifiers);
        ASSERT_TRUE(hands.wait_idle(title));
    }

    // Accent pixels of the focus frame inside the Cancel button.
    int cancel_focus_pixels() {
        return count_pixels(hands.screenshot(title), BRect(193, 63, 266, 63),
                            platform::look::accent);
    }
};

TEST_F(button_test, AClickPressesOnlyWhenReleasedOverTheButton) {
    ASSERT_TRUE(click_button(hands, title, "Apply"));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{apply});
    // Pressed, the button is drawn in the accent; let go elsewhere, it sends nothing.
    hands.press(title, BPoint(50, 70));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_GT(count_pixels(hands.screenshot(title), BRect(11, 61, 88, 80), platform::look::accent),
              500);
    hands.move(title, BPoint(50, 120));
    hands.release(title, BPoint(50, 120));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{apply});
    EXPECT_LT(count_pixels(hands.screenshot(title), BRect(11, 61, 88, 80), platform::look::accent),
              100);
}

TEST_F(button_test, EnterPressesTheDefaultButtonAndSpaceTheFocusedOne) {
    key(B_ENTER);
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{ok});
    key(B_TAB, B_SHIFT_KEY);  // from no focus, backwards: the last control
    EXPECT_EQ(focused_view(hands, title), "cancel");
    key(B_SPACE);
    key(B_ENTER);  // still the default one, not the focused one
    EXPECT_EQ(received(title), (std::vector<std::uint32_t>{ok, cancel, ok}));
    // The default button has its heavier frame: the accent just inside its edge.
    EXPECT_GT(
        count_pixels(hands.screenshot(title), BRect(101, 61, 178, 61), platform::look::accent), 70);
}

TEST_F(button_test, TabGoesRoundTheNavigableControlsAndTheFocusIsDrawn) {
    const std::vector<std::string> forward{"loud", "apply", "ok", "cancel", "loud"};
    for (const std::string &name : forward) {
        key(B_TAB);
        EXPECT_EQ(focused_view(hands, title), name);
    }
    EXPECT_EQ(cancel_focus_pixels(), 0);
    key(B_TAB, B_SHIFT_KEY);
    EXPECT_EQ(focused_view(hands, title), "cancel");
    EXPECT_GT(cancel_focus_pixels(), 60);
    // A click on the check box takes the focus, and the button is drawn without it again.
    hands.click(title, BPoint(15, 17));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(focused_view(hands, title), "loud");
    EXPECT_EQ(cancel_focus_pixels(), 0);
    EXPECT_TRUE(received(title).empty());
}

TEST_F(button_test, MakingAnotherButtonDefaultTakesItFromTheFirst) {
    hands.with_window(title, [](BWindow &w) {
        dynamic_cast<BButton *>(w.FindView("cancel"))->MakeDefault(true);
        EXPECT_FALSE(dynamic_cast<BButton *>(w.FindView("ok"))->IsDefault());
    });
    ASSERT_TRUE(hands.wait_idle(title));
    key(B_ENTER);
    EXPECT_EQ(received(title), std::vector<std::uint32_t>{cancel});
    EXPECT_EQ(
        count_pixels(hands.screenshot(title), BRect(101, 61, 178, 61), platform::look::accent), 0);
}

}  // namespace
