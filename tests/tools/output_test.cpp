// Tests of where kestrova-render's image goes: special files written through, links followed,
// outputs refused before the render, and no temporary file left by a failed, stopped or starved
// run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/render_process.h"
#include "tools/output_file.h"

namespace {

namespace fs = std::filesystem;

// Sanitizers reserve far more address space than any limit a test could set, and stop the
// program on a refused allocation instead of throwing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A kestrova-render running in `directory` under `limits`, its standard output thrown away and
// its standard error kept apart from the directory, whose listing the tests check.
class render_run {
  public:
    render_run(const std::vector<std::string> &args, const fs::path &directory,
               const std::vector<kestrova_test::resource_limit> &limits = {},
               const std::vector<int> &ignored_signals = {})
        : process_(launch(args, directory, limits, ignored_signals)) {}

    pid_t pid() const { return process_.pid(); }

    // The exit status, or -1 if the program was killed by a signal.
    int wait() {
        result_ = process_.finish(render_bound);
        return result_.status;
    }

    const std::string &errors() const { return result_.err; }

  private:
    static kestrova_test::launch_options launch(
        const std::vector<std::string> &args, const fs::path &directory,
        const std::vector<kestrova_test::resource_limit> &limits,
        const std::vector<int> &ignored_signals) {
        kestrova_test::launch_options render = render_launch(args, directory);
        render.out = kestrova_test::output::discard;
        render.limits = limits;
        render.ignored_signals = ignored_signals;
        return render;
    }

    kestrova_test::child_process process_;
    kestrova_test::run_result result_;
};

std::vector<std::string> sorted_entries(const scratch_directory &dir) {
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    return names;
}

bool is_png(const std::string &bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

bool one_line(const std::string &text) { return text.find('\n') == text.size() - 1; }

// A device node like the system's own (1,3 is the null device, 1,7 the full one), made in the
// scratch directory so that a fault in the program cannot replace the system's node. Only root
// may make one; others use the system's, which they cannot replace either.
std::string device(const scratch_directory &dir, const std::string &name, unsigned minor) {
    const fs::path node = dir.path() / name;
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
        return name;
    }
    return geteuid() == 0 ? "" : "/dev/" + name;
}

TEST(RenderOutput, SpecialFilesAreWrittenThroughNotReplaced) {
    scratch_directory dir;
    // A FIFO with its reader already open: the image must come through it.
    const fs::path fifo = dir.path() / "f.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    render_run into_fifo({"--size", "8x8", "f.png"}, dir.path());
    EXPECT_EQ(into_fifo.wait(), 0) << into_fifo.errors();
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof(buffer))) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(reader);
    EXPECT_TRUE(is_png(bytes)) << bytes.size() << " bytes came through the FIFO";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    const std::string null = device(dir, "null", 3);
    const std::string full = device(dir, "full", 7);
    if (null.empty() || full.empty()) {
        GTEST_SKIP() << "root here, yet cannot make a device node to write into";
    }
    struct device_case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Small images fail when the stream is flushed, large ones inside the writers.
    const device_case cases[] = {
        {{"--size", "8x8", "--format", "png", null}, 0, ""},
        {{"--size", "8x8", "--format", "png", full}, 1, "No space left on device"},
        {{"--size", "400x400", "--format", "png", full}, 1, "PNG: No space left on device"},
        {{"--size", "400x400", "--format", "pgm", full}, 1, "PGM: No space left on device"},
    };
    for (const device_case &c : cases) {
        render_run run(c.args, dir.path());
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.wait(), c.status) << line << ": " << run.errors();
        if (c.status != 0) {
            EXPECT_NE(run.errors().find(c.message), std::string::npos) << line << run.errors();
            EXPECT_TRUE(one_line(run.errors())) << line << ": " << run.errors();
        }
        const fs::path written =
            c.args.back()[0] == '/' ? fs::path(c.args.back()) : dir.path() / c.args.back();
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(written))) << line;
    }
    // Nothing beside them: no temporary file, no replacement of a system node.
    for (const std::string &name : sorted_entries(dir)) {
        EXPECT_TRUE(name == "f.png" || name == full || name == null) << name;
    }
}

