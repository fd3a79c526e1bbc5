// Tests of the tests' child processes: what a child is given, where its streams go, how its end
// is reported, and that the bound and the destructor end it.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kestrova_test::launch_options;
using kestrova_test::output;
using kestrova_test::run_result;

namespace fs = std::filesystem;

// A launch of `args`, set up further by `change`.
template <typename Change>
launch_options launch(std::vector<std::string> args, Change change) {
    launch_options o;
    o.args = std::move(args);
    change(o);
    return o;
}

launch_options launch(std::vector<std::string> args) {
    return launch(std::move(args), [](launch_options &) {});
}

// The last "sh" becomes $0, so arguments appended to args afterwards are $1 and on. The first is
// also the name finish() puts into its messages.
launch_options shell(const std::string &script) { return launch({"sh", "-c", script, "sh"}); }

// A temporary directory for one test, removed with its contents at the end of the scope. If it
// cannot be made path() is empty, which the tests assert against before they use it.
class scratch {
  public:
    scratch() {
        std::string pattern = (fs::temp_directory_path() / "kestrova-process-test-XXXXXX");
        // mkdtemp writes the name over the XXXXXX in the buffer of `pattern`, so the string itself
        // then holds the path.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~scratch() {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

std::string contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ChildProcess, GetsItsArgumentsEnvironmentAndDirectory) {
    scratch dir;
    ASSERT_FALSE(dir.path().empty());
    // Set in the test's own process, because the child's environment is built from `environ` at
    // launch.
    ASSERT_EQ(setenv("KESTROVA_TEST_KEPT", "kept", 1), 0);
    ASSERT_EQ(setenv("KESTROVA_TEST_GONE", "there", 1), 0);
    // ${NAME-removed} gives the word only for an unset variable, so a variable merely emptied
    // would not pass as removed. The directory goes to standard error to stay apart from the other
    // values.
    launch_options o = shell(
        "printf '%s|%s|%s|%s' \"$1\" \"$KESTROVA_TEST_KEPT\" \"$KESTROVA_TEST_SET\" "
        "\"${KESTROVA_TEST_GONE-removed}\"; pwd >&2");
    o.args.push_back("one argument");
    o.environment = {"KESTROVA_TEST_SET=set", "KESTROVA_TEST_GONE"};
    o.directory = dir.path().string();
    const run_result r = kestrova_test::run(o);
    unsetenv("KESTROVA_TEST_KEPT");
    unsetenv("KESTROVA_TEST_GONE");
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "one argument|kept|set|removed");
    // The newline of pwd is cut off. The temporary directory may be reached through a symbolic
    // link, hence the canonical form on the other side.
    EXPECT_EQ(fs::path(r.err.substr(0, r.err.size() - 1)), fs::canonical(dir.path()));
}

TEST(ChildProcess, ReadsItsInputAndWritesWhereItIsTold) {
    scratch dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path in_file = dir.path() / "in";
    std::ofstream(in_file) << "from a file";
    // More than a pipe holds either way, so that feeding and reading must go together.
    const std::string large(1 << 20, 'x');
    struct stream_case {
        const char *what;
        launch_options options;
        std::string out;
        std::string err;
    };
    const stream_case cases[] = {
        {"no input", shell("cat; echo e >&2"), "", "e\n"},
        {"bytes", launch({"cat"}, [&](launch_options &o) { o.input = large; }), large, ""},
        {"a file", launch({"cat"}, [&](launch_options &o) { o.input_file = in_file.string(); }),
         "from a file", ""},
        {"standard error with standard output",
         launch({"sh", "-c", "echo a; echo b >&2; echo c"},
                [](launch_options &o) { o.err = output::to_stdout; }),
         "a\nb\nc\n", ""},
        {"standard output thrown away",
         launch({"sh", "-c", "echo a; echo b >&2"},
                [](launch_options &o) { o.out = output::discard; }),
         "", "b\n"},
    };
    for (const stream_case &c : cases) {
        const run_result r = kestrova_test::run(c.options);
        EXPECT_TRUE(r.ok) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.size(), c.out.size()) << c.what;
        // Compared as a plain bool, so that a mismatch in the 1 MiB case does not print both
        // strings; the sizes above give the hint.
        EXPECT_TRUE(r.out == c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }

    const std::string log = (dir.path() / "log").string();
    // Two runs write to one log, so a second run that emptied the file would lose the first run's
    // lines.
    for (const char *line : {"first", "second"}) {
        launch_options o = shell(std::string("echo ") + line + "; echo " + line + " >&2");
        o.out = o.err = output::log_file;
        o.log_file = log;
        const run_result r = kestrova_test::run(o);
        EXPECT_TRUE(r.ok) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(contents(log), "first\nfirst\nsecond\nsecond\n");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    launch_options o = shell("echo three >&3");
    o.fd3 = ends[1];
    EXPECT_TRUE(kestrova_test::run(o).ok);
    // With the test's own writing end closed, the read below returns 0 instead of blocking if the
    // child wrote nothing.
    close(ends[1]);
    char buffer[16] = {};
    // The child has ended, so one read gets all 6 bytes of "three\n"; the zeroed buffer ends the
    // string after them.
    EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "three\n");
    close(ends[0]);
}

