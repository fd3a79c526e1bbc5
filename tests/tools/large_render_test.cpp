// Tests of kestrova-render's large renders: memory that does not grow with the image, smooth
// images, bands that stitch, films, exponents and stopping.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/tools/render_process.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Runs kestrova-render with `args` in `directory` to its end and returns its peak resident
// memory in KiB, or -1 if it did not exit with status 0.
long peak_memory_kib(const std::vector<std::string> &args, const fs::path &directory) {
    std::vector<std::string> words = {KESTROVA_RENDER_PATH, "--quiet"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

TEST(LargeRender, MemoryDoesNotGrowWithTheImage) {
    // The tall image's colours alone are 48 MiB and its slots 16 MiB; a render that held either
    // would grow by far more than the bound.
    scratch_directory dir;
    const std::vector<std::string> view = {"--iterations", "2", "--threads", "2"};
    auto peak = [&](const std::string &size, const std::string &output) {
        std::vector<std::string> args = view;
        args.insert(args.end(), {"--size", size, output});
        return peak_memory_kib(args, dir.path());
    };
    const long short_image = peak("256x4096", "short.png");
    const long tall_image = peak("256x65536", "tall.png");
    ASSERT_GT(short_image, 0);
    ASSERT_GT(tall_image, 0);
    EXPECT_LT(tall_image - short_image, 4 * 1024)
        << "256x4096: " << short_image << " KiB, 256x65536: " << tall_image << " KiB";
    const long exponents = peak_memory_kib({"--iterations", "2", "--threads", "2", "--size",
                                            "256x65536", "--exponents", "tall.npy", "tall.png"},
                                           dir.path());
    EXPECT_LT(exponents - short_image, 4 * 1024) << "with --exponents: " << exponents << " KiB";
    EXPECT_EQ(fs::file_size(dir.path() / "tall.npy"), 128u + 256u * 65536u * 8u);
}

}  // namespace
