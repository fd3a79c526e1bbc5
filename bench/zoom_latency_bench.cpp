// From the release of a zoom to the finished image on screen, through the test driver on the
// headless display: how much of it is the computation and how much the road to the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "bench/presented_pictures.h"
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
        hands.start([] { return kestrova_main(0, nullptr); });
        if (!hands.wait_for_window(main_title)) {
            std::fputs("error: the main window did not open\n", stderr);
            std::exit(1);
        }
        hands.with_window(main_title, [&](BWindow &w) {
            view_top = static_cast<int>(static_cast<TMainWindow &>(w).view->Frame().top);
        });
    }

    // The start-up view at the iteration count, computed and on screen.
    void reset(std::uint32_t iterations) {
        hands.post(main_title, MSG_TYPE_LYAPUNOV);
        hands.post(main_title, iterations);
        hands.wait_idle(main_title);
        hands.wait_until(workers_idle, std::chrono::seconds(60));
        hands.wait_pulses(main_title, 2);
    }
};

// The time is the release's to the finished image's presentation. Counters: track_ms, until the
// drag's loop notices the release and starts the computation; compute_ms, until its last worker
// is done; display_ms, from there to the screen, and display_max_ms the longest of those.
void zoom_to_screen(benchmark::State &state) {
    static program p;
    const auto iterations = static_cast<std::uint32_t>(state.range(0));
    double track = 0, compute = 0, display = 0, display_max = 0;
    // The zoom comes at any point of the pulses' period, not in step with them.
    std::mt19937 random(16);
    std::uniform_int_distribution<int> phase_us(0, 100000);
    for (auto _ : state) {
        p.reset(iterations);
        std::this_thread::sleep_for(std::chrono::microseconds(phase_us(random)));
        std::mutex seen_mutex;
        std::vector<std::pair<clock_type::time_point, picture>> seen;
        p.hands.watch(main_title, [&](const picture &shown) {
            const auto now = clock_type::now();
            const std::lock_guard lock(seen_mutex);
            seen.emplace_back(now, shown);
        });
        const float top = static_cast<float>(p.view_top);
        p.hands.press(main_title, BPoint(100, top + 100));
        p.hands.move(main_title, BPoint(200, top + 200));
        p.hands.move(main_title, BPoint(300, top + 300));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the band is drawn
        const auto released = clock_type::now();
        p.hands.release(main_title, BPoint(300, top + 300));
        // A restart marks every slot busy; the end marks them all idle again.
        while (workers_idle()) std::this_thread::yield();
        const auto started = clock_type::now();
        while (!workers_idle()) std::this_thread::yield();
        const auto done = clock_type::now();
        p.hands.wait_pulses(main_title, 2);
        p.hands.stop_watching();
        const picture final_picture = p.hands.screenshot(main_title);
        std::optional<clock_type::time_point> shown;
        for (const auto &[when, what] : seen)
            // From the release on: on a busy machine this thread may see the end of a short
            // computation only after the window has already shown it.
            if (when >= released && same_image(what, final_picture, p.view_top)) {
                shown = when;
                break;
            }
        if (!shown) {
            state.SkipWithError("the finished image was never presented");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - released).count());
        track += ms(started - released);
        compute += ms(done - started);
        const double end_to_screen = std::max(0.0, ms(*shown - done));
        display += end_to_screen;
        display_max = std::max(display_max, end_to_screen);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["track_ms"] = track / n;
    state.counters["compute_ms"] = compute / n;
    state.counters["display_ms"] = display / n;
    state.counters["display_max_ms"] = display_max;
}

BENCHMARK(zoom_to_screen)
    ->Arg(16)
    ->Arg(512)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