TEST(ChildProcess, StartsUnderItsLimitsAndOnItsProcessors) {
    scratch dir;
    ASSERT_FALSE(dir.path().empty());
    struct limit_case {
        const char *what;
        std::vector<int> ignored;
        bool exits;  // with a failed write rather than by SIGXFSZ
    };
    for (const limit_case &c :
         {limit_case{"SIGXFSZ ignored", {SIGXFSZ}, true}, limit_case{"SIGXFSZ kept", {}, false}}) {
        // exec makes head the child itself. Under a shell that stayed, death by SIGXFSZ would come
        // back as an exit status of the shell.
        launch_options o = shell("exec head -c 5000 /dev/zero > big");
        o.directory = dir.path().string();
        // A write across the limit stores the bytes up to 1000; the next one fails or raises
        // SIGXFSZ. Either way the file ends at 1000 of the 5000 bytes.
        o.limits = {{RLIMIT_FSIZE, 1000}};
        o.ignored_signals = c.ignored;
        const run_result r = kestrova_test::run(o);
        // A child ended by a signal has status -1, so a positive status means that head exited by
        // itself with an error.
        EXPECT_EQ(r.status > 0, c.exits) << c.what << ": " << r.status;
        EXPECT_EQ(r.signal, c.exits ? 0 : SIGXFSZ) << c.what;
        EXPECT_EQ(fs::file_size(dir.path() / "big"), 1000u) << c.what;
    }

    const std::vector<int> cpus = kestrova_test::allowed_cpus();
    ASSERT_FALSE(cpus.empty());
    launch_options o;
    o.cpus = {cpus.back()};
    o.limits = {{RLIMIT_AS, rlim_t{1} << 40}};
    // Runs in the forked child, so the two queries see the child's affinity and limit. The limit
    // of 1 TiB is there to be read back, not to be reached.
    o.function = [cpu = cpus.back()] {
        cpu_set_t set;
        rlimit limit{};
        const bool pinned = sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1 &&
                            CPU_ISSET(cpu, &set);
        const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == rlim_t{1} << 40;
        // Each check has its own bit, so status 3 means that both failed.
        return (pinned ? 0 : 1) + (limited ? 0 : 2);
    };
    EXPECT_EQ(kestrova_test::run(o).status, 0) << "1: not pinned, 2: not limited";
}

TEST(ChildProcess, ReportsHowItEnded) {
    struct end_case {
        const char *script;
        int status;
        int signal;
    };
    const end_case cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"kill -TERM $$", -1, SIGTERM},
    };
    for (const end_case &c : cases) {
        const run_result r = kestrova_test::run(shell(c.script));
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.signal, c.signal) << c.script;
        // Holds for the signal case too: its status of -1 is not 0.
        EXPECT_EQ(r.ok, c.status == 0) << c.script;
    }
    // The fork succeeds here and exec fails in the child, so the missing program shows as status
    // 127 and not as a child that could not be started.
    const run_result missing = kestrova_test::run(launch({"kestrova-no-such-program"}));
    EXPECT_EQ(missing.status, 127);
    EXPECT_FALSE(missing.ok);
}

TEST(ChildProcess, IsEndedAtItsBoundOrWithItsObject) {
    const auto begin = std::chrono::steady_clock::now();
    // exec lets sleep take over the shell's pid, so the kill at the bound reaches it; a sleep
    // started by a waiting shell would live on.
    const run_result late =
        kestrova_test::run(shell("echo started; exec sleep 60"), std::chrono::milliseconds(200));
    // Far above the 200 ms bound yet far below the 60 s sleep, so a slow machine passes and a
    // missed bound does not.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.status, -1);
    // Output read before the bound stays in the result although the child was killed.
    EXPECT_EQ(late.out, "started\n");
    EXPECT_EQ(late.err, "sh: did not finish in time\n");

    // Declared outside the block so that the pid can be probed after the destructor has run.
    pid_t pid = 0;
    {
        kestrova_test::child_process running(
            launch({"sleep", "60"}, [](launch_options &o) { o.out = output::discard; }));
        ASSERT_TRUE(running.started());
        pid = running.pid();
        // Running out of time gives an empty optional and leaves the child alone.
        EXPECT_FALSE(running.wait_for_exit(std::chrono::milliseconds(50)));
        EXPECT_FALSE(running.exited());
    }
    // Ended and reaped: the pid is no longer there.
    EXPECT_NE(kill(pid, 0), 0);
}

}  // namespace