TEST(RenderOutput, LinksKeepPointingWhereTheyDidAndTheirTargetIsReplaced) {
    scratch_directory dir;
    const fs::path &d = dir.path();
    fs::create_directory(d / "sub");
    std::ofstream(d / "kept.png") << "old";
    fs::permissions(d / "kept.png", fs::perms(0640));
    fs::create_symlink("kept.png", d / "link.png");
    fs::create_symlink("../kept.png", d / "sub" / "up.png");
    fs::create_symlink("link.png", d / "chain.png");
    fs::create_symlink("sub/made.png", d / "dangling.png");

    for (const char *output : {"kept.png", "link.png", "sub/up.png", "chain.png"}) {
        std::ofstream(d / "kept.png", std::ios::trunc) << "old";
        render_run run({"--size", "8x8", output}, d);
        ASSERT_EQ(run.wait(), 0) << output << ": " << run.errors();
        EXPECT_TRUE(is_png(read_file(d / "kept.png"))) << output;
        EXPECT_EQ(fs::status(d / "kept.png").permissions(), fs::perms(0640)) << output;
    }
    render_run run({"--size", "8x8", "dangling.png"}, d);
    ASSERT_EQ(run.wait(), 0) << run.errors();
    EXPECT_TRUE(is_png(read_file(d / "sub" / "made.png")));

    EXPECT_EQ(fs::read_symlink(d / "link.png"), "kept.png");
    EXPECT_EQ(fs::read_symlink(d / "sub" / "up.png"), "../kept.png");
    EXPECT_EQ(fs::read_symlink(d / "chain.png"), "link.png");
    EXPECT_EQ(fs::read_symlink(d / "dangling.png"), "sub/made.png");
    EXPECT_EQ(sorted_entries(dir), (std::vector<std::string>{"chain.png", "dangling.png",
                                                             "kept.png", "link.png", "sub"}));
}

// Names up to the system's limit of 255 bytes work, though the temporary name beside them is
// longer than the name itself would allow.
TEST(RenderOutput, NamesUpToTheLongestTheSystemAllowsAreWritten) {
    for (std::size_t length : {248u, 251u, 255u}) {
        scratch_directory dir;
        const std::string name = std::string(length - 4, 'n') + ".png";
        render_run run({"--size", "8x8", name}, dir.path());
        ASSERT_EQ(run.wait(), 0) << length << " bytes: " << run.errors();
        EXPECT_TRUE(is_png(read_file(dir.path() / name))) << length;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{name}) << length;
    }
    // The same with a name cut inside a character of two bytes.
    scratch_directory dir;
    std::string name;
    while (name.size() < 250) {
        name += "\xc3\xa9";
    }
    name += "e.png";
    render_run run({"--size", "8x8", name}, dir.path());
    ASSERT_EQ(run.wait(), 0) << run.errors();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

TEST(RenderOutput, OutputsThatCannotBeWrittenAreRefusedWithStatusOne) {
    struct refused_case {
        std::string output;
        std::string reason;
    };
    const refused_case cases[] = {
        {"folder", "Is a directory"},
        {"folder/", "is not a file name"},
        {"missing/out.png", "No such file or directory"},
        {"plain/out.png", "Not a directory"},
        {"to-missing.png", "No such file or directory"},
        {"loop.png", "Too many levels of symbolic links"},
        {std::string(252, 'n') + ".png", "File name too long"},
    };
    for (const refused_case &c : cases) {
        scratch_directory dir;
        fs::create_directory(dir.path() / "folder");
        std::ofstream(dir.path() / "plain") << "text";
        fs::create_symlink("missing/out.png", dir.path() / "to-missing.png");
        fs::create_symlink("loop.png", dir.path() / "loop.png");
        const std::vector<std::string> before = sorted_entries(dir);
        render_run run({"--format", "png", c.output}, dir.path());
        EXPECT_EQ(run.wait(), 1) << c.output << ": " << run.errors();
        EXPECT_NE(run.errors().find(c.reason), std::string::npos) << c.output << run.errors();
        EXPECT_TRUE(one_line(run.errors())) << c.output << ": " << run.errors();
        EXPECT_EQ(sorted_entries(dir), before) << c.output;
        EXPECT_TRUE(fs::is_empty(dir.path() / "folder")) << c.output;
    }
}

