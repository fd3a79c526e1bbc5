// Volumes of the three-rate space as kestrova-render writes them: N^3 exponents of BCABA over
// 2 to 4 on every axis at 128 iterations, on all available cores, written to a file on disk and
// synced (the whole-or-nothing output), and the same computed into a sink that keeps nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/output_file.h"
#include "tools/render.h"
#include "tools/volume.h"

namespace {

render_options volume_options(int side, npy_type type) {
    render_options o;
    o.width = side;
    o.height = side;
    o.slices = side;
    o.view.c = 2.0;
    o.c_max = 4.0;
    o.c_range = true;
    o.view.sequence = "BCABA";
    o.view.iterations = 128;
    o.volume_type = type;
    o.threads = available_processors();
    return o;
}

void count_steps(benchmark::State &state, const render_options &o) {
    const double steps = static_cast<double>(o.width) * o.height * o.slices * o.view.iterations;
    state.counters["steps/s"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = o.threads;
}

// The whole command's work: OUTPUT opened, the volume rendered and written, the file synced and
// renamed into place. The folder is KESTROVA_BENCH_DIR, or the current one.
void written_to_disk(benchmark::State &state) {
    const render_options o =
        volume_options(static_cast<int>(state.range(0)),
                       state.range(1) == 32 ? npy_type::float32 : npy_type::float64);
    const char *dir = std::getenv("KESTROVA_BENCH_DIR");
    const std::string path =
        (std::filesystem::path(dir != nullptr ? dir : ".") / "kestrova-volume-bench.npy").string();
    for (auto _ : state) {
        output_file out(path);
        if (!out.is_open() || !render_volume(o, out.stream(), {}).message.empty() ||
            !out.commit()) {
            state.SkipWithError("the volume could not be written");
            break;
        }
    }
    std::filesystem::remove(path);
    count_steps(state, o);
}

// The rendering alone: every row handed over and dropped.
void computed(benchmark::State &state) {
    const render_options o = volume_options(static_cast<int>(state.range(0)), npy_type::float32);
    for (auto _ : state) {
        double sum = 0;
        stream_volume(o, 0, o.slices,
                      [&](int, int, const double *exponents) { sum += exponents[0]; });
        benchmark::DoNotOptimize(sum);
    }
    count_steps(state, o);
}

BENCHMARK(written_to_disk)
    ->ArgNames({"side", "bits"})
    ->Args({256, 32})
    ->Args({512, 32})
    ->Args({256, 64})
    ->Args({512, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(computed)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
