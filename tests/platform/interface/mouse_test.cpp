// The mouse in a window: a press goes to the deepest view under it, a drag stays with the view
// that got the press, and GetMouse follows the pointer outside the view until the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "one_window.h"

namespace interface_test {
namespace {

struct mouse_note {
    std::string what;  // "down", "poll", "up", "moved"
    std::string view;
    BPoint where;
    std::uint32_t buttons;
};

std::mutex notes_mutex;
std::vector<mouse_note> notes;

void note(const mouse_note &n) {
    const std::lock_guard lock(notes_mutex);
    notes.push_back(n);
}

std::vector<mouse_note> copy_notes() {
    const std::lock_guard lock(notes_mutex);
    return notes;
}

class pad : public BView {
  public:
    pad(BRect frame, const char *name, bool tracks)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), tracks_(tracks) {}
    void MouseDown(BPoint where) override {
        note({"down", Name(), where, 0});
        if (!tracks_) return;
        // As the program's rubber band does: poll until every button is up.
        BPoint p;
        std::uint32_t buttons = 0;
        do {
            snooze(5000);
            GetMouse(&p, &buttons, true);
            note({"poll", Name(), p, buttons});
        } while (buttons != 0);
    }
    void MouseUp(BPoint where) override { note({"up", Name(), where, 0}); }
    void MouseMoved(BPoint where, std::uint32_t buttons) override {
        note({"moved", Name(), where, buttons});
    }

  private:
    bool tracks_;
};

class mouse : public one_window {
  protected:
    void SetUp() override {
        {
            const std::lock_guard lock(notes_mutex);
            notes.clear();
        }
        start(BRect(100, 100, 299, 249), [](BWindow &w) {
            auto *outer = new pad(BRect(20, 20, 119, 99), "pad", true);
            outer->AddChild(new pad(BRect(10, 10, 29, 29), "knob", false));
            w.AddChild(outer);
        });
    }
    // Waits until the latest poll saw the point (in the pad's coordinates).
    bool polled(BPoint where, std::uint32_t buttons) {
        return driver.wait_until([&] {
            const auto n = copy_notes();
            const auto poll = std::find_if(n.rbegin(), n.rend(),
                                           [](const mouse_note &m) { return m.what == "poll"; });
            return poll != n.rend() && poll->where == where && poll->buttons == buttons;
        });
    }
};

TEST_F(mouse, APressGoesToTheDeepestViewUnderItInItsCoordinates) {
    driver.click(window_title, BPoint(35, 36));
    ASSERT_TRUE(driver.wait_idle(window_title));
    const auto n = copy_notes();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].what, "down");
    EXPECT_EQ(n[0].view, "knob");
    EXPECT_EQ(n[0].where, BPoint(5, 6));
    EXPECT_EQ(n[1].what, "up");
    EXPECT_EQ(n[1].view, "knob");
}

TEST_F(mouse, GetMouseFollowsADragOutsideTheViewUntilTheRelease) {
    driver.press(window_title, BPoint(60, 70));
    ASSERT_TRUE(polled(BPoint(40, 50), B_PRIMARY_MOUSE_BUTTON));
    driver.move(window_title, BPoint(-30, 200));
    ASSERT_TRUE(polled(BPoint(-50, 180), B_PRIMARY_MOUSE_BUTTON));
    driver.move(window_title, BPoint(500, -40));
    ASSERT_TRUE(polled(BPoint(480, -60), B_PRIMARY_MOUSE_BUTTON));
    driver.release(window_title, BPoint(510, -45));
    ASSERT_TRUE(polled(BPoint(490, -65), 0));
    ASSERT_TRUE(driver.wait_idle(window_title));

    // The queued moves and the release follow, to the view that got the press.
    const auto n = copy_notes();
    EXPECT_EQ(n.front().what, "down");
    EXPECT_EQ(n.front().where, BPoint(40, 50));
    const mouse_note &last = n.back();
    EXPECT_EQ(last.what, "up");
    EXPECT_EQ(last.view, "pad");
    EXPECT_EQ(last.where, BPoint(490, -65));
    for (const mouse_note &m : n) {
        if (m.what == "moved") {
            EXPECT_EQ(m.view, "pad");
        }
    }
}

TEST_F(mouse, WithNoButtonHeldMovesGoToTheViewUnderThePointer) {
    driver.move(window_title, BPoint(35, 36));
    ASSERT_TRUE(driver.wait_idle(window_title));  // a later move would take the queued one's place
    driver.move(window_title, BPoint(100, 90));
    ASSERT_TRUE(driver.wait_idle(window_title));
    const auto n = copy_notes();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].view, "knob");
    EXPECT_EQ(n[0].where, BPoint(5, 6));
    EXPECT_EQ(n[1].view, "pad");
    EXPECT_EQ(n[1].where, BPoint(80, 70));
    EXPECT_EQ(n[1].buttons, 0u);
}

}  // namespace
}  // namespace interface_test
