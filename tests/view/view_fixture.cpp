// The fractal view running in a window on the headless backend, and the images it should show.
#include "tests/view/view_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/app/application.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "tests/model/screen_colours.h"
#include "tools/render.h"
#include "view/render_globals.h"

using namespace std::chrono_literals;

namespace {

// Stores in data the fastest of three renders at 2^18 iterations of one pixel for each of the
// view's workers, in seconds: each worker computes one block at once with the others, as in
// the view. One pixel is a whole block: the rest of it is padding, computed all the same.
std::int32_t measure_block(void *data) {
    render_options one_pixel_each;
    one_pixel_each.width = 1;
    one_pixel_each.height = cpucount;
    one_pixel_each.threads = cpucount;
    one_pixel_each.view.iterations = 1 << 18;
    double fastest = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        render_slots(one_pixel_each);
        fastest = std::min(
            fastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    static_cast<std::atomic<double> *>(data)->store(fastest);
    return 0;
}

}  // namespace

std::int32_t slow_block_iterations() {
    static const std::int32_t iterations = [] {
        // Measured at the workers' priority and with as many threads, so that a busy machine
        // slows the measurement as much as the workers.
        std::atomic<double> fastest{-1.0};
        const thread_id measuring =
            spawn_thread(measure_block, "block timing", B_LOW_PRIORITY, &fastest);
        resume_thread(measuring);
        while (fastest.load() < 0.0) snooze(1000);
        const double wanted = (1 << 18) * (0.1 / std::max(fastest.load(), 1e-6));
        return static_cast<std::int32_t>(std::clamp(wanted, 0x1p18, 0x1p30)) & ~1;
    }();
    return iterations;
}

// Waits in the order in which things come to exist: the windows, the end of the first computation,
// then the picture on screen. Each later wait uses what the earlier one found, and a failed ASSERT
// ends SetUp there, so the test body does not run.
void view_test::SetUp() {
    // The program starts with the whole image; an earlier test in this process may have shrunk it.
    size_x = image_width;
    size_y = image_height;
    hands.start([this] {
        BApplication app("application/x-vnd.Be-KSTV");
        auto *window = new BWindow(BRect(40, 40, 424, 424), view_title, B_TITLED_WINDOW, 0);
        // The lock is held until the view is attached and stored in `view`, so with_view, which
        // needs the same lock, cannot load a null pointer from a half-built window.
        window->Lock();
        auto *shown = new TShowBit(BRect(0, 0, 384, 384), B_FOLLOW_ALL_SIDES);
        window->AddChild(shown);
        window->SetPulseRate(100000);
        view.store(shown);
        window->Show();
        window->Unlock();
        app.Run();
        return 0;
    });
    ASSERT_TRUE(hands.wait_for_window(view_title));
    ASSERT_TRUE(hands.wait_for_window(panel_title));
    ASSERT_TRUE(wait_computed());
    // The display presents what the window drew on its own thread, a little later.
    ASSERT_TRUE(hands.wait_until([&] { return screen_shows_image(); }))
        << "the window does not show the finished image in its palette's colours";
}

void view_test::TearDown() {
    // The window is missing when SetUp failed before it appeared or the test closed it itself;
    // gtest runs TearDown in both cases.
    if (!hands.has_window(view_title)) return;
    hands.close(view_title);
    EXPECT_TRUE(hands.wait_window_gone(view_title));
}

void view_test::with_view(const std::function<void(TShowBit &)> &fn) {
    hands.with_window(view_title, [&](BWindow &) { fn(*view.load()); });
}

// fn gets the view but holds only the panel's lock, so state that the view's own window thread
// changes belongs in with_view.
void view_test::with_panel(const std::function<void(TShowBit &)> &fn) {
    hands.with_window(panel_title, [&](BWindow &) { fn(*view.load()); });
}

// Each poll takes the window's lock afresh, which leaves the window free to handle its pulses in
// between. False means that 120 s passed.
bool view_test::wait_computed() {
    return hands.wait_until(
        [&] {
            bool idle = false;
            with_view([&](TShowBit &v) { idle = !v.running; });
            return idle;
        },
        120s);
}

bool view_test::wait_workers_started() {
    return hands.wait_until(
        [&] {
            bool started = true;
            with_view([&](TShowBit &v) {
                // Not const, because atomic_ref needs a modifiable byte. The window's lock does
                // not hold back the workers, so the bytes are read atomically; relaxed order will
                // do, as only each byte's own value matters.
                auto *bits = static_cast<unsigned char *>(v.bitmap->Bits());
                // One row stands for each worker: with 8 workers, the first bytes of rows 0 to 7
                // must all have lost the mark. An image with fewer rows than workers limits the
                // check to its rows.
                for (int row = 0; row < cpucount && row < size_y && started; ++row)
                    started = std::atomic_ref<unsigned char>(bits[row * v.bitmap->BytesPerRow()])
                                  .load(std::memory_order_relaxed) != v.row_mark;
            });
            return started;
        },
        120s);
}

void view_test::expect_image(render_options options) {
    with_view([&](TShowBit &) { options.threads = cpucount; });
    // Rendered between the two locked sections, so that the window is not held up for a whole
    // render.
    const std::vector<unsigned char> slots = render_slots(options);
    with_view([&](TShowBit &v) {
        const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
        int wrong = 0;
        for (int row = 0; row < options.height; ++row)
            for (int column = 0; column < options.width; ++column) {
                // The slots are packed by width but the bitmap's rows by BytesPerRow: with a width
                // of 100 and 384 bytes per row, column 5 of row 2 is slot 205 and byte 773.
                const unsigned char expected = slots[row * options.width + column];
                const unsigned char actual = bits[row * v.bitmap->BytesPerRow() + column];
                // The count rises for each wrong pixel, but only the first is reported in detail.
                if (actual != expected && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at column " << column << ", row " << row
                                  << ": " << int(actual) << " instead of " << int(expected);
            }
        EXPECT_EQ(wrong, 0) << "pixels unlike kestrova-render's";
    });
}

bool view_test::screen_shows_image() {
    const platform::testing::picture shown = hands.screenshot(view_title);
    bool same = true;
    with_view([&](TShowBit &v) {
        font_height font;
        v.GetFontHeight(&font);
        // Only the part of the text below its baseline is skipped: a descent of 2.4 rounds up to
        // 3, so comparison starts at row 4.
        const int first_row = static_cast<int>(std::ceil(font.descent)) + 1;
        const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
        for (int row = first_row; row < size_y && same; ++row)
            for (int column = 0; column < size_x && same; ++column)
                same = shown.at(column, row) ==
                       test_model::shown_colour(v.palette_type,
                                                bits[row * v.bitmap->BytesPerRow() + column]);
    });
    return same;
}

void view_test::fill_unlike(const render_options &options) {
    render_options with_workers = options;
    with_view([&](TShowBit &) { with_workers.threads = cpucount; });
    const std::vector<unsigned char> slots = render_slots(with_workers);
    with_view([&](TShowBit &v) {
        auto *bits = static_cast<unsigned char *>(v.bitmap->Bits());
        // This must come before the loop, which then overwrites the corner; row padding keeps the
        // fill too.
        std::memset(bits, outside_fill, static_cast<std::size_t>(v.bitmap->BitsLength()));
        for (int row = 0; row < options.height; ++row)
            for (int column = 0; column < options.width; ++column)
                bits[row * v.bitmap->BytesPerRow() + column] =
                    static_cast<unsigned char>(slots[row * options.width + column] ^ 0x80);
    });
}
