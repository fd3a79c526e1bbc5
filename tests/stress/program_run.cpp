// One run of kestrova on the headless backend, and what a stress case reads of it: the view's
// state, its image against the engine's, the process's threads.
#include "tests/stress/program_run.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "engine/jfractal.h"
#include "platform/controls/scroll_bar.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/window.h"
#include "tests/model/screen_colours.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

using namespace std::chrono_literals;
using platform::testing::driver;
using platform::testing::duration;
using platform::testing::picture;

namespace {

// These are the positions the view has taken over, which can lag behind the scroll bar's own
// value; wait_applied polls for the two to meet.
std::int32_t applied_position(const TShowBit &v, slider_bar bar) {
    switch (bar) {
        case slider_bar::morph:
            return v.last_morph;
        case slider_bar::first_x:
            return v.last_firstx;
        case slider_bar::contrast:
            break;
    }
    return v.last_contrast;
}

// Counts the pixels where seen(x, y) is not expected(x, y), naming the first.
template <typename Seen, typename Expected>
std::string compare(int width, int height, Seen seen, Expected expected,
                    const std::function<bool(int)> &skip_row = {}) {
    long wrong = 0;
    std::ostringstream out;
    for (int y = 0; y < height; ++y) {
        if (skip_row && skip_row(y)) continue;
        for (int x = 0; x < width; ++x) {
            const auto s = seen(x, y);
            const auto e = expected(x, y);
            // wrong++ is evaluated only for a differing pixel and yields the old count, so the
            // text is written once, for the first one, while the count goes on. std::dec at its
            // end is needed because std::hex sticks to the stream and would turn the total below
            // hexadecimal.
            if (s != e && wrong++ == 0)
                out << "first wrong pixel at (" << x << ", " << y << ") of " << width << "x"
                    << height << ": " << std::hex << static_cast<unsigned long>(s) << " instead of "
                    << static_cast<unsigned long>(e) << std::dec;
        }
    }
    // An empty string means equal, here and in the functions that return this result.
    if (wrong == 0) return {};
    out << "; " << wrong << " pixels differ";
    return out.str();
}

}  // namespace

const std::string &bar_name(slider_bar bar) {
    switch (bar) {
        case slider_bar::morph:
            return morph_bar;
        case slider_bar::first_x:
            return firstx_bar;
        case slider_bar::contrast:
            break;
    }
    return contrast_bar;
}

