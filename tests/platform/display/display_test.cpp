// Windows on the headless display: what the display is told of them, which one is in front,
// when their pixels are presented, and where keys and modifiers go.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/app/application.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::driver;

// Counts its Draw calls, shows a press at once with Flush and holds it until the release, as
// the rubber band does, and keeps the keys it gets.
class probe : public BView {
  public:
    // The white set here is what a test finds wherever the probe has not been painted on: a pixel
    // read as 0xffffff means the view colour is showing.
    explicit probe(BRect frame) : BView(frame, "probe", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {
        SetViewColor(rgb_color{255, 255, 255, 255});
    }
    // Painting nothing here is deliberate for the tests: an update leaves the bare view colour, so
    // it also wipes the mark that MouseDown made.
    void Draw(BRect) override { ++draws; }
    void MouseDown(BPoint where) override {
        // Both flags are taken before the loop below blocks, so they hold the state at the moment
        // the press arrives. The test body reads them without the mutex, which is why they are
        // atomic.
        shift_at_press = (modifiers() & B_SHIFT_KEY) != 0;
        front_at_press = Window()->IsFront();
        // Both edges belong to the rectangle, so a press at (20, 20) blackens 20 to 24 on each
        // axis, and the pixel (22, 22) that a test reads lies within the mark.
        FillRect(BRect(where.x, where.y, where.x + 4, where.y + 4));
        // The handler does not return until the button is up. Without this call the mark could
        // stay unseen for as long as the button is held.
        Flush();
        BPoint p;
        std::uint32_t buttons = 0;
        // The test comes at the end because buttons starts at 0: a loop that tested it first would
        // leave before asking GetMouse even once. The 5 ms sleep keeps the wait from spinning.
        do {
            snooze(5000);
            GetMouse(&p, &buttons, true);
        } while (buttons != 0);
    }
    void KeyDown(std::int32_t key, std::uint32_t mods) override {
        // One lock covers both pushes, so a reader that holds the mutex finds lists of equal
        // length in which entry i of both belongs to the same key.
        const std::lock_guard lock(mutex);
        keys.push_back(key);
        key_modifiers.push_back(mods);
    }

    std::atomic<int> draws{0};
    std::atomic<bool> shift_at_press{false};
    std::atomic<bool> front_at_press{false};
    std::mutex mutex;
    std::vector<std::int32_t> keys;
    std::vector<std::uint32_t> key_modifiers;
};

struct two_windows {
    probe *first = nullptr;
    probe *second = nullptr;
};

// A program with two windows, "first" at (40, 30) and "second" at (300, 30), each with a probe.
void start_two(driver &d, two_windows &w) {
    // The lambda fills in w before it shows the windows, so the probes may be used once both
    // windows have been seen on the display. The windows own the probes; w merely points at them.
    d.start([&w] {
        BApplication app("application/x-vnd.display-test");
        auto *a = new BWindow(BRect(40, 30, 239, 129), "first", B_TITLED_WINDOW, 0);
        a->AddChild(w.first = new probe(a->Bounds()));
        // Limits count like BRect edges, one less than the pixels: 50 to 400 across is told to the
        // display as 51 to 401, and 40 to 300 down as 41 to 301.
        a->SetSizeLimits(50, 400, 40, 300);
        a->Show();
        auto *b = new BWindow(BRect(300, 30, 379, 79), "second", B_BORDERED_WINDOW,
                              B_NOT_CLOSABLE | B_NOT_RESIZABLE);
        b->AddChild(w.second = new probe(b->Bounds()));
        b->Show();
        app.Run();
        return 0;
    });
    // Both windows must be there and idle before a test goes on, so that the opening draws are
    // over when it takes a count of draws or a picture.
    ASSERT_TRUE(d.wait_for_window("first"));
    ASSERT_TRUE(d.wait_for_window("second"));
    ASSERT_TRUE(d.wait_idle("first"));
    ASSERT_TRUE(d.wait_idle("second"));
}

platform::display::window_spec spec_of(driver &d, const std::string &title) {
    // The title must belong to a window that is on the display now, since the results of find and
    // snapshot are both dereferenced.
    return d.display().snapshot(*d.display().find(title))->spec;
}

TEST(Display, IsToldEachWindowsTitlePlaceSizeLimitsAndKind) {
    driver d;
    two_windows w;
    start_two(d, w);
    const auto first = spec_of(d, "first");
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 30);
    // The frame's edges are inclusive: 40 to 239 is 200 pixels and 30 to 129 is 100.
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(first.height, 100);
    EXPECT_EQ(first.min_width, 51);
    EXPECT_EQ(first.max_width, 401);
    EXPECT_EQ(first.min_height, 41);
    EXPECT_EQ(first.max_height, 301);
    EXPECT_EQ(first.kind, platform::display::window_kind::titled);
    EXPECT_TRUE(first.closable);
    EXPECT_TRUE(first.resizable);
    const auto second = spec_of(d, "second");
    EXPECT_EQ(second.kind, platform::display::window_kind::popup);
    EXPECT_FALSE(second.closable);
    EXPECT_FALSE(second.resizable);
    EXPECT_EQ(d.frame("second"), BRect(300, 30, 379, 79));

