// spawn_thread, resume_thread, find_thread and kill_thread: suspended start, identity, killing.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/kernel/os.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

// What a spawned thread saw of itself.
struct sighting {
    // The test polls these two while the thread may be running. name is a plain array and may be
    // read only after runs has been seen to rise.
    std::atomic<int> runs{0};
    std::atomic<thread_id> self{0};
    char name[16] = {};
};

// runs is raised last, so whoever sees the new count also sees self and name complete.
std::int32_t look_at_self(void *data) {
    auto *seen = static_cast<sighting *>(data);
    seen->self.store(find_thread(nullptr));
    // This call writes at most 16 bytes including the terminator, which is the size of name.
    prctl(PR_GET_NAME, seen->name);
    seen->runs.fetch_add(1);
    return 0;
}

TEST(SpawnThread, WaitsForResumeThenRunsAsItself) {
    sighting seen;
    const thread_id id = spawn_thread(look_at_self, "kernel test with a long name", 10, &seen);
    ASSERT_GT(id, 0);
    // The thread can be found before it is resumed, and by its full name, although the system's
    // copy of the name is cut short.
    EXPECT_EQ(find_thread("kernel test with a long name"), id);

    // Time for a thread that wrongly started at once to show itself.
    snooze(50'000);
    EXPECT_EQ(seen.runs.load(), 0) << "ran before resume_thread";

    ASSERT_EQ(resume_thread(id), B_OK);
    ASSERT_TRUE(wait_until([&] { return seen.runs.load() == 1; }));
    EXPECT_EQ(seen.self.load(), id);
    EXPECT_NE(find_thread(nullptr), id);
    EXPECT_STREQ(seen.name, "kernel test wit") << "the kernel keeps 15 characters of the name";
}

TEST(SpawnThread, RefusesBadArguments) {
    EXPECT_EQ(spawn_thread(nullptr, "no entry", 10, nullptr), B_BAD_VALUE);
    EXPECT_EQ(spawn_thread(look_at_self, "negative", -1, nullptr), B_BAD_VALUE);
}

TEST(FindThread, GivesThreadsNotMadeBySpawnThreadTheirOwnIds) {
    const thread_id main_id = find_thread(nullptr);
    // Counted after the main thread has asked for its id, so that a slot taken by that first
    // request is already included and the comparison below sees only the other thread's.
    const std::int64_t before = used_threads();
    EXPECT_GT(main_id, 0);
    EXPECT_EQ(find_thread(nullptr), main_id);
    EXPECT_EQ(set_thread_priority(main_id, B_NORMAL_PRIORITY), B_OK);

    thread_id other_id = 0;
    std::thread other([&] { other_id = find_thread(nullptr); });
    other.join();
    EXPECT_GT(other_id, 0);
    EXPECT_NE(other_id, main_id);
    // The other thread's id ended with it; the main thread's stays.
    EXPECT_EQ(kill_thread(other_id), B_BAD_THREAD_ID);
    EXPECT_EQ(used_threads(), before);
    // The id is live, so the answer differs from the one for an unknown id: the thread exists but
    // may not be killed this way.
    EXPECT_EQ(kill_thread(main_id), B_ERROR) << "a thread not made by spawn_thread";
}

TEST(KillThread, EndsAThreadBeforeItIsResumed) {
    // Killed at once (it may not have reached its wait yet) and once it surely waits.
    for (const bigtime_t delay : {0, 20'000}) {
        sighting seen;
        const thread_id id = spawn_thread(look_at_self, "killed early", 10, &seen);
        ASSERT_GT(id, 0);
        snooze(delay);
        EXPECT_EQ(kill_thread(id), B_OK);
        EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
        EXPECT_EQ(find_thread("killed early"), B_BAD_THREAD_ID);
        // A thread that survived the kill gets time to run, while seen still exists for it to
        // write to.
        snooze(20'000);
        EXPECT_EQ(seen.runs.load(), 0) << "the killed thread ran its entry function";
    }
}

TEST(KillThread, EndsAnEndlessComputation) {
#if defined(KESTROVA_TSAN)
    GTEST_SKIP() << "under ThreadSanitizer kill_thread waits for the entry function to return";
#else
    computation work;
    const thread_id id = spawn_thread(compute, "endless", B_LOW_PRIORITY, &work);
    ASSERT_GT(id, 0);
    ASSERT_EQ(resume_thread(id), B_OK);
    // The kill has to hit the thread in the middle of its work, not before its entry function has
    // begun.
    ASSERT_TRUE(wait_until([&] { return work.steps.load() > 1000; }));
    ASSERT_EQ(kill_thread(id), B_OK);
    // work lives on this stack frame, so kill_thread must not return while the thread can still
    // store to it. Any step counted after this reading shows that it did.
    const std::uint64_t canary = work.steps.load();
    snooze(20'000);
    EXPECT_EQ(work.steps.load(), canary) << "stored after kill_thread returned";
#endif
}

TEST(KillThread, IsHarmlessForIdsThatAreNotLive) {
    for (const thread_id id : {0, -1, B_BAD_THREAD_ID, 999'999'999})
        EXPECT_EQ(kill_thread(id), B_BAD_THREAD_ID) << id;

    // A thread that ended on its own: killing it just after, or again, changes nothing.
    sighting seen;
    const thread_id id = spawn_thread(look_at_self, "short", 10, &seen);
    ASSERT_EQ(resume_thread(id), B_OK);
    ASSERT_TRUE(wait_until([&] { return seen.runs.load() == 1; }));
    // runs reaches 1 just before the entry function returns, so the thread may be still ending or
    // already gone, and both answers are right. The second kill has only one right answer.
    const status_t first = kill_thread(id);
    EXPECT_TRUE(first == B_OK || first == B_BAD_THREAD_ID) << first;
    EXPECT_EQ(kill_thread(id), B_BAD_THREAD_ID);
    EXPECT_EQ(seen.runs.load(), 1);
}

TEST(SpawnThread, ThreadsThatEndOnTheirOwnAreReclaimed) {
    const std::int64_t before = used_threads();
    sighting seen;
    for (int i = 0; i < 200; ++i) {
        const thread_id id = spawn_thread(look_at_self, "short lived", 10, &seen);
        ASSERT_GT(id, 0);
        ASSERT_EQ(resume_thread(id), B_OK);
    }
    // Nobody kills or joins these threads, so their slots come back at some later moment and the
    // count is polled. Once it is back at its start, the entry functions are over and the total of
    // 200 is final.
    EXPECT_TRUE(wait_until([&] { return used_threads() == before; })) << used_threads();
    EXPECT_EQ(seen.runs.load(), 200);
}

}  // namespace