// The refusal comes when the output is opened, which the program does before it renders.
TEST(OutputFile, RefusesAFolderOrAMissingOneWhenOpened) {
    scratch_directory dir;
    fs::create_directory(dir.path() / "folder");
    for (const fs::path &path : {dir.path() / "folder", dir.path() / "missing" / "out.png"}) {
        const output_file out(path.string());
        EXPECT_FALSE(out.is_open()) << path;
        EXPECT_NE(out.error().find(path.string()), std::string::npos) << out.error();
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder"});
}

// Root writes into any folder, whatever its permissions: as root the program runs as nobody.
TEST(RenderOutput, AFolderWithoutWritePermissionIsRefused) {
    std::vector<std::string> as_user;
    if (geteuid() == 0) {
        as_user = kestrova_test::as_nobody();
        if (as_user.empty()) GTEST_SKIP() << "skipped: root, and setpriv or nobody is missing";
    }
    scratch_directory dir;
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms(0555));
    kestrova_test::launch_options render = render_launch({"locked/out.png"}, dir.path());
    render.args.insert(render.args.begin(), as_user.begin(), as_user.end());
    const kestrova_test::run_result r = kestrova_test::run(render, render_bound);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
    fs::permissions(dir.path() / "locked", fs::perms(0755));
}

// A write that fails part way (here at a file size limit) says why, leaves the file it was to
// replace as it was, and removes its temporary file.
TEST(RenderOutput, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    for (const char *name : {"big.png", "big.pgm"}) {
        scratch_directory dir;
        std::ofstream(dir.path() / name) << "old";
        render_run run({"--size", "300x300", name}, dir.path(), {{RLIMIT_FSIZE, 10000}}, {SIGXFSZ});
        EXPECT_EQ(run.wait(), 1) << name;
        EXPECT_NE(run.errors().find(": File too large"), std::string::npos) << run.errors();
        EXPECT_TRUE(one_line(run.errors())) << run.errors();
        EXPECT_EQ(read_file(dir.path() / name), "old");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
    }
}

TEST(OutputFile, AFailedRenameRemovesTheTemporary) {
    scratch_directory dir;
    const fs::path path = dir.path() / "out.png";
    output_file out(path.string());
    ASSERT_TRUE(out.is_open()) << out.error();
    ASSERT_EQ(std::fputs("image", out.stream()), 1);
    ASSERT_EQ(dir.entries().size(), 1u);
    // Something else takes the name meanwhile, as a folder, which a file cannot replace.
    fs::create_directory(path);
    EXPECT_FALSE(out.commit());
    EXPECT_NE(out.error().find("Is a directory"), std::string::npos) << out.error();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(RenderOutput, AStoppedRunRemovesItsTemporaryAndExitsWithTheSignalsStatus) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        scratch_directory dir;
        // Far too long to finish while the test waits.
        render_run run({"--size", "4096x4096", "--iterations", "65536", "--threads", "2", "x.png"},
                       dir.path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dir.entries().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(dir.entries().size(), 1u) << "no temporary file appeared";
        EXPECT_EQ(dir.entries().front().rfind(".x.png.", 0), 0u) << dir.entries().front();
        ASSERT_EQ(kill(run.pid(), signal_number), 0);
        EXPECT_EQ(run.wait(), 128 + signal_number) << strsignal(signal_number);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << strsignal(signal_number);
    }
}

TEST(RenderOutput, ARunRefusedMemorySaysSoAndLeavesNoFile) {
    if (sanitized) {
        GTEST_SKIP() << "a sanitizer needs more address space than the limit tested here";
    }
    struct starved_case {
        std::vector<std::string> args;
        rlim_t address_space;
        // The run says one of these.
        std::vector<std::string> messages;
    };
    const starved_case cases[] = {
        // The window of rows alone, 14 rows of 524288 slots and exponents, is more than the
        // limit leaves beside the program.
        {{"--size", "65536x8", "--supersample", "8", "--exponents", "x.npy", "--threads", "64",
          "x.png"},
         64u << 20,
         {"out of memory"}},
        // 64 worker threads' stacks do not fit; those started stop at once, far from the end of
        // a render that would take hours. The encoder's threads, started first, take what room
        // there is, so whether the window of rows still fits in what is left, and a worker is
        // refused, or not, depends on the program's own size to a few kilobytes.
        {{"--size", "4096x4096", "--iterations", "65536", "--threads", "64", "x.png"},
         192u << 20,
         {"cannot start the worker threads", "out of memory"}},
    };
    for (const starved_case &c : cases) {
        scratch_directory dir;
        render_run run(c.args, dir.path(), {{RLIMIT_AS, c.address_space}});
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.wait(), 1) << line << ": " << run.errors();
        EXPECT_TRUE(std::any_of(c.messages.begin(), c.messages.end(),
                                [&](const std::string &message) {
                                    return run.errors().find(message) != std::string::npos;
                                }))
            << line << run.errors();
        EXPECT_TRUE(one_line(run.errors())) << line << ": " << run.errors();
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << line;
    }
}

