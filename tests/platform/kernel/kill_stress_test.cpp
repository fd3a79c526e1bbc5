// kill_thread at random moments, thousands of times: once it returns, the thread stores nothing,
// and a kill that meets the thread's own end leaves the registry as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/kernel/os.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

constexpr int cycles = 3000;

// The moments at which a cycle kills its thread.
enum class moment { before_resume, right_after_resume, after_some_steps, after_a_sleep, count };

struct killed_run {
    computation work;
    std::uint64_t canary = 0;
};

// Kills a thread running steps_per_run steps of the computation at a random moment, cycles times,
// into runs. Each run's canary is its step count when kill_thread returned.
void kill_at_random_moments(std::uint64_t steps_per_run,
                            std::vector<std::unique_ptr<killed_run>> &runs) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick_moment(0, static_cast<int>(moment::count) - 1);
    std::uniform_int_distribution<std::uint64_t> pick_steps(1, 5000);
    std::uniform_int_distribution<bigtime_t> pick_sleep(0, 300);

    for (int cycle = 0; cycle < cycles; ++cycle) {
        auto run = std::make_unique<killed_run>();
        run->work.limit = steps_per_run;
        const thread_id id = spawn_thread(compute, "stress", B_LOW_PRIORITY, &run->work);
        ASSERT_GT(id, 0) << "cycle " << cycle;

        const auto when = static_cast<moment>(pick_moment(random));
        if (when != moment::before_resume) {
            ASSERT_EQ(resume_thread(id), B_OK) << "cycle " << cycle;
        }
        if (when == moment::after_some_steps) {
            const std::uint64_t steps = pick_steps(random);
            ASSERT_TRUE(wait_until([&] { return run->work.steps.load() >= steps; }))
                << "cycle " << cycle;
        }
        if (when == moment::after_a_sleep) snooze(pick_sleep(random));

        const status_t killed = kill_thread(id);
        run->canary = run->work.steps.load();
        // Only a run that ended on its own may be gone before its kill.
        ASSERT_TRUE(killed == B_OK || (killed == B_BAD_THREAD_ID && run->canary == steps_per_run))
            << "cycle " << cycle << ": " << killed;
        if (when == moment::before_resume) {
            EXPECT_EQ(run->canary, 0u) << "cycle " << cycle;
        }
        if (cycle % 16 == 0) {
            snooze(200);
            EXPECT_EQ(run->work.steps.load(), run->canary) << "cycle " << cycle;
        }
        runs.push_back(std::move(run));
    }
}

TEST(KillThread, StoresNothingOnceItReturnsAtRandomMoments) {
#if defined(KESTROVA_TSAN)
    GTEST_SKIP() << "under ThreadSanitizer kill_thread waits for the entry function to return";
#else
    const std::int64_t threads_before = used_threads();
    std::vector<std::unique_ptr<killed_run>> runs;
    ASSERT_NO_FATAL_FAILURE(kill_at_random_moments(UINT64_MAX, runs));

    // A thread that outlived its kill would still be counting by now.
    snooze(20'000);
    int killed_mid_computation = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]->work.steps.load(), runs[i]->canary) << "cycle " << i;
        if (runs[i]->canary > 0) ++killed_mid_computation;
    }
    EXPECT_EQ(used_threads(), threads_before) << "killed threads left in the registry";
    // A quarter of the cycles wait for some steps first: those are killed mid-computation.
    EXPECT_GE(killed_mid_computation, cycles / 8);
#endif
}

// Short runs, so that many kills meet a thread that is ending by itself: kill_thread and the
// thread's own end then touch its record at once. A fault there may show here as an entry left
// in the registry, but a race or a use of the freed record only under a sanitizer.
TEST(KillThread, MeetingAThreadsOwnEndAtRandomMomentsRacesNothingUnderSanitizers) {
    const std::int64_t threads_before = used_threads();
    std::vector<std::unique_ptr<killed_run>> runs;
    ASSERT_NO_FATAL_FAILURE(kill_at_random_moments(20'000, runs));
    EXPECT_TRUE(wait_until([&] { return used_threads() == threads_before; }))
        << used_threads() - threads_before << " threads left in the registry";
}

}  // namespace
