// The processor count (affinity and cgroup quotas), snooze and system_time.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/cpu_quota.h"
#include "platform/kernel/os.h"

namespace {

// EXPECT_EQ records a failed call but does not stop, so the caller still gets a number; info is
// zeroed first, so that number is not garbage.
int process_cpu_count() {
    system_info info{};
    EXPECT_EQ(get_system_info(&info), B_OK);
    return info.cpu_count;
}

// Pid 0 names the calling thread, not the whole process, so the result depends on which thread
// calls this.
int affinity_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return CPU_COUNT(&set);
}

// What the count must be for a given affinity: the quota, if there is one, may lower it.
int expected_count(int affinity) {
    // A limit of 0 means no quota, and then the affinity stands. With 8 cpus in the mask a quota
    // of 3 gives 3; with 2 cpus in the mask a quota of 8 gives 2.
    const int quota = platform::kernel::cgroup_cpu_limit("");
    return quota > 0 && quota < affinity ? quota : affinity;
}

TEST(SystemInfo, CountsTheProcessorsThisProcessMayUse) {
    const int count = process_cpu_count();
    EXPECT_GE(count, 1);
    // The configured processors include those that are offline, so this is an upper bound and not
    // the expected value.
    EXPECT_LE(count, sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_EQ(count, expected_count(affinity_count()));
    system_info info{};
    // The function takes the size of the caller's structure: one byte too few must be refused, and
    // so must a null pointer with the right size.
    EXPECT_EQ(_get_system_info(&info, sizeof info - 1), B_BAD_VALUE);
    EXPECT_EQ(_get_system_info(nullptr, sizeof info), B_BAD_VALUE);
}

TEST(SystemInfo, FollowsTheCallingThreadsAffinityMask) {
    // Affinity is per thread, so a thread of its own is restricted to the first n allowed cpus.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // n stays within the number of allowed cpus because the search loop below has no bound of its
    // own: it ends only when it has found n set bits. On a single allowed cpu just the first pass
    // runs.
    for (int n = 1; n <= 2 && n <= CPU_COUNT(&allowed); ++n) {
        int count = 0;
        // The narrowed mask ends with this thread, so later tests keep the full affinity. count is
        // a plain int: it is read only after join, which orders the thread's write before the
        // read.
        std::thread restricted([&] {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (int cpu = 0, taken = 0; taken < n; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &mask);
                    ++taken;
                }
            }
            // If the mask cannot be set, count stays 0 and the check after join fails, since
            // expected_count(n) is at least 1 here.
            if (sched_setaffinity(0, sizeof mask, &mask) == 0) count = process_cpu_count();
        });
        restricted.join();
        EXPECT_EQ(count, expected_count(n)) << n << " cpus allowed";
    }
}

