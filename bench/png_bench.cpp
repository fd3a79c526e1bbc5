// What writing a PNG costs against writing the same view to PGM: the built kestrova-render run
// whole, as a person runs it, on the colour image and on its PGM side by side, with the size of
// each file. Run with --benchmark_filter to pick sizes; the PGM holds the render alone, so the
// ratio of the two is what the encoder adds. And a coloured poster against the palette's, the
// ratio of the two what painting adds. KESTROVA_RENDER names another kestrova-render to run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Renders a square view of `side` at N = `iterations` on `threads` to `output`, with the
// options `more`; its size, or -1.
long long render_to(int side, int iterations, int threads, const fs::path &output,
                    const std::vector<std::string> &more = {}) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const char *other = std::getenv("KESTROVA_RENDER");
    std::vector<std::string> words = {other != nullptr ? other : KESTROVA_RENDER_PATH,
                                      "--quiet",
                                      "--size",
                                      size,
                                      "--iterations",
                                      std::to_string(iterations),
                                      "--threads",
                                      std::to_string(threads),
                                      output.string()};
    words.insert(words.end() - 1, more.begin(), more.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<long long>(fs::file_size(output));
}

// range(0) the side, range(1) N, range(2) the threads, range(3) 1 for PNG, 0 for PGM.
void render_file(benchmark::State &state) {
    const fs::path output =
        fs::temp_directory_path() / ("kestrova-png-bench-" + std::to_string(::getpid()) +
                                     (state.range(3) != 0 ? ".png" : ".pgm"));
    long long bytes = 0;
    for (auto _ : state) {
        bytes = render_to(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                          static_cast<int>(state.range(2)), output);
        if (bytes < 0) {
            state.SkipWithError("kestrova-render failed");
            break;
        }
    }
    fs::remove(output);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Each PNG beside its PGM, so that the machine's drift shows in both.
BENCHMARK(render_file)
    ->ArgNames({"side", "N", "threads", "png"})
    ->Args({8192, 64, 15, 1})
    ->Args({8192, 64, 15, 0})
    ->Args({1024, 64, 15, 1})
    ->Args({1024, 64, 15, 0})
    ->Args({16384, 64, 15, 1})
    ->Args({16384, 64, 15, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The colourings of a poster: range(3) picks one.
const std::vector<std::string> colourings[] = {
    {},
    {"--colouring", "Markus"},
    {"--colouring", "Markus", "--mapping", "equalise"},
    {"--colouring", "Markus", "--relief", "315,45,0.5"},
};

// A poster of the start-up view, by the palette or a colouring; range(0) the side, range(1) N,
// range(2) the threads, range(3) the colouring: 0 the palette, 1 linear, 2 equalise, 3 relief.
void poster(benchmark::State &state) {
    const fs::path output = fs::temp_directory_path() /
                            ("kestrova-poster-bench-" + std::to_string(::getpid()) + ".png");
    for (auto _ : state) {
        if (render_to(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      static_cast<int>(state.range(2)), output, colourings[state.range(3)]) < 0) {
            state.SkipWithError("kestrova-render failed");
            break;
        }
    }
    fs::remove(output);
}

BENCHMARK(poster)
    ->ArgNames({"side", "N", "threads", "colouring"})
    ->ArgsProduct({{4096}, {16, 128}, {6}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
