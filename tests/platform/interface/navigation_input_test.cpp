// The input a person moves about an image with: the wheel's amounts where the pointer is, keys
// held, repeated and let go (Space during a drag among them), and the pointer's shape over a
// view.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "one_window.h"
#include "platform/app/application.h"
#include "platform/app/message.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/interface/shortcut_key.h"

namespace interface_test {
namespace {

struct input_note {
    std::string what;  // "wheel", "down", "up", "poll"
    std::string view;
    BPoint where;
    float wheel_y = 0.0f;
    float wheel_x = 0.0f;
    std::int32_t key = 0;
    std::int32_t repeat = 0;
    std::uint32_t modifiers = 0;
    bool space = false;  // key_held(B_SPACE) at a poll
};

std::mutex notes_mutex;
std::vector<input_note> notes;

void note(const input_note &n) {
    const std::lock_guard lock(notes_mutex);
    notes.push_back(n);
}

std::vector<input_note> copy_notes(const std::string &what) {
    const std::lock_guard lock(notes_mutex);
    std::vector<input_note> out;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(out),
                 [&](const input_note &n) { return n.what == what; });
    return out;
}

// Notes what reaches it. A press on a view that polls loops on the mouse until every button is
// up, as a drag does, noting at each poll whether Space is held; on the others it shows a closed
// hand until the release.
class noting_view : public BView {
  public:
    noting_view(BRect frame, const char *name, bool polls = false)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), polls_(polls) {}

    void MessageReceived(BMessage *message) override {
        if (message->what != B_MOUSE_WHEEL_CHANGED) return BView::MessageReceived(message);
        note({"wheel", Name(), message->where, message->wheel_delta_y, message->wheel_delta_x, 0, 0,
              message->modifiers});
    }
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override {
        note({"down", Name(), {}, 0, 0, key, Window()->CurrentMessage()->repeat, modifiers});
    }
    void KeyUp(std::int32_t key, std::uint32_t modifiers) override {
        note({"up", Name(), {}, 0, 0, key, 0, modifiers});
    }
    void MouseDown(BPoint) override {
        if (!polls_) {
            released_shape_ = ViewCursor();
            SetViewCursor(B_CURSOR_ID_GRABBING);
            return;
        }
        BPoint p;
        std::uint32_t buttons = 0;
        do {
            snooze(2000);
            GetMouse(&p, &buttons, true);
            input_note n{"poll", Name(), p};
            n.space = key_held(B_SPACE);
            note(n);
        } while (buttons != 0);
    }
    void MouseUp(BPoint) override {
        if (!polls_) SetViewCursor(released_shape_);
    }

  private:
    bool polls_;
    BCursorID released_shape_ = B_CURSOR_ID_SYSTEM_DEFAULT;
};

class navigation_input : public one_window {
  protected:
    void SetUp() override {
        {
            const std::lock_guard lock(notes_mutex);
            notes.clear();
        }
        // Two views side by side in a 300 x 200 window; the right one holds a small one.
        start(BRect(100, 50, 399, 249), [](BWindow &w) {
            w.AddChild(new noting_view(BRect(0, 0, 149, 199), "left", true));
            auto *right = new noting_view(BRect(150, 0, 299, 199), "right");
            right->AddChild(new noting_view(BRect(50, 50, 99, 99), "inner"));
            w.AddChild(right);
        });
    }

    // Waits until a poll of the drag under way saw the pointer at x (in the view's
    // coordinates).
    bool polled_at(float x) {
        return driver.wait_until([&] {
            const auto polls = copy_notes("poll");
            return !polls.empty() && polls.back().where.x == x;
        });
    }
};

TEST_F(navigation_input, TheWheelReachesTheViewUnderThePointerWithItsAmountAndPlace) {
    struct turn {
        BPoint at;  // window coordinates
        float notches;
        float notches_x;
        const char *view;
        BPoint where;  // the view's coordinates
    };
    const turn turns[] = {
        {{10, 20}, 1.0f, 0.0f, "left", {10, 20}},
        {{160, 30}, -1.0f, 0.0f, "right", {10, 30}},
        {{160, 30}, 3.0f, 0.0f, "right", {10, 30}},
        {{210, 60}, 0.25f, 0.0f, "inner", {10, 10}},
        {{215.5f, 70.25f}, -0.125f, 0.5f, "inner", {15.5f, 20.25f}},
        {{149, 199}, 0.0f, -2.0f, "left", {149, 199}},
    };
    for (const turn &t : turns) driver.wheel(window_title, t.at, t.notches, t.notches_x);
    ASSERT_TRUE(driver.wait_idle(window_title));
    const auto got = copy_notes("wheel");
    ASSERT_EQ(got.size(), std::size(turns));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i));
        EXPECT_EQ(got[i].view, turns[i].view);
        EXPECT_EQ(got[i].where, turns[i].where);
        EXPECT_EQ(got[i].wheel_y, turns[i].notches);
        EXPECT_EQ(got[i].wheel_x, turns[i].notches_x);
    }
}

