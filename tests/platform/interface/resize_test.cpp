// Resizing a window from code and by the person: the bounds, the views by their resizing modes,
// FrameResized with the new Width() and Height(), the size limits and the display's size, and
// full screen.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "one_window.h"
#include "platform/display/headless/headless_screen.h"

namespace interface_test {
namespace {

// Resizes a 200 x 100 window through BWindow's calls and through the driver, then checks what its
// views were told. The views append notes to one list under a mutex, and the test's thread takes
// the list and compares it in order. Sizes of bounds and views are right minus left and bottom
// minus top, so 199 means 200 pixels, while the display and the pictures count pixels.
struct resize_note {
    std::string view;
    float width;
    float height;
    thread_id thread;
};

std::mutex notes_mutex;
std::vector<resize_note> notes;

class noting_view : public BView {
  public:
    noting_view(BRect frame, const char *name, std::uint32_t mode, std::uint32_t flags)
        : BView(frame, name, mode, flags) {}
    // Records the calling thread too, so that a test can tell a call on the window's thread from
    // one on another.
    void FrameResized(float width, float height) override {
        const std::lock_guard lock(notes_mutex);
        notes.push_back({Name(), width, height, find_thread(nullptr)});
    }
};

class resizing : public one_window {
  protected:
    void SetUp() override {
        {
            // The inner scope lets go of the mutex before start() waits for the window to show; a
            // FrameResized on the window's thread meanwhile needs the same mutex.
            const std::lock_guard lock(notes_mutex);
            notes.clear();
        }
        // corner asks for frame events but only moves, and quiet is stretched but asks for none.
        // Neither may leave a note, so the tests expect notes from bar, all and inner alone.
        start(BRect(0, 0, 199, 99), [](BWindow &w) {
            w.AddChild(new noting_view(BRect(0, 0, 199, 19), "bar",
                                       B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                                       B_FRAME_EVENTS | B_WILL_DRAW));
            auto *all = new noting_view(BRect(0, 20, 199, 99), "all", B_FOLLOW_ALL_SIDES,
                                        B_FRAME_EVENTS | B_WILL_DRAW);
            all->AddChild(new noting_view(BRect(10, 10, 189, 69), "inner", B_FOLLOW_ALL_SIDES,
                                          B_FRAME_EVENTS));
            w.AddChild(all);
            w.AddChild(new noting_view(BRect(180, 80, 199, 99), "corner",
                                       B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_FRAME_EVENTS));
            w.AddChild(new noting_view(BRect(0, 20, 50, 99), "quiet",
                                       B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0));
        });
    }
    // Swapping empties the shared list, so a note is handed out once and the next call sees only
    // later resizes.
    std::vector<resize_note> taken() {
        const std::lock_guard lock(notes_mutex);
        std::vector<resize_note> out;
        out.swap(notes);
        return out;
    }
    BRect frame_of(const char *name) {
        BRect frame;
        on_view(name, [&](BView &v) { frame = v.Frame(); });
        return frame;
    }
    thread_id window_thread() {
        thread_id t = -1;
        on_window([&](BWindow &w) { t = w.Thread(); });
        return t;
    }
    // Compares in order, a parent before its child, and uses the notes up. The thread in expected
    // isn't read, so callers pass 0: each note must carry the window's own thread id.
    void expect_notes(const std::vector<resize_note> &expected) {
        const thread_id thread = window_thread();
        const std::vector<resize_note> got = taken();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].view, expected[i].view);
            EXPECT_EQ(got[i].width, expected[i].width) << got[i].view;
            EXPECT_EQ(got[i].height, expected[i].height) << got[i].view;
            EXPECT_EQ(got[i].thread, thread) << got[i].view;
        }
    }
};

TEST_F(resizing, ResizeToResizesTheViewsByTheirModesAndTheDisplaysWindow) {
    on_window([](BWindow &w) {
        w.ResizeTo(299, 149);
        EXPECT_EQ(w.Bounds(), BRect(0, 0, 299, 149));
    });
    // The window grows by 100 and 50: bar gets 199 + 100 = 299 and keeps its height of 19, all
    // gets 79 + 50 = 129, and inner gets 179 + 100 = 279 by 59 + 50 = 109.
    expect_notes({{"bar", 299, 19, 0}, {"all", 299, 129, 0}, {"inner", 279, 109, 0}});
    EXPECT_EQ(frame_of("corner"), BRect(280, 130, 299, 149));
    EXPECT_EQ(frame_of("quiet"), BRect(0, 20, 50, 149));
    const auto shown = driver.display().snapshot(*driver.display().find(window_title));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->spec.width, 300);
    EXPECT_EQ(shown->spec.height, 150);
    EXPECT_EQ(shown->width, 300) << "the framebuffer presented has the new size";
    EXPECT_EQ(shown->height, 150);
}

