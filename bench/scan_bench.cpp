// The scan of every pattern up to length 16 over the 0..4 square at 128 x 128 and N = 256, scored,
// on all available cores and on one; and the same candidates at N = 2, where the rendering is
// next to nothing and what is left is the scan's own cost per candidate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "tools/render.h"
#include "tools/scan.h"

namespace {

scan_plan every_pattern(int iterations) {
    scan_plan plan;
    plan.base.a_min = 0.0;
    plan.base.a_max = 4.0;
    plan.base.b_min = 0.0;
    plan.base.b_max = 4.0;
    plan.base.iterations = iterations;
    plan.sequences = scan_patterns(16);
    return plan;
}

void scan_to_16(benchmark::State &state) {
    const scan_plan plan = every_pattern(static_cast<int>(state.range(0)));
    const int threads = state.range(1) == 0 ? available_processors() : 1;
    const std::atomic<std::int32_t> stop{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_scan(plan, 0, 1, threads, stop).data());
    }
    const double candidates = static_cast<double>(plan.candidate_count());
    state.counters["threads"] = threads;
    state.counters["candidates/s"] =
        benchmark::Counter(candidates, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["steps/s"] =
        benchmark::Counter(candidates * plan.width * plan.height * plan.base.iterations,
                           benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// N, and 0 for all available cores or 1 for one.
BENCHMARK(scan_to_16)
    ->Args({256, 0})
    ->Args({256, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