TEST_F(navigation_input, AHeldKeyRepeatsAsSuchAndItsReleaseReachesTheFocus) {
    on_view("right", [](BView &v) { v.MakeFocus(); });
    driver.hold_key(window_title, B_RIGHT_ARROW, 3, B_SHIFT_KEY);
    ASSERT_TRUE(driver.wait_idle(window_title));
    EXPECT_TRUE(key_held(B_RIGHT_ARROW));
    EXPECT_FALSE(key_held(B_LEFT_ARROW));
    driver.release_key(window_title, B_RIGHT_ARROW);
    EXPECT_FALSE(key_held(B_RIGHT_ARROW));
    driver.key(window_title, '+');
    ASSERT_TRUE(driver.wait_idle(window_title));

    const auto downs = copy_notes("down");
    ASSERT_EQ(downs.size(), 5u);
    for (std::int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("press " + std::to_string(i));
        EXPECT_EQ(downs[i].view, "right");
        EXPECT_EQ(downs[i].key, B_RIGHT_ARROW);
        EXPECT_EQ(downs[i].repeat, i);
        EXPECT_EQ(downs[i].modifiers, B_SHIFT_KEY);
    }
    EXPECT_EQ(downs[4].key, '+');
    EXPECT_EQ(downs[4].repeat, 0);
    const auto ups = copy_notes("up");
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[0].view, "right");
    EXPECT_EQ(ups[0].key, B_RIGHT_ARROW);
    EXPECT_EQ(ups[1].key, '+');
    EXPECT_FALSE(key_held('+'));
}

// The drag's own loop keeps the window's thread, so Space's messages wait; what the view asks
// of the keyboard is the display's latest word.
TEST_F(navigation_input, ADragSeesSpaceHeldAndLetGoWhileItRuns) {
    driver.hold_key(window_title, B_SPACE, 2);
    driver.press(window_title, BPoint(10, 10));
    driver.move(window_title, BPoint(20, 10));
    ASSERT_TRUE(polled_at(20));
    driver.release_key(window_title, B_SPACE);
    driver.move(window_title, BPoint(40, 10));
    ASSERT_TRUE(polled_at(40));
    driver.release(window_title, BPoint(40, 10));
    ASSERT_TRUE(driver.wait_idle(window_title));

    const auto polls = copy_notes("poll");
    const auto first_at_20 = std::find_if(polls.begin(), polls.end(),
                                          [](const input_note &n) { return n.where.x == 20; });
    ASSERT_NE(first_at_20, polls.end());
    EXPECT_TRUE(first_at_20->space);
    for (const input_note &n : polls) {
        if (n.where.x == 40) {
            EXPECT_FALSE(n.space);
        }
    }
}

// A key let go while another program has the keyboard is never reported here.
TEST_F(navigation_input, KeysHeldAreLetGoWhenTheFocusLeaves) {
    driver.hold_key(window_title, B_SPACE);
    ASSERT_TRUE(driver.wait_idle(window_title));
    ASSERT_TRUE(key_held(B_SPACE));
    const std::uint64_t lost = driver.display().focus_another_program();
    ASSERT_TRUE(driver.display().wait_delivered(lost, std::chrono::seconds(20)));
    EXPECT_FALSE(key_held(B_SPACE));
}