// Each entry of the directory is one thread of this process. An error ends the loop without an
// exception, and the result is what was counted so far: 0 if the directory cannot be opened.
int process_threads() {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

int baseline_threads() {
    // Starting a first thread can make a runtime, such as a sanitizer's, start a helper thread of
    // its own; done here, it is part of the baseline.
    std::thread([] {}).join();
    // A joined thread can still be listed for a moment, until the system has reaped it: the
    // baseline is the fewest seen over a short while.
    int fewest = process_threads();
    for (int look = 0; look < 50; ++look) {
        std::this_thread::sleep_for(2ms);
        fewest = std::min(fewest, process_threads());
    }
    return fewest;
}

// Fewer threads than count are also accepted. The count is looked at before the clock, so even a
// timeout of zero gets one look.
bool wait_process_threads(int count, duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (process_threads() > count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

program_run::program_run() : hands_(std::make_unique<driver>()) {
    // The program starts with the whole image; an earlier run in this process may have shrunk it.
    size_x = image_width;
    size_y = image_height;
    hands_->start([] { return kestrova_main(0, nullptr); });
    // Both windows are needed. On this return view_ has not been set, so nothing that goes through
    // with_view may be called.
    if (!hands_->wait_for_window(main_title) || !hands_->wait_for_window(panel_title)) return;
    hands_->with_window(main_title, [&](BWindow &w) {
        // The cast relies on the window with this title being a TMainWindow. The view belongs to
        // that window: view_ is only borrowed and must not be used once the window has closed.
        view_ = static_cast<TMainWindow &>(w).view;
        view_top_ = static_cast<int>(view_->Frame().top);
    });
}

program_run::~program_run() {
    // The view reads the control panel at every pulse, so its window goes first, as a person
    // closes it, before the driver asks whatever is left to quit.
    if (hands_->running() && hands_->has_window(main_title)) {
        hands_->close(main_title);
        hands_->wait_window_gone(main_title);
    }
}

// Callers give image coordinates, the driver wants the window's: with the view's top at 20, image
// row 10 is window row 30.
BPoint program_run::in_window(float x, float y) const {
    return {x, y + static_cast<float>(view_top_)};
}

// view_ is touched only inside with_window, so reads of the view's state do not race with the
// window's own thread.
void program_run::with_view(const std::function<void(TShowBit &)> &fn) {
    hands_->with_window(main_title, [&](BWindow &) { fn(*view_); });
}

void program_run::post(std::uint32_t what) { hands_->post(main_title, what); }

std::int32_t program_run::worker_zero() {
    std::int32_t id = -1;
    with_view([&](TShowBit &) { id = threads[0]; });
    return id;
}

bool program_run::wait_workers_begun(duration timeout) {
    // The marks and run states are atomics, read here without the window's lock. A restart
    // leaves run_state 1 in every slot's record; the worker's pass clears it when it begins.
    return hands_->wait_until(
        [] {
            for (std::int32_t i = 0; i < cpucount; ++i) {
                // A slot holds up the wait only if both conditions hold: a negative mark exempts
                // it even when its run_state is still 1.
                if (jfracdone[i].load(std::memory_order_acquire) >= 0 &&
                    jfracg[i]->run_state.load(std::memory_order_relaxed) == 1)
                    return false;
            }
            return true;
        },
        timeout);
}

// This tells only that the view was idle at one look, not which computation ended, so a caller
// must first be sure that the one it means has begun.
bool program_run::wait_computed(duration timeout) {
    return hands_->wait_until(
        [&] {
            bool idle = false;
            with_view([&](TShowBit &v) { idle = !v.running; });
            return idle;
        },
        timeout);
}

// Returns once the view has taken over the position, not once the new image is ready; for that,
// wait_computed has to follow.
bool program_run::set_slider(slider_bar bar, int position) {
    hands_->with_window(panel_title, [&](BWindow &w) {
        static_cast<BScrollBar *>(w.FindView(bar_name(bar).c_str()))->SetValue(position);
    });
    return wait_applied(bar, position);
}

bool program_run::wait_applied(slider_bar bar, int position) {
    return hands_->wait_until(
        [&] {
            bool applied = false;
            with_view([&](TShowBit &v) { applied = applied_position(v, bar) == position; });
            return applied;
        },
        120s);
}

// The gesture is made only when the view is idle. True means that it was made: the zoomed image is
// still to be computed.
bool program_run::zoom_in(BPoint anchor, BPoint pointer) {
    if (!wait_computed(120s)) return false;
    hands_->drag(main_title, in_window(anchor.x, anchor.y), in_window(pointer.x, pointer.y), 0, 1);
    return true;
}

bool program_run::zoom_out(BPoint anchor) {
    if (!wait_computed(120s)) return false;
    hands_->click(main_title, in_window(anchor.x, anchor.y), B_SHIFT_KEY);
    return true;
}

std::string program_run::image_difference(const render_options &expected) {
    // cpucount is passed on so that the expected slots are worked out for the number of workers
    // this run uses.
    const std::vector<unsigned char> e = test_model::expected_slots(expected, cpucount);
    const int width = expected.width, height = expected.height;
    // The image is copied while the window is held and compared afterwards, so the window is not
    // kept waiting for the comparison.
    std::vector<unsigned char> seen(e.size());
    with_view([&](TShowBit &v) {
        auto *bits = static_cast<unsigned char *>(v.bitmap->Bits());
        // A row of the bitmap can be longer than the image is wide, so pixel (x, y) is read at y *
        // stride + x and stored at y * width + x.
        const std::int32_t stride = v.bitmap->BytesPerRow();
        // The workers write these bytes from other threads without the window's lock; an atomic
        // read of each avoids a data race should one be writing.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                seen[static_cast<std::size_t>(y) * width + x] =
                    std::atomic_ref<unsigned char>(bits[static_cast<std::size_t>(y) * stride + x])
                        .load(std::memory_order_relaxed);
    });
    return compare(
        width, height, [&](int x, int y) { return seen[static_cast<std::size_t>(y) * width + x]; },
        [&](int x, int y) { return e[static_cast<std::size_t>(y) * width + x]; });
}

std::string program_run::screen_difference(const render_options &expected) {
    // Unlike image_difference, this compares colours: the slots are put through the palette first,
    // because the screenshot holds what was drawn.
    const std::vector<std::uint32_t> e = test_model::shown_image(
        expected.view.palette, test_model::expected_slots(expected, cpucount));
    const int width = expected.width, height = expected.height;
    // Every status text is drawn along the pen's baseline: its rows are left out.
    int first = 0, last = 0;
    with_view([&](TShowBit &v) {
        const BPoint pen = v.PenLocation();
        font_height font;
        v.GetFontHeight(&font);
        // One spare row on each side allows for rounding. With the pen at 380, ascent 9.5, leading
        // 1 and descent 2.5, rows 368 to 384 are left out.
        first = static_cast<int>(std::floor(pen.y - font.ascent - font.leading)) - 1;
        last = static_cast<int>(std::ceil(pen.y + font.descent)) + 1;
    });
    std::string d;
    // The screen can lag behind the bitmap, so it is compared again until it matches. The wait's
    // own result is not needed: d holds the last difference and is empty after a match.
    hands_->wait_until(
        [&] {
            const picture shown = hands_->screenshot(main_title);
            // Checked before comparing, so that no pixel outside the screenshot is asked for.
            if (shown.width < width || shown.height < view_top_ + height) {
                d = "the window is too small for the image";
                return false;
            }
            d = compare(
                width, height, [&](int x, int y) { return shown.at(x, view_top_ + y); },
                [&](int x, int y) { return e[static_cast<std::size_t>(y) * width + x]; },
                [&](int y) { return y >= first && y <= last; });
            return d.empty();
        },
        10s);
    return d;
}

// Only the main window is closed here: the control window has to follow by itself, and then the
// program has to return 0. The steps are checked in that order, so the text names the first one
// that failed; an empty text is success.
std::string program_run::quit() {
    hands_->close(main_title);
    if (!hands_->wait_window_gone(main_title)) return "the main window stayed open";
    if (!hands_->wait_window_gone(panel_title)) return "the control window stayed open";
    const std::optional<int> result = hands_->wait_exit();
    if (!result) return "the program did not end";
    if (*result != 0) return "the program returned " + std::to_string(*result);
    if (!hands_->window_titles().empty()) return "a window is left";
    return {};
}