TEST_F(resizing, APersonsResizeReachesTheViewsOnTheWindowsThread) {
    driver.resize(window_title, 250, 120);
    ASSERT_TRUE(driver.wait_idle(window_title));
    expect_notes({{"bar", 249, 19, 0}, {"all", 249, 99, 0}, {"inner", 229, 79, 0}});
    EXPECT_EQ(picture().width, 250);
    EXPECT_EQ(picture().height, 120);
}

TEST_F(resizing, SizeLimitsBindTheCodeAndThePerson) {
    // Limits are given as Width() and Height() are, one less than the pixels: 100 to 250 becomes
    // 101 to 251 in the display's spec.
    on_window([](BWindow &w) { w.SetSizeLimits(100, 250, 50, 150); });
    const auto id = *driver.display().find(window_title);
    auto spec = driver.display().snapshot(id)->spec;
    EXPECT_EQ(spec.min_width, 101);
    EXPECT_EQ(spec.max_width, 251);
    EXPECT_EQ(spec.min_height, 51);
    EXPECT_EQ(spec.max_height, 151);
    taken();

    driver.resize(window_title, 400, 400);
    ASSERT_TRUE(driver.wait_idle(window_title));
    on_window([](BWindow &w) { EXPECT_EQ(w.Bounds(), BRect(0, 0, 250, 150)); });

    on_window([](BWindow &w) {
        // Each side is clamped by itself: 500 comes down to 250 and 10 goes up to 50.
        w.ResizeTo(500, 10);
        EXPECT_EQ(w.Bounds(), BRect(0, 0, 250, 50));
    });
    spec = driver.display().snapshot(id)->spec;
    EXPECT_EQ(spec.width, 251);
    EXPECT_EQ(spec.height, 51);
    // The first three notes are from the driver's resize, the last two from ResizeTo(). By then
    // the width is already 250 and bar's height is fixed, so bar keeps its size and leaves no
    // note.
    expect_notes({{"bar", 250, 19, 0},
                  {"all", 250, 130, 0},
                  {"inner", 230, 110, 0},
                  {"all", 250, 30, 0},
                  {"inner", 230, 10, 0}});
}

// The display's screen is 1920 x 1080. Full screen takes no notice of the window's limits, which
// bind again once it is back.
TEST_F(resizing, FullScreenCoversTheScreenAndBackRestoresTheFrameAndLimits) {
    // The upper limits equal the present size, 199 x 99, so full screen has to exceed them and the
    // driver's resize at the end must change nothing.
    on_window([](BWindow &w) {
        w.SetSizeLimits(100, 199, 50, 99);
        w.MoveTo(BPoint(300, 200));
    });
    taken();
    on_window([](BWindow &w) {
        w.SetFullScreen(true);
        EXPECT_TRUE(w.IsFullScreen());
    });
    // The new size comes from the display, as a resize.
    const auto bounds = [&] {
        BRect b;
        on_window([&](BWindow &w) { b = w.Bounds(); });
        return b;
    };
    // IsFullScreen() answers at once but the bounds follow later, so this polls; the checks below
    // need the new size to have arrived.
    ASSERT_TRUE(driver.wait_until([&] { return bounds() == BRect(0, 0, 1919, 1079); }));
    on_window([](BWindow &w) { EXPECT_EQ(w.Frame(), BRect(0, 0, 1919, 1079)); });
    expect_notes({{"bar", 1919, 19, 0}, {"all", 1919, 1059, 0}, {"inner", 1899, 1039, 0}});
    EXPECT_TRUE(driver.full_screen(window_title));
    EXPECT_EQ(driver.frame(window_title), BRect(0, 0, 1919, 1079));
    EXPECT_EQ(picture().width, 1920);
    EXPECT_EQ(picture().height, 1080);

    on_window([](BWindow &w) {
        w.SetFullScreen(false);
        EXPECT_FALSE(w.IsFullScreen());
    });
    ASSERT_TRUE(driver.wait_until([&] { return bounds() == BRect(0, 0, 199, 99); }));
    on_window([](BWindow &w) { EXPECT_EQ(w.Frame(), BRect(300, 200, 499, 299)); });
    expect_notes({{"bar", 199, 19, 0}, {"all", 199, 79, 0}, {"inner", 179, 59, 0}});
    EXPECT_FALSE(driver.full_screen(window_title));
    EXPECT_EQ(driver.frame(window_title), BRect(300, 200, 499, 299));
    EXPECT_EQ(picture().width, 200);
    driver.resize(window_title, 400, 400);
    ASSERT_TRUE(driver.wait_idle(window_title));
    on_window([](BWindow &w) { EXPECT_EQ(w.Bounds(), BRect(0, 0, 199, 99)); });
}

}  // namespace
}  // namespace interface_test
