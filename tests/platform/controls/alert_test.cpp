// Alerts: Go() waits for a button, from any thread, and the buttons and text are laid out plainly.
#include "platform/controls/alert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "platform/controls/look.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/interface/view.h"
#include "platform/testing/control_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;

constexpr const char *caller_title = "Caller";
constexpr std::uint32_t show_alert = 1;
// The same, with no window in front (as at start-up, before the window manager focuses one).
constexpr std::uint32_t leave_front_then_alert = 2;
constexpr const char *asker_title = "Asker";
// Lies outside the button indexes 0 to 2 that the tests expect, so finding it means that Go() has
// not returned yet.
constexpr std::int32_t not_yet = -100;

// A window whose show_alert command runs an alert on the window's own thread, as the program's
// About command does, and keeps what Go returned.
class caller_window : public BWindow {
  public:
    caller_window() : BWindow(BRect(100, 100, 299, 199), caller_title, B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage *message) override {
        if (message->what == leave_front_then_alert) {
            Activate(false);
        } else if (message->what != show_alert) {
            return;
        }
        auto *alert = new BAlert("Info", "Shown from a window's thread.", "OK", nullptr, nullptr,
                                 B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
        alert->SetShortcut(0, B_ESCAPE);
        result = alert->Go();
    }
    std::atomic<std::int32_t> result{not_yet};
};

class alert_test : public controls_test {
  protected:
    void SetUp() override {
        start([] { (new caller_window)->Show(); });
        ASSERT_TRUE(hands.wait_for_window(caller_title));
    }

    // Runs an alert's Go() on a thread of the test's own.
    void go(const char *text, const char *b0, const char *b1 = nullptr, const char *b2 = nullptr,
            bool escape_shortcut = true) {
        // The closure copies the pointers, not the characters, so the strings a test passes must
        // outlive the building of the alert.
        runner = std::thread([=, this] {
            auto *alert = new BAlert("Info", text, b0, b1, b2, B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
            if (escape_shortcut) alert->SetShortcut(0, B_ESCAPE);
            result = alert->Go();
        });
        // A failed ASSERT here leaves only go(); the test that called it carries on.
        ASSERT_TRUE(hands.wait_for_window("Info"));
        ASSERT_TRUE(hands.wait_idle("Info"));
    }

    // The join comes first, so the value read is the one Go() returned. Call it once for each
    // go(): joining a thread a second time throws.
    std::int32_t finish() {
        runner.join();
        return result;
    }

    void TearDown() override {
        // A test that stopped at a failed ASSERT has not reached finish(). Destroying a thread
        // that is still joinable would call std::terminate.
        if (runner.joinable()) runner.join();
    }

    // Holds one alert at a time: assigning over a joinable thread terminates the program, so
    // finish() must come before another go().
    std::thread runner;
    std::atomic<std::int32_t> result{not_yet};
};

TEST_F(alert_test, GoWaitsForAClickOnOk) {
    go("Kestrova 0.10 for Linux.\nA Lyapunov fractal explorer.", "OK");
    EXPECT_EQ(result, not_yet);
    ASSERT_TRUE(press_alert_button(hands, "Info", 0));
    EXPECT_EQ(finish(), 0);
    EXPECT_FALSE(hands.has_window("Info"));
}

TEST_F(alert_test, EscapePressesTheButtonItIsTheShortcutOf) {
    go("Escape dismisses this.", "OK");
    hands.key("Info", B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone("Info"));
    EXPECT_EQ(finish(), 0);
}

TEST_F(alert_test, EnterPressesTheLastButtonAndEscapeWithoutAShortcutNothing) {
    go("Which one?", "Cancel", "Later", "Go on", false);
    // The last argument of go() left Escape without a button, so the window must still be there
    // once the key has been handled.
    hands.key("Info", B_ESCAPE);
    ASSERT_TRUE(hands.wait_idle("Info"));
    EXPECT_TRUE(hands.has_window("Info"));
    EXPECT_EQ(result, not_yet);
    hands.key("Info", B_ENTER);
    ASSERT_TRUE(hands.wait_window_gone("Info"));
    // Buttons count from 0 in the order given: "Cancel" is 0, "Later" 1 and "Go on" 2.
    EXPECT_EQ(finish(), 2);
}

TEST_F(alert_test, GoFromAWindowsThreadBelongsToThatWindowAndReturnsThereOnceDismissed) {
    hands.with_window(caller_title, [](BWindow &w) { w.PostMessage(show_alert); });
    ASSERT_TRUE(hands.wait_for_window("Info"));
    // The window manager is to keep the alert above the window it came from.
    const auto alert = hands.display().snapshot(*hands.display().find("Info"));
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->spec.owner, *hands.display().find(caller_title));
    ASSERT_TRUE(press_alert_button(hands, "Info", 0));
    ASSERT_TRUE(hands.wait_idle(caller_title));
    std::int32_t got = not_yet;
    hands.with_window(caller_title,
                      [&](BWindow &w) { got = dynamic_cast<caller_window &>(w).result; });
    EXPECT_EQ(got, 0);
}

// Else the window manager may put the alert behind the window it blocks, out of the person's reach.
TEST_F(alert_test, AnAlertFromAWindowsThreadWithNoWindowInFrontBelongsToThatWindow) {
    hands.with_window(caller_title, [](BWindow &w) { w.PostMessage(leave_front_then_alert); });
    ASSERT_TRUE(hands.wait_for_window("Info"));
    const auto alert = hands.display().snapshot(*hands.display().find("Info"));
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->spec.owner, *hands.display().find(caller_title));
    ASSERT_TRUE(press_alert_button(hands, "Info", 0));
    ASSERT_TRUE(hands.wait_window_gone("Info"));
}