// A reader that stops early, as head and numpy.load do, closes the pipe under the render: a write
// error like any other. Each output is far larger than a pipe holds, so the render is still
// writing when the reader goes, however quick either is: 1 MiB of PGM, 590 KB of PNG and
// 512 KiB of exponents against the 64 KiB a pipe holds.
TEST(RenderOutput, AReaderThatStopsEarlyIsAWriteErrorThatLeavesNoTemporary) {
    struct pipe_case {
        std::string script;
        std::vector<std::string> args;
        std::string message;
        std::vector<std::string> left;
    };
    const std::string to_head = R"({ "$0" "$@"; echo "status $?" >&2; } | head -c 10 >/dev/null)";
    const std::string from_fifo =
        R"(head -c 10 f.npy >/dev/null & "$0" "$@"; echo "status $?" >&2)";
    const pipe_case cases[] = {
        {to_head,
         {"--size", "1024x1024", "--format", "pgm", "-"},
         "cannot write standard output: PGM: Broken pipe",
         {}},
        {to_head,
         {"--size", "2048x2048", "--slots", "--exponents", "x.npy", "-"},
         "cannot write standard output: PNG: Broken pipe",
         {}},
        {from_fifo,
         {"--size", "256x256", "--exponents", "f.npy", "x.png"},
         "cannot write 'f.npy': NumPy array: Broken pipe",
         {"f.npy"}},
    };
    for (const pipe_case &c : cases) {
        scratch_directory dir;
        ASSERT_EQ(mkfifo((dir.path() / "f.npy").c_str(), 0644), 0);
        if (c.left.empty()) {
            fs::remove(dir.path() / "f.npy");
        }
        kestrova_test::launch_options shell;
        shell.args = {"/bin/sh", "-c", c.script, KESTROVA_RENDER_PATH};
        shell.args.insert(shell.args.end(), c.args.begin(), c.args.end());
        shell.directory = dir.path().string();
        shell.out = kestrova_test::output::discard;
        const kestrova_test::run_result r = kestrova_test::run(shell, render_bound);
        const std::string line = ::testing::PrintToString(c.args);
        const std::size_t status = r.err.rfind("status ");
        ASSERT_NE(status, std::string::npos) << line << ": " << r.err;
        EXPECT_EQ(r.err.substr(status), "status 1\n") << line << ": " << r.err;
        const std::string errors = r.err.substr(0, status);
        EXPECT_NE(errors.find(c.message), std::string::npos) << line << ": " << errors;
        EXPECT_TRUE(one_line(errors)) << line << ": " << errors;
        EXPECT_EQ(sorted_entries(dir), c.left) << line;
    }
}

// A terminal would show the image's bytes as text, and take some of them as commands: standard
// output on one, or a terminal named as a file, is refused before anything is written.
TEST(RenderOutput, ATerminalIsRefusedBeforeAnythingIsWritten) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string name = ptsname(terminal);
    const int other_end = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other_end, 0);
    struct terminal_case {
        std::vector<std::string> args;
        std::string message;
    };
    const terminal_case cases[] = {
        {{"--size", "8x8", "-"}, "OUTPUT: standard output is a terminal"},
        {{"--size", "8x8", "--exponents", "/dev/stdout", "x.png"},
         "--exponents: cannot write '/dev/stdout': it is a terminal"},
        {{"--size", "8x8", "--format", "png", name}, "'" + name + "': it is a terminal"},
    };
    for (const terminal_case &c : cases) {
        scratch_directory dir;
        std::vector<std::string> words = {KESTROVA_RENDER_PATH};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        kestrova_test::launch_options render = render_launch(c.args, dir.path());
        render.function = [&] {
            dup2(other_end, STDOUT_FILENO);
            execv(argv[0], argv.data());
            return 127;
        };
        const kestrova_test::run_result r = kestrova_test::run(render, render_bound);
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 1) << line << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << ": " << r.err;
        EXPECT_TRUE(one_line(r.err)) << line << ": " << r.err;
        char byte = 0;
        EXPECT_EQ(read(terminal, &byte, 1), -1) << line << ": the terminal was written to";
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << line;
    }
    close(other_end);
    close(terminal);
}

