// Closing the main window at random points of a computation: the program always ends, returns
// 0 and leaves no thread behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "app/commands.h"
#include "platform/controls/scroll_bar.h"
#include "platform/interface/window.h"
#include "tests/stress/program_run.h"
#include "tests/stress/stress_counts.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t long_codes[] = {MSG_ITER_128, MSG_ITER_256, MSG_ITER_512, MSG_ITER_768,
                                        MSG_ITER_1024};

TEST(closing, at_random_points_of_a_computation_ends_the_program_with_no_thread_left) {
    std::mt19937 random(4242);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const int threads_before = baseline_threads();
    for (int round = 0; round < counts.closes; ++round) {
        {
            program_run run;
            ASSERT_TRUE(run.started()) << "round " << round;
            // The first computation, or one that a command, a resize or a slider starts. The
            // window notices the end of a computation at once, so the close comes within the
            // longer ones' first milliseconds, once the window has started them.
            int close_within_us = 40000;
            switch (uniform(0, 3)) {
                case 0:
                    break;
                case 1:
                    run.post(long_codes[uniform(0, std::size(long_codes) - 1)]);
                    run.hands().wait_idle(main_title);
                    close_within_us = 2000;
                    break;
                case 2:
                    run.hands().resize(main_title, uniform(81, 385),
                                       uniform(101, run.view_top() + 385));
                    break;
                case 3:
                    run.post(MSG_ITER_1024);
                    run.hands().with_window(panel_title, [&](BWindow &w) {
                        static_cast<BScrollBar *>(w.FindView(contrast_bar.c_str()))
                            ->SetValue(uniform(0, 200));
                    });
                    run.hands().wait_idle(main_title);
                    close_within_us = 2000;
                    break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, close_within_us)));
            EXPECT_EQ(run.quit(), "") << "round " << round;
        }
        ASSERT_TRUE(wait_process_threads(threads_before, 10s))
            << "round " << round << ": " << process_threads() << " threads, " << threads_before
            << " before the program";
    }
}

}  // namespace
