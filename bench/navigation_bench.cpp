// Navigation steps at 1600 x 1000 through the test driver on the headless display: a wheel notch's
// preview and exact frame, a fast wheel's frames, and the arrow keys' pans against a full render.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "bench/presented_pictures.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "tests/model/window_names.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using presented_pictures::clock_type;
using presented_pictures::ms;
using presented_pictures::picture;
using presented_pictures::same_image;

struct program {
    platform::testing::driver hands;
    int view_top = 0;

    program() {
        hands.start([] {
            char name[] = "kestrova", size[] = "--size", value[] = "1600x1000";
            char *argv[] = {name, size, value, nullptr};
            return kestrova_main(3, argv);
        });
        if (!hands.wait_for_window(main_title)) {
            std::fputs("error: the main window did not open\n", stderr);
            std::exit(1);
        }
        hands.with_window(main_title, [&](BWindow &w) {
            view_top = static_cast<int>(static_cast<TMainWindow &>(w).view->Frame().top);
        });
    }

    // The start-up view at the iteration count, computed and on screen; the time of its
    // computation, from the command to its last worker's end.
    double reset(std::uint32_t iterations) {
        hands.post(main_title, MSG_TYPE_LYAPUNOV);
        hands.wait_idle(main_title);
        wait_done();
        const auto start = clock_type::now();
        hands.post(main_title, iterations);
        while (workers_idle() && clock_type::now() - start < std::chrono::seconds(1))
            std::this_thread::yield();
        wait_done();
        const double took =
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        hands.wait_pulses(main_title, 2);
        return took;
    }
    void wait_done() {
        hands.wait_until(workers_idle, std::chrono::seconds(60));
        hands.wait_idle(main_title);
    }
    BPoint at(float x, float y) const { return BPoint(x, static_cast<float>(view_top) + y); }

    // Records every picture presented from now on, with its time.
    void watch() {
        const std::lock_guard lock(seen_mutex);
        seen.clear();
        hands.watch(main_title, [&](const picture &shown) {
            const auto now = clock_type::now();
            const std::lock_guard lock(seen_mutex);
            seen.emplace_back(now, shown);
        });
    }
    std::vector<std::pair<clock_type::time_point, picture>> stop_watching() {
        hands.stop_watching();
        const std::lock_guard lock(seen_mutex);
        return std::move(seen);
    }
    std::mutex seen_mutex;
    std::vector<std::pair<clock_type::time_point, picture>> seen;
};

program &the_program() {
    static program p;
    return p;
}

// The time is the notch's to the exact image's presentation. Counters: preview_ms, to the first
// picture presented after the notch, which is unlike the one before; compute_ms, the notch's
// computation, from the notch to its last worker's end; and the worst of each.
void wheel_notch(benchmark::State &state) {
    program &p = the_program();
    double preview = 0, preview_max = 0, compute = 0, exact_over = 0, exact_over_max = 0;
    for (auto _ : state) {
        p.reset(static_cast<std::uint32_t>(state.range(0)));
        const picture before = p.hands.screenshot(main_title);
        p.watch();
        const auto notch = clock_type::now();
        p.hands.wheel(main_title, p.at(700, 420), -1);
        while (workers_idle() && clock_type::now() - notch < std::chrono::seconds(1))
            std::this_thread::yield();
        while (!workers_idle()) std::this_thread::yield();
        const auto done = clock_type::now();
        p.wait_done();
        p.hands.wait_pulses(main_title, 2);
        const auto seen = p.stop_watching();
        const picture exact = p.hands.screenshot(main_title);
        std::optional<clock_type::time_point> first, shown;
        for (const auto &[when, what] : seen) {
            if (!first && !same_image(what, before, p.view_top)) first = when;
            if (!shown && same_image(what, exact, p.view_top)) shown = when;
        }
        if (!first || !shown) {
            state.SkipWithError("no preview, or the exact image was never presented");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - notch).count());
        preview += ms(*first - notch);
        preview_max = std::max(preview_max, ms(*first - notch));
        compute += ms(done - notch);
        const double over = std::max(0.0, ms(*shown - done));
        exact_over += over;
        exact_over_max = std::max(exact_over_max, over);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["preview_ms"] = preview / n;
    state.counters["preview_max_ms"] = preview_max;
    state.counters["compute_ms"] = compute / n;
    state.counters["exact_after_compute_ms"] = exact_over / n;
    state.counters["exact_after_compute_max_ms"] = exact_over_max;
}

BENCHMARK(wheel_notch)->Arg(128)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 30 notches in one second, in and out by turns so that the region stays. The time is from the
// last notch to the exact image's presentation; distinct_frames counts the different pictures
// presented from the first notch to then.
void fast_wheel(benchmark::State &state) {
    program &p = the_program();
    double frames = 0, frames_min = 1e9;
    for (auto _ : state) {
        p.reset(static_cast<std::uint32_t>(state.range(0)));
        p.watch();
        const auto first = clock_type::now();
        for (int notch = 0; notch < 30; ++notch) {
            std::this_thread::sleep_until(first + notch * std::chrono::microseconds(33333));
            p.hands.wheel(main_title, p.at(300.0f + 20 * notch, 300), notch % 2 == 0 ? -1 : 1);
        }
        const auto last = clock_type::now();
        p.hands.wait_idle(main_title);
        p.wait_done();
        p.hands.wait_pulses(main_title, 2);
        const auto seen = p.stop_watching();
        const picture exact = p.hands.screenshot(main_title);
        std::optional<clock_type::time_point> shown;
        int distinct = 0;
        const picture *previous = nullptr;
        for (const auto &[when, what] : seen) {
            if (when >= last && !shown && same_image(what, exact, p.view_top)) shown = when;
            if (previous == nullptr || !same_image(what, *previous, p.view_top)) ++distinct;
            previous = &what;
            if (shown) break;
        }
        if (!shown) {
            state.SkipWithError("the exact image was never presented");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - last).count());
        frames += distinct;
        frames_min = std::min<double>(frames_min, distinct);
    }
    state.counters["distinct_frames"] = frames / static_cast<double>(state.iterations());
    state.counters["distinct_frames_min"] = frames_min;
}

BENCHMARK(fast_wheel)->Arg(512)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// An arrow key's pan: the time from the key to its computation's end, against full_ms, the full
// render of the start-up view at the same size and iterations.
void arrow_pan(benchmark::State &state) {
    program &p = the_program();
    const std::int32_t key = static_cast<std::int32_t>(state.range(1));
    double full = 0;
    for (auto _ : state) {
        full += p.reset(static_cast<std::uint32_t>(state.range(0)));
        const auto pressed = clock_type::now();
        p.hands.key(main_title, key);
        while (workers_idle() && clock_type::now() - pressed < std::chrono::seconds(1))
            std::this_thread::yield();
        while (!workers_idle()) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - pressed).count());
        p.wait_done();
    }
    state.counters["full_ms"] = full / static_cast<double>(state.iterations());
}

BENCHMARK(arrow_pan)
    ->Args({512, B_RIGHT_ARROW})
    ->Args({512, B_LEFT_ARROW})
    ->Args({512, B_DOWN_ARROW})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