// A fake system root: /proc/self files and cgroup directories with quota files.
class CgroupQuota : public testing::Test {
  protected:
    // The process id and the test's name keep test processes that run side by side out of each
    // other's directory. Removing it first clears what a killed process with the same id may have
    // left.
    void SetUp() override {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("kestrova-cgroup-" + std::to_string(getpid()) + "-" + test->name());
        std::filesystem::remove_all(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // path is absolute, as the system spells it. Its leading slash must go: appending an absolute
    // path with operator/ replaces root_, and the test would then write to the real /proc or /sys.
    // A second write to the same path replaces the text, and the temporary stream is closed at the
    // end of its statement, so limit() reads the complete file.
    void write(const std::string &path, const std::string &text) {
        const std::filesystem::path file = root_ / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    int limit() const { return platform::kernel::cgroup_cpu_limit(root_.string()); }

    std::filesystem::path root_;
};

// The fourth field is the mounted root, the fifth the mount point; the file system type follows
// the lone dash.
constexpr const char *v2_mount =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// The cpu line carries an optional field, shared:9, before the dash and the other lines have none,
// so a parser has to look for the dash rather than count columns. The tmpfs and memory lines must
// not be taken for the cpu hierarchy.
constexpr const char *v1_mounts =
    "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "34 32 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

TEST_F(CgroupQuota, V2TakesTheTightestCpuMaxFromTheProcessGroupUp) {
    write("/proc/self/mountinfo", v2_mount);
    write("/proc/self/cgroup", "0::/app/job\n");
    EXPECT_EQ(limit(), 0) << "no cpu.max anywhere";

    // The group's own file sets no limit, so the answer has to come from the parent: 300000 /
    // 100000 = 3.
    write("/sys/fs/cgroup/app/job/cpu.max", "max 100000\n");
    write("/sys/fs/cgroup/app/cpu.max", "300000 100000\n");
    EXPECT_EQ(limit(), 3) << "a parent's quota binds its children";

    // Now both levels have a quota: 1.5 rounded up to 2 is below the parent's 3.
    write("/sys/fs/cgroup/app/job/cpu.max", "150000 100000\n");
    EXPECT_EQ(limit(), 2) << "1.5 processors round up";

    // 0.2 of a processor must not become 0, because 0 is the answer for no quota.
    write("/sys/fs/cgroup/app/job/cpu.max", "20000 100000\n");
    EXPECT_EQ(limit(), 1) << "at least one";
}

TEST_F(CgroupQuota, V1ReadsTheCfsQuotaOfTheCpuHierarchy) {
    write("/proc/self/mountinfo", v1_mounts);
    // The memory line comes first and has the same path, so the hierarchy must be chosen by its
    // controller list. The line with no controllers is the process's place in the cgroup2
    // hierarchy, its root, which matters once the unified mount is added below.
    write("/proc/self/cgroup", "4:memory:/job\n3:cpu,cpuacct:/job\n0::/\n");
    write("/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n");
    write("/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(limit(), 0) << "-1 is no quota";

    // The period file from above is still in place: 400000 / 100000 = 4.
    write("/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "400000\n");
    EXPECT_EQ(limit(), 4);

    // A hybrid system limits through both hierarchies: the tighter one binds.
    write("/proc/self/mountinfo",
          std::string(v1_mounts) + "35 32 0:32 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n");
    // The process is at the root of this hierarchy, so the file lies directly under the mount
    // point. The cpu hierarchy still gives 4, this one 3.
    write("/sys/fs/cgroup/unified/cpu.max", "300000 100000\n");
    EXPECT_EQ(limit(), 3);
}

TEST_F(CgroupQuota, AContainersOwnRootIsItsMountsTop) {
    // Inside a cgroup namespace the process's group is "/" and the mount shows it at its top.
    write("/proc/self/mountinfo", "40 30 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    write("/proc/self/cgroup", "0::/\n");
    write("/sys/fs/cgroup/cpu.max", "200000 100000\n");
    EXPECT_EQ(limit(), 2);
}

TEST(CpuQuota, ReadsCpuMaxText) {
    struct text_case {
        const char *text;
        int cpus;
    };
    // Text without a usable limit gives 0: the word max, an empty text, a quota that is no number,
    // and a period of 0, which must not be divided by. 250000 / 100000 is 2.5 and rounds up to 3.
    // The final newline is optional.
    for (const text_case &c : std::vector<text_case>{{"max 100000", 0},
                                                     {"100000 100000\n", 1},
                                                     {"250000 100000", 3},
                                                     {"", 0},
                                                     {"fast 100000", 0},
                                                     {"100000 0", 0}})
        EXPECT_EQ(platform::kernel::cpus_from_cpu_max(c.text), c.cpus) << '"' << c.text << '"';
}

// The handler runs on the sleeping thread while the test's thread reads the count, and a lock-free
// atomic may be used inside a signal handler.
std::atomic<int> signals_caught{0};
void catch_signal(int) { signals_caught.fetch_add(1); }

TEST(Snooze, SleepsAtLeastThatLongThroughSignals) {
    struct sigaction action {};
    action.sa_handler = catch_signal;  // no SA_RESTART: the sleep is interrupted
    ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);

    std::atomic<bool> asleep{false};
    bigtime_t slept = 0;
    std::thread sleeper([&] {
        // The flag is set before the clock is read, so it says only that the sleep is about to
        // begin. The first signal comes at least 10 ms later, and all five are meant to fall
        // within the 200 ms.
        asleep = true;
        const bigtime_t start = system_time();
        snooze(200'000);
        slept = system_time() - start;
    });
    while (!asleep) snooze(1000);
    for (int i = 0; i < 5; ++i) {
        snooze(10'000);
        pthread_kill(sleeper.native_handle(), SIGUSR1);
    }
    // The signals are sent before the join because the native handle is valid only until then. The
    // join also makes the plain variable slept readable here.
    sleeper.join();
    // Ordinary signals do not queue: two that are pending together arrive as one, so the exact
    // count is not checked.
    EXPECT_GT(signals_caught.load(), 0);
    // A snooze that gave up at the first signal would have lasted only about 10 ms.
    EXPECT_GE(slept, 200'000);
}

}  // namespace