// A rename replaces a file whatever its mode, for root too: a read-only OUTPUT or FILE, named or
// reached through a link, is refused before the render and stays as it was.
TEST(RenderOutput, AReadOnlyFileIsRefusedAndKept) {
    struct read_only_case {
        std::vector<std::string> args;
        std::string message;
    };
    const read_only_case cases[] = {
        {{"--size", "8x8", "kept.png"}, "OUTPUT: cannot write 'kept.png': the file is read-only"},
        {{"--size", "8x8", "link.png"}, "OUTPUT: cannot write 'link.png': the file is read-only"},
        {{"--size", "8x8", "--exponents", "kept.png", "--format", "png", "new"},
         "--exponents: cannot write 'kept.png': the file is read-only"},
    };
    for (const read_only_case &c : cases) {
        scratch_directory dir;
        std::ofstream(dir.path() / "kept.png") << "old";
        fs::permissions(dir.path() / "kept.png", fs::perms(0444));
        fs::create_symlink("kept.png", dir.path() / "link.png");
        render_run run(c.args, dir.path());
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.wait(), 1) << line << ": " << run.errors();
        EXPECT_NE(run.errors().find(c.message), std::string::npos) << line << ": " << run.errors();
        EXPECT_TRUE(one_line(run.errors())) << line << ": " << run.errors();
        EXPECT_EQ(read_file(dir.path() / "kept.png"), "old") << line;
        EXPECT_EQ(fs::status(dir.path() / "kept.png").permissions(), fs::perms(0444)) << line;
        EXPECT_EQ(sorted_entries(dir), (std::vector<std::string>{"kept.png", "link.png"})) << line;
    }
    // A write permission for anyone is enough for root, which the mode does not stop.
    if (geteuid() == 0) {
        scratch_directory dir;
        std::ofstream(dir.path() / "kept.png") << "old";
        fs::permissions(dir.path() / "kept.png", fs::perms(0464));
        render_run run({"--size", "8x8", "kept.png"}, dir.path());
        EXPECT_EQ(run.wait(), 0) << run.errors();
        EXPECT_TRUE(is_png(read_file(dir.path() / "kept.png")));
    }
}

// The exponents and the image in one file would overwrite each other, however the two names are
// spelled; a film is checked frame by frame before its first frame is written.
TEST(RenderOutput, ExponentsInOutputsFileUnderAnotherNameAreRefused) {
    struct same_file_case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<std::string> film = {"--frames", "12", "--to", "3:4,3:4", "--format", "png"};
    auto film_with = [&](const std::string &exponents, const std::string &output) {
        std::vector<std::string> args = film;
        args.insert(args.end(), {"--exponents", exponents, output});
        return args;
    };
    const same_file_case cases[] = {
        {{"--exponents", "./o.png", "o.png"}, 2},
        {{"--exponents", "sub/../o.png", "o.png"}, 2},
        {{"--exponents", "link.png", "o.png"}, 2},
        {{"--exponents", "hard.png", "o.png"}, 2},
        {{"--exponents", "here/new.png", "new.png"}, 2},
        {{"--exponents", "/dev/stdout", "-"}, 2},
        {film_with("f%01d.png", "f%d.png"), 2},
        // Frames 0 to 9 have names of their own; frame 10 has one name for both.
        {film_with("./f%02d.png", "f%d.png"), 2},
        // Alike, but other files.
        {{"--exponents", "sub/o.png", "o.png"}, 0},
        {film_with("sub/f%d.png", "f%d.png"), 0},
    };
    for (const same_file_case &c : cases) {
        scratch_directory dir;
        const fs::path &d = dir.path();
        fs::create_directory(d / "sub");
        std::ofstream(d / "o.png") << "old";
        fs::create_symlink("o.png", d / "link.png");
        fs::create_hard_link(d / "o.png", d / "hard.png");
        fs::create_directory_symlink(".", d / "here");
        const std::vector<std::string> before = sorted_entries(dir);
        std::vector<std::string> args = {"--size", "8x8", "--iterations", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        render_run run(args, d);
        const std::string line = ::testing::PrintToString(c.args);
        ASSERT_EQ(run.wait(), c.status) << line << ": " << run.errors();
        if (c.status == 0) {
            continue;
        }
        EXPECT_NE(run.errors().find("--exponents: FILE must not be OUTPUT"), std::string::npos)
            << line << ": " << run.errors();
        EXPECT_TRUE(one_line(run.errors())) << line << ": " << run.errors();
        EXPECT_EQ(sorted_entries(dir), before) << line;
        EXPECT_EQ(read_file(d / "o.png"), "old") << line;
    }
}

}  // namespace