// So an alert shown just after a dialog is hidden does not belong to the dialog, which has gone.
TEST_F(alert_test, AHiddenWindowIsInFrontNoMoreAtOnce) {
    BWindow *asker = new BWindow(BRect(120, 120, 219, 169), asker_title, B_MODAL_WINDOW, 0);
    asker->Show();
    ASSERT_TRUE(hands.wait_for_window(asker_title));
    ASSERT_TRUE(hands.wait_until([&] { return asker->IsFront(); }));
    asker->Lock();
    asker->Hide();
    EXPECT_FALSE(asker->IsFront());
    asker->Quit();
}

TEST_F(alert_test, ButtonsShareTheWidestWidthRightAlignedAndTheAlertIsCentred) {
    const std::string word(40, 'x');
    const std::string text = word + " " + word + " " + word + " " + word + " " + word;
    go(text.c_str(), "OK", "Cancel", "Try once more");
    hands.with_window("Info", [](BWindow &w) {
        auto &alert = dynamic_cast<BAlert &>(w);
        ASSERT_EQ(alert.CountButtons(), 3);
        const BRect b0 = alert.ButtonFrame(0);
        const BRect b1 = alert.ButtonFrame(1);
        const BRect b2 = alert.ButtonFrame(2);
        EXPECT_EQ(b0.Width(), b1.Width());
        EXPECT_EQ(b1.Width(), b2.Width());
        // The three widths were just found equal, so one comparison with the longest label covers
        // all the buttons.
        EXPECT_GE(b2.Width(), alert.ChildAt(0)->StringWidth("Try once more"));
        EXPECT_LT(b0.right, b1.left);
        EXPECT_LT(b1.right, b2.left);
        EXPECT_EQ(b0.top, b2.top);
        EXPECT_EQ(b2.right, w.Bounds().right - platform::look::alert_margin);
        EXPECT_EQ(b2.bottom, w.Bounds().bottom - platform::look::alert_margin);
    });
    // Five long words do not fit one line: the text is wrapped to a sensible width.
    const BRect frame = hands.frame("Info");
    EXPECT_LT(frame.Width(), 2 * platform::look::alert_text_width);
    EXPECT_GT(frame.Height(), 100.0f);
    const BRect s = screen();
    // The sum of two opposite edges is twice the centre, so a difference of 2 allows one pixel off
    // centre. An alert from 300 to 498 on a screen from 0 to 799 gives 798 against 799, which
    // passes.
    EXPECT_LE(std::abs((frame.left + frame.right) - (s.left + s.right)), 2.0f);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (s.top + s.bottom)), 2.0f);
    ASSERT_TRUE(press_alert_button(hands, "Info", 1));
    EXPECT_EQ(finish(), 1);
}

// Texts no line can hold as they are: a name far longer than the screen, a folder's path of
// long names, and a text taller than the screen. The alert keeps to the screen, its lines to
// the usual width, and its buttons inside it.
TEST_F(alert_test, ALongWordIsWrappedAndTheAlertNeverOutgrowsTheScreen) {
    const std::string long_name(3000, 'n');
    std::string path;
    for (int i = 0; i < 16; ++i) path += "/" + std::string(255, static_cast<char>('a' + i));
    std::string tall;
    for (int i = 0; i < 2000; ++i) tall += "line " + std::to_string(i) + "\n";
    const std::string cases[] = {
        "The image cannot be saved: cannot write '" + long_name + "': File name too long",
        "\"" + path + "\" already exists. Replace it?",
        tall,
        std::string(200000, 'w'),
    };
    const BRect s = screen();
    const float widest =
        platform::look::alert_margin * 3 + 32.0f + platform::look::alert_text_width;
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        go(text.c_str(), "OK");
        const BRect frame = hands.frame("Info");
        EXPECT_LE(frame.Width() + 1.0f, widest);
        EXPECT_GE(frame.left, s.left);
        EXPECT_GE(frame.top, s.top);
        EXPECT_LE(frame.right, s.right);
        EXPECT_LE(frame.bottom, s.bottom);
        hands.with_window("Info", [](BWindow &w) {
            const BRect button = dynamic_cast<BAlert &>(w).ButtonFrame(0);
            EXPECT_TRUE(w.Bounds().Contains(button.LeftTop()));
            EXPECT_TRUE(w.Bounds().Contains(button.RightBottom()));
        });
        // The text reaches the right part of the alert: it is wrapped, not cut at one line.
        const picture p = hands.screenshot("Info");
        EXPECT_GT(count_dark(p, BRect(0, p.height / 2.0f - 20.0f, p.width - 1.0f, p.height / 2.0f)),
                  0);
        ASSERT_TRUE(press_alert_button(hands, "Info", 0));
        EXPECT_EQ(finish(), 0);
        result = not_yet;
    }
}

// A display that cannot make the alert's window (one too large for it, say): Go() returns at
// once, as if the alert were closed, rather than waiting for a press nobody can make.
TEST_F(alert_test, GoReturnsAtOnceWhenTheDisplayCannotMakeTheAlert) {
    hands.display().refuse_windows("Refused");
    std::thread refused(
        [this] { result = (new BAlert("Refused", "Nobody sees this.", "OK"))->Go(); });
    refused.join();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(hands.has_window("Refused"));
    // The caller's window goes on as before.
    hands.with_window(caller_title, [](BWindow &w) { w.PostMessage(show_alert); });
    ASSERT_TRUE(hands.wait_for_window("Info"));
    ASSERT_TRUE(press_alert_button(hands, "Info", 0));
}

}  // namespace
