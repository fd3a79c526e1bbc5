// Thread priorities as Linux scheduling: workers below normal threads, changes, refused raises.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/os.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

// The calling thread's scheduling, as the kernel reports it.
struct scheduling {
    int policy = -1;
    int nice = 0;
};

scheduling own_scheduling() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return {sched_getscheduler(0), nice};
}

// A thread that reports its scheduling when it starts and again once it is told to go on.
struct observed_thread {
    std::atomic<bool> started{false};
    std::atomic<bool> go_on{false};
    std::atomic<bool> done{false};
    scheduling at_start;
    scheduling at_end;
};

std::int32_t observe(void *data) {
    auto *const thread = static_cast<observed_thread *>(data);
    thread->at_start = own_scheduling();
    thread->started.store(true);
    while (!thread->go_on.load()) snooze(1000);
    thread->at_end = own_scheduling();
    thread->done.store(true);
    return 0;
}

// Spawns an observed thread at priority and lets it run to its end.
scheduling scheduling_at(std::int32_t priority) {
    observed_thread thread;
    thread.go_on = true;
    const thread_id id = spawn_thread(observe, "observed", priority, &thread);
    EXPECT_GT(id, 0);
    EXPECT_EQ(resume_thread(id), B_OK);
    EXPECT_TRUE(wait_until([&] { return thread.done.load(); }));
    return thread.at_start;
}

TEST(ThreadPriority, WorkersRunBelowNormalThreads) {
    const scheduling worker = scheduling_at(B_LOW_PRIORITY);
    const scheduling normal = scheduling_at(B_NORMAL_PRIORITY);
    EXPECT_EQ(worker.policy, SCHED_BATCH);
    EXPECT_EQ(normal.policy, SCHED_OTHER);
    EXPECT_GT(worker.nice, normal.nice);
    EXPECT_EQ(scheduling_at(0).policy, SCHED_IDLE);
}

TEST(ThreadPriority, ChangesReachTheThreadBeforeAndAfterItStarts) {
    const scheduling worker = scheduling_at(B_LOW_PRIORITY);

    observed_thread before_start;
    before_start.go_on = true;
    const thread_id first =
        spawn_thread(observe, "lowered early", B_NORMAL_PRIORITY, &before_start);
    ASSERT_EQ(set_thread_priority(first, B_LOW_PRIORITY), B_OK);
    ASSERT_EQ(resume_thread(first), B_OK);
    ASSERT_TRUE(wait_until([&] { return before_start.done.load(); }));
    EXPECT_EQ(before_start.at_start.policy, worker.policy);
    EXPECT_EQ(before_start.at_start.nice, worker.nice);

    observed_thread running;
    const thread_id second = spawn_thread(observe, "lowered late", B_NORMAL_PRIORITY, &running);
    ASSERT_EQ(resume_thread(second), B_OK);
    ASSERT_TRUE(wait_until([&] { return running.started.load(); }));
    ASSERT_EQ(set_thread_priority(second, B_LOW_PRIORITY), B_OK);
    running.go_on = true;
    ASSERT_TRUE(wait_until([&] { return running.done.load(); }));
    EXPECT_EQ(running.at_start.policy, SCHED_OTHER);
    EXPECT_EQ(running.at_end.policy, worker.policy);
    EXPECT_EQ(running.at_end.nice, worker.nice);
}

// Ends the child process of the test below, telling why when it failed.
[[noreturn]] void end_child(const char *failure) {
    if (failure != nullptr) std::fprintf(stderr, "%s\n", failure);
    std::_Exit(failure != nullptr);
}

// As a normal user: no capabilities, and no room above the current nice value.
void become_a_normal_user() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, none) != 0) end_child("could not drop capabilities");
    const rlimit no_raise{0, 0};
    if (setrlimit(RLIMIT_NICE, &no_raise) != 0) end_child("could not limit nice values");
}

// Lowers the calling thread to a worker's priority, then asks for the display's: refused by the
// system, and still not an error. A thread spawned at the display's priority from there runs.
void lower_then_ask_for_a_raise() {
    become_a_normal_user();
    const thread_id self = find_thread(nullptr);
    if (set_thread_priority(self, B_LOW_PRIORITY) != B_OK) end_child("lowering failed");
    const int lowered = own_scheduling().nice;
    if (lowered <= 0) end_child("not lowered");
    if (set_thread_priority(self, B_DISPLAY_PRIORITY) != B_OK) end_child("refused raise failed");
    if (own_scheduling().nice != lowered) end_child("the refused raise changed the nice value");

    observed_thread thread;
    thread.go_on = true;
    const thread_id id = spawn_thread(observe, "raised", B_DISPLAY_PRIORITY, &thread);
    if (id <= 0 || resume_thread(id) != B_OK) end_child("spawning at a refused priority failed");
    if (!wait_until([&] { return thread.done.load(); })) end_child("the spawned thread never ran");
    if (thread.at_start.nice != lowered) end_child("the spawned thread's nice value moved");
    end_child(nullptr);
}

TEST(ThreadPriority, ARefusedRaiseIsNotAnError) {
    // In a child process, since a normal user cannot get its priority back.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(lower_then_ask_for_a_raise(), testing::ExitedWithCode(0), "");
}

}  // namespace