    d.with_window("first", [](BWindow &win) {
        win.SetTitle("renamed");
        win.MoveTo(BPoint(60, 70));
    });
    ASSERT_TRUE(d.wait_for_window("renamed"));
    EXPECT_FALSE(d.has_window("first"));
    // A move keeps the size, so the far corner is 60 + 199 by 70 + 99.
    EXPECT_EQ(d.frame("renamed"), BRect(60, 70, 259, 169));

    // The person moves it: the window learns its new place, and so do its conversions.
    platform::display::input_event moved;
    moved.kind = platform::display::input_event::type::moved;
    moved.window = *d.display().find("renamed");
    moved.x = 500;
    moved.y = 400;
    // Delivery is not the end of handling, so the test waits for the event to arrive and then for
    // the window to become idle before it asks for the new frame.
    ASSERT_TRUE(d.display().wait_delivered(d.display().inject(moved), 20s));
    ASSERT_TRUE(d.wait_idle("renamed"));
    EXPECT_EQ(d.frame("renamed"), BRect(500, 400, 699, 499));
    d.with_window("renamed", [](BWindow &win) {
        EXPECT_EQ(win.Frame(), BRect(500, 400, 699, 499));
        // The probe was given the window's bounds and so starts at its origin; (3, 4) in the view
        // is then 500 + 3 and 400 + 4 on the screen.
        EXPECT_EQ(win.FindView("probe")->ConvertToScreen(BPoint(3, 4)), BPoint(503, 404));
    });
    EXPECT_EQ(d.window_titles(), (std::vector<std::string>{"renamed", "second"}));
}

TEST(Display, TheWindowLastFocusedOrActivatedIsInFront) {
    driver d;
    two_windows w;
    start_two(d, w);
    auto front = [&](const char *title) {
        bool is = false;
        d.with_window(title, [&](BWindow &win) { is = win.IsFront(); });
        return is;
    };
    // A pop-up takes no focus when it opens, so the titled window is in front.
    EXPECT_TRUE(front("first"));
    EXPECT_FALSE(front("second"));

    d.with_window("second", [](BWindow &win) { win.Activate(true); });
    EXPECT_TRUE(front("second"));
    EXPECT_FALSE(front("first"));
    ASSERT_TRUE(d.wait_idle("second"));
    // The display's own record of the focus has to agree with what IsFront says.
    EXPECT_EQ(d.display().focused(), d.display().find("second"));

    // A press in a window that is not in front brings it there before the press arrives.
    d.click("first", BPoint(10, 10));
    ASSERT_TRUE(d.wait_idle("first"));
    // This flag was set at the start of MouseDown, so it proves the order, window to the front
    // first and press second, which asking IsFront now could not.
    EXPECT_TRUE(w.first->front_at_press);
    EXPECT_FALSE(front("second"));

    // When the window in front goes, the one focused before it is in front again.
    d.with_window("second", [](BWindow &win) { win.Activate(true); });
    ASSERT_TRUE(d.wait_idle("second"));
    d.with_window("second", [](BWindow &win) { win.Hide(); });
    ASSERT_TRUE(d.wait_window_gone("second"));
    // Polled, because the other window may come to the front a little after the hidden one has
    // left the display.
    EXPECT_TRUE(d.wait_until([&] { return front("first"); }));
}