TEST_F(navigation_input, ThePointerTakesTheShapeOfTheViewUnderItAndOfADrag) {
    // The pointer starts at the window's corner, over the left view, which keeps the arrow.
    on_view("right", [](BView &v) { v.SetViewCursor(B_CURSOR_ID_GRAB); });
    on_view("inner", [](BView &v) { v.SetViewCursor(B_CURSOR_ID_CROSS_HAIR); });
    EXPECT_EQ(driver.cursor(window_title), B_CURSOR_ID_SYSTEM_DEFAULT);
    struct step {
        const char *does;
        BPoint at;
        BCursorID shape;
    };
    const step steps[] = {
        {"move", {160, 10}, B_CURSOR_ID_GRAB},
        {"move", {210, 60}, B_CURSOR_ID_CROSS_HAIR},
        {"move", {20, 20}, B_CURSOR_ID_SYSTEM_DEFAULT},
        // The pressed view's shape stays with the drag, also over the other views.
        {"press", {160, 10}, B_CURSOR_ID_GRABBING},
        {"move", {20, 20}, B_CURSOR_ID_GRABBING},
        {"move", {210, 60}, B_CURSOR_ID_GRABBING},
        {"release", {20, 20}, B_CURSOR_ID_SYSTEM_DEFAULT},
    };
    for (const step &s : steps) {
        const std::string does = s.does;
        SCOPED_TRACE(does + " to " + std::to_string(s.at.x));
        if (does == "move") driver.move(window_title, s.at);
        if (does == "press") driver.press(window_title, s.at);
        if (does == "release") driver.release(window_title, s.at);
        ASSERT_TRUE(driver.wait_idle(window_title));
        EXPECT_EQ(driver.cursor(window_title), s.shape);
    }
    // A view's own change shows once the pointer is over it, and at once when it is there
    // already (as when Space goes down over an image).
    on_view("right", [](BView &v) { v.SetViewCursor(B_CURSOR_ID_CROSS_HAIR); });
    EXPECT_EQ(driver.cursor(window_title), B_CURSOR_ID_SYSTEM_DEFAULT);
    driver.move(window_title, BPoint(160, 10));
    ASSERT_TRUE(driver.wait_idle(window_title));
    EXPECT_EQ(driver.cursor(window_title), B_CURSOR_ID_CROSS_HAIR);
    on_view("right", [](BView &v) { v.SetViewCursor(B_CURSOR_ID_GRAB); });
    EXPECT_EQ(driver.cursor(window_title), B_CURSOR_ID_GRAB);
}

// Plus and minus are Shift and a key on some layouts and keys of their own on others (the
// keypad's too): their shortcuts hold either way. Letters, keys without a character (arrows,
// function keys) and Space keep Shift apart.
TEST(shortcut_keys, ShiftCountsForLettersAndKeysWithoutTextButNotForSymbols) {
    struct pressed {
        std::int32_t key;
        std::uint32_t modifiers;
        std::int32_t shortcut;
        std::uint32_t shortcut_modifiers;
        bool matches;
    };
    const pressed cases[] = {
        {'+', B_SHIFT_KEY, '+', 0, true},
        {'+', 0, '+', 0, true},
        {'-', 0, '-', B_SHIFT_KEY, true},
        {'+', B_SHIFT_KEY | B_CONTROL_KEY, '+', 0, false},
        {'+', B_CONTROL_KEY, '+', B_CONTROL_KEY | B_SHIFT_KEY, true},
        {'=', B_SHIFT_KEY, '+', 0, false},
        {'1', B_SHIFT_KEY, '1', 0, true},
        {'F', B_SHIFT_KEY | B_CONTROL_KEY, 'f', B_CONTROL_KEY, false},
        {'f', B_CONTROL_KEY, 'f', B_CONTROL_KEY, true},
        {B_UP_ARROW, B_SHIFT_KEY, B_UP_ARROW, 0, false},
        {B_UP_ARROW, B_SHIFT_KEY, B_UP_ARROW, B_SHIFT_KEY, true},
        {B_SPACE, B_SHIFT_KEY, B_SPACE, 0, false},
        {B_DELETE, B_SHIFT_KEY, B_DELETE, 0, false},
        {B_F11_KEY, 0, B_F11_KEY, 0, true},
        {B_F11_KEY, B_SHIFT_KEY, B_F11_KEY, 0, false},
    };
    for (const pressed &c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " with " + std::to_string(c.modifiers));
        EXPECT_EQ(platform::is_shortcut(c.key, c.modifiers, c.shortcut, c.shortcut_modifiers),
                  c.matches);
    }
}

// The press of a key can end the program before the key's release is read, which then goes
// nowhere, as a person's does: the driver's key returns, and the program's result is there.
// Here the window quits itself on the press and asks the application to quit, which takes a
// while to agree: by then the window is gone, and the application ends without reading input
// again.
class quits_on_q : public BWindow {
  public:
    quits_on_q() : BWindow(BRect(10, 10, 109, 109), "quitting", B_TITLED_WINDOW, 0) {}
    void DispatchMessage(BMessage *message) override {
        if (message->what != B_KEY_DOWN || message->key != 'q')
            return BWindow::DispatchMessage(message);
        be_app->PostMessage(B_QUIT_REQUESTED);
        Quit();
    }
};

class slow_to_quit : public BApplication {
  public:
    slow_to_quit() : BApplication("application/x-vnd.key-release-test") {}
    bool QuitRequested() override {
        snooze(100000);
        return true;
    }
};

TEST(key_release, AKeyThatEndsTheProgramIsLetGoAfterIt) {
    platform::testing::driver driver;
    driver.start([] {
        slow_to_quit app;
        (new quits_on_q)->Show();
        app.Run();
        return 7;
    });
    ASSERT_TRUE(driver.wait_for_window("quitting"));
    driver.key("quitting", 'q');
    EXPECT_EQ(driver.wait_exit(), 7);
}

}  // namespace
}  // namespace interface_test
