// Check boxes and string views: a click toggles, the value is safe to use from other threads, and
// labels are drawn within the rows they are given.
#include "platform/controls/check_box.h"

#include <gtest/gtest.h>

#include "platform/controls/look.h"
#include "platform/controls/string_view.h"
#include "platform/testing/control_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

constexpr const char *title = "Boxes";
constexpr std::uint32_t toggled = 77;

// The control panel's check box and a label of its height, plus a box that sends a message.
class check_box_test : public controls_test {
  protected:
    void SetUp() override {
        start([] {
            auto *window = new recording_window(BRect(300, 200, 499, 369), title);
            auto *box = new BCheckBox(BRect(10, 140, 190, 150), "buffered", "Buffered update",
                                      nullptr, B_FOLLOW_LEFT, B_WILL_DRAW);
            box->SetValue(B_CONTROL_OFF);
            window->AddChild(box);
            window->AddChild(new BCheckBox(BRect(10, 110, 190, 124), "loud", "Tells the window",
                                           new BMessage(toggled)));
            window->AddChild(new BStringView(BRect(10, 40, 190, 50), "hmm", "Morph", B_FOLLOW_LEFT,
                                             B_WILL_DRAW));
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
        hands.with_window(
            title, [&](BWindow &w) { box = dynamic_cast<BCheckBox *>(w.FindView("buffered")); });
        ASSERT_NE(box, nullptr);
    }

    // Accent pixels inside the buffered box: its check mark.
    int mark_pixels() {
        const picture shown = hands.screenshot(title);
        return count_pixels(shown, BRect(10, 140, 21, 150), platform::look::accent);
    }

    BCheckBox *box = nullptr;
};

TEST_F(check_box_test, ClickTogglesTheValueAndTheMark) {
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(mark_pixels(), 0);
    ASSERT_TRUE(click_check_box(hands, title, "Buffered update"));
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_GT(mark_pixels(), 6);
    ASSERT_TRUE(click_check_box(hands, title, "Buffered update"));
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(mark_pixels(), 0);
    // The label is part of the control: a click on it toggles too.
    hands.click(title, BPoint(80, 145));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_TRUE(received(title).empty());
}

TEST_F(check_box_test, SpaceTogglesTheBoxLastClicked) {
    ASSERT_TRUE(click_check_box(hands, title, "Buffered update"));
    hands.key(title, B_SPACE);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(box->Value(), B_CONTROL_OFF);
    EXPECT_EQ(mark_pixels(), 0);
}

TEST_F(check_box_test, SetValueFromAnotherThreadIsSeenAndShown) {
    box->SetValue(5);  // any value but off is on
    EXPECT_EQ(box->Value(), B_CONTROL_ON);
    EXPECT_TRUE(hands.wait_until([&] { return mark_pixels() > 6; }));
    box->SetValue(B_CONTROL_OFF);
    EXPECT_TRUE(hands.wait_until([&] { return mark_pixels() == 0; }));
}

TEST_F(check_box_test, BoxWithAMessageSendsItAtEachToggle) {
    ASSERT_TRUE(click_check_box(hands, title, "Tells the window"));
    ASSERT_TRUE(click_check_box(hands, title, "Tells the window"));
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(received(title), (std::vector<std::uint32_t>{toggled, toggled}));
}

TEST_F(check_box_test, LabelIsDrawnWithinItsRowAndGoesWithItsText) {
    const BRect row(10, 40, 190, 50);
    EXPECT_GT(count_dark(hands.screenshot(title), row), 20);
    // Nothing of it spills above or below its row.
    EXPECT_EQ(count_dark(hands.screenshot(title), BRect(10, 30, 190, 39)), 0);
    EXPECT_EQ(count_dark(hands.screenshot(title), BRect(10, 51, 190, 60)), 0);
    hands.with_window(
        title, [](BWindow &w) { dynamic_cast<BStringView *>(w.FindView("hmm"))->SetText(""); });
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(count_dark(hands.screenshot(title), row), 0);
}

}  // namespace

TEST_F(check_box_test, SetValueUnderTheLockFromAnotherThreadIsDrawnWithoutFurtherInput) {
    BWindow *window = nullptr;
    hands.with_window(title, [&](BWindow &w) { window = &w; });
    window->Lock();
    box->SetValue(B_CONTROL_ON);
    window->Unlock();
    EXPECT_TRUE(hands.wait_until([&] { return mark_pixels() > 6; }, 5s));
}