TEST(Display, FlushShowsDrawingBeforeTheMessageEndsAndInvalidateDrawsOnceAtItsEnd) {
    driver d;
    two_windows w;
    start_two(d, w);
    const int draws_before = w.first->draws;
    d.press("first", BPoint(20, 20));
    ASSERT_TRUE(d.wait_until([&] { return d.screenshot("first").at(22, 22) == 0x000000u; }))
        << "the press's mark is on the display while the button is still held";
    // The release ends the loop in MouseDown; until then the window is still busy with the press
    // and cannot become idle.
    d.release("first", BPoint(20, 20));
    ASSERT_TRUE(d.wait_idle("first"));
    EXPECT_EQ(w.first->draws, draws_before) << "pressing invalidates nothing";

    int draws_inside = -1;
    d.with_window("first", [&](BWindow &win) {
        // Two calls within one message are merged into one update. With n draws before, the count
        // is still n inside the message and n + 1 after it.
        win.FindView("probe")->Invalidate();
        win.FindView("probe")->Invalidate();
        draws_inside = w.first->draws;
    });
    ASSERT_TRUE(d.wait_idle("first"));
    EXPECT_EQ(draws_inside, draws_before) << "Invalidate draws nothing at once";
    EXPECT_EQ(w.first->draws, draws_before + 1);
    EXPECT_EQ(d.screenshot("first").at(22, 22), 0xffffffu) << "Draw starts from the view colour";

    d.with_window("first", [&](BWindow &win) {
        win.FindView("probe")->Invalidate();
        win.UpdateIfNeeded();
        draws_inside = w.first->draws;
    });
    EXPECT_EQ(draws_inside, draws_before + 2) << "UpdateIfNeeded draws at once";
}

TEST(Display, KeysGoToTheFocusViewAndShiftReachesModifiers) {
    driver d;
    two_windows w;
    start_two(d, w);
    d.key("first", 'a');
    ASSERT_TRUE(d.wait_idle("first"));
    {
        // The block gives the mutex back before the next key is sent, as KeyDown needs it to store
        // that key.
        const std::lock_guard lock(w.first->mutex);
        EXPECT_TRUE(w.first->keys.empty()) << "no view has the focus yet";
    }
    d.with_window("first", [](BWindow &win) {
        win.FindView("probe")->MakeFocus(true);
        EXPECT_EQ(win.CurrentFocus(), win.FindView("probe"));
    });
    d.key("first", B_ESCAPE, B_SHIFT_KEY);
    ASSERT_TRUE(d.wait_idle("first"));
    {
        const std::lock_guard lock(w.first->mutex);
        // Escape stands alone in the list, so the 'a' sent before there was a focus was dropped
        // and not held back for the view.
        EXPECT_EQ(w.first->keys, std::vector<std::int32_t>{B_ESCAPE});
        EXPECT_EQ(w.first->key_modifiers, std::vector<std::uint32_t>{B_SHIFT_KEY});
    }

    d.click("first", BPoint(30, 30), B_SHIFT_KEY);
    ASSERT_TRUE(d.wait_idle("first"));
    EXPECT_TRUE(w.first->shift_at_press);
    // The second click goes without shift and must turn the flag from true back to false, so a
    // modifier does not stick from one press to the next.
    d.click("first", BPoint(30, 30));
    ASSERT_TRUE(d.wait_idle("first"));
    EXPECT_FALSE(w.first->shift_at_press);
}

TEST(Display, AHiddenWindowLeavesTheDisplayAndComesBackWhenShown) {
    driver d;
    two_windows w;
    start_two(d, w);
    d.with_window("second", [](BWindow &win) {
        win.Hide();
        EXPECT_TRUE(win.IsHidden());
    });
    ASSERT_TRUE(d.wait_window_gone("second"));
    BWindow *second = nullptr;
    // Hiding does not delete the window: the application still lists it, at index 1 after "first".
    d.with_window("first", [&](BWindow &) { second = be_app->WindowAt(1); });
    ASSERT_NE(second, nullptr);
    // The calls come from outside the window's own thread, so the window is locked around Show.
    second->Lock();
    second->Show();
    second->Unlock();
    ASSERT_TRUE(d.wait_for_window("second"));
    ASSERT_TRUE(d.wait_idle("second"));
    EXPECT_EQ(d.screenshot("second").width, 80);
    EXPECT_EQ(d.screenshot("second").at(5, 5), 0xffffffu);
}

}  // namespace
