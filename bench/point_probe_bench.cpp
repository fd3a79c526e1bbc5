// The Inspector's probe of one pixel, as the Inspector's thread computes it at each move of the
// pointer: from the start-up view's 16 iterations to 65536 with a warm-up of 65536.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/lyap_view.h"
#include "engine/point_probe.h"

namespace {

// Arguments: the iterations and the warm-up.
void probe_one_pixel(benchmark::State &state) {
    lyap_view view;
    view.iterations = static_cast<std::int32_t>(state.range(0));
    view.warm_up = static_cast<std::int32_t>(state.range(1));
    int column = 0;
    for (auto _ : state) {
        // A pixel of a chaotic part of the start-up view, and its neighbours, one per probe.
        benchmark::DoNotOptimize(probe_pixel(view, 384, 384, 8, 200 + column, 100));
        column = (column + 1) % 64;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(probe_one_pixel)
    ->Args({16, 0})
    ->Args({512, 0})
    ->Args({65536, 0})
    ->Args({65536, 65536})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
