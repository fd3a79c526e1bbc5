// Whole renders as kestrova-render does them, at N = 512 on 1, 2, 4, ... and all available cores:
// wall-clock and CPU time.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "engine/kernel_target.h"
#include "tools/render.h"

namespace {

void whole_image(benchmark::State &state) {
    render_options options;
    options.width = static_cast<int>(state.range(0));
    options.height = options.width;
    options.view.iterations = 512;
    options.threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(render_slots(options).data());
    }
    const double steps =
        static_cast<double>(options.width) * options.height * options.view.iterations;
    state.counters["steps/s"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}

// The control: T threads that share nothing, each rendering its own band of side / T rows with
// one worker. What the machine itself loses when T cores work at once (a lower clock, cores
// shared with other virtual machines) shows here as well; what the program's threads cost on
// top of that is the difference between the two.
void independent_bands(benchmark::State &state) {
    const int threads = static_cast<int>(state.range(1));
    render_options options;
    options.width = static_cast<int>(state.range(0));
    options.height = options.width / threads;
    options.view.iterations = 512;
    options.threads = 1;
    for (auto _ : state) {
        std::vector<std::thread> bands;
        for (int i = 0; i < threads; ++i) {
            bands.emplace_back(
                [&options] { benchmark::DoNotOptimize(render_slots(options).data()); });
        }
        for (std::thread &band : bands) {
            band.join();
        }
    }
    const double steps =
        static_cast<double>(options.width) * options.height * threads * options.view.iterations;
    state.counters["steps/s"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}

void sizes_and_threads(benchmark::internal::Benchmark *b) {
    const int cores = available_processors();
    for (int side : {384, 2048}) {
        for (int threads = 1; threads < cores; threads *= 2) {
            b->Args({side, threads});
        }
        b->Args({side, cores});
    }
    b->ArgNames({"side", "threads"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK(whole_image)->Apply(sizes_and_threads);
BENCHMARK(independent_bands)->Apply(sizes_and_threads);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("kernel", kernel_target_name(current_kernel_target()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
