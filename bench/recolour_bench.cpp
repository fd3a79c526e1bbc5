// Recolouring a finished 1920 x 1080 image: the painter over a field of real exponents (the
// README's Zircon Zity), per mapping, with and without relief, on one thread and split by rows
// over the machine's threads; and the lattice that equalise samples, computed once per view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/colour_painter.h"
#include "engine/colour_presets.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

lyap_view zircon_zity() {
    lyap_view v;
    v.a_min = 3.4;
    v.a_max = 4.0;
    v.b_min = 2.5;
    v.b_max = 3.4;
    v.iterations = 512;
    v.sequence = "BBBBBBAAAAAA";
    v.warm_up = 600;
    v.contrast = 300.0;
    return v;
}

int machine_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The view's exponents at 1920 x 1080, computed once on all threads.
const std::vector<double> &field() {
    static const std::vector<double> lambda = [] {
        const render_job job(zircon_zity(), width, height);
        std::vector<unsigned char> slots(static_cast<std::size_t>(width) * height);
        std::vector<double> exponents(slots.size());
        const std::atomic<std::int32_t> never{0};
        const int threads = machine_threads();
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                job.render(i, threads, slots.data(), width, exponents.data(), width, never);
            });
        }
        for (std::thread &t : workers) t.join();
        return exponents;
    }();
    return lambda;
}

void paint_rows(const colour_painter &painter, const std::vector<double> &lambda,
                unsigned char *rgb, int first, int stride) {
    for (int r = first; r < height; r += stride) {
        const double *row = lambda.data() + static_cast<std::size_t>(r) * width;
        painter.paint_row(r > 0 ? row - width : nullptr, row,
                          r + 1 < height ? row + width : nullptr, width,
                          rgb + static_cast<std::size_t>(r) * width * 3);
    }
}

// range(0): the mapping, or 3 for the default colouring (the palette's slots); range(1): relief
// strength in tenths; range(2): threads, 0 for all of the machine's.
void recolour(benchmark::State &state) {
    lyap_view view = zircon_zity();
    if (state.range(0) < 3) {
        apply_colour_preset(*find_colour_preset("Markus"), view);
        view.colours.mapping = static_cast<colour_mapping>(state.range(0));
        view.colours.relief.strength = static_cast<double>(state.range(1)) / 10.0;
    }
    const std::vector<double> &lambda = field();
    const exponent_distribution distribution = sample_distribution(view);
    const colour_painter painter(view, distribution);
    const int threads = state.range(2) == 0 ? machine_threads() : static_cast<int>(state.range(2));
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (auto _ : state) {
        if (threads == 1) {
            paint_rows(painter, lambda, rgb.data(), 0, 1);
        } else {
            std::vector<std::thread> workers;
            for (int i = 0; i < threads; ++i) {
                workers.emplace_back(paint_rows, std::cref(painter), std::cref(lambda), rgb.data(),
                                     i, threads);
            }
            for (std::thread &t : workers) t.join();
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void recolour_cases(benchmark::internal::Benchmark *b) {
    for (const int threads : {1, 0}) {
        b->Args({3, 0, threads});
        for (const int mapping : {0, 1, 2}) {
            for (const int relief : {0, 5}) {
                b->Args({mapping, relief, threads});
            }
        }
    }
    b->ArgNames({"mapping", "relief", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The 256 x 256 lattice of the view that equalise maps by, on one thread.
void lattice(benchmark::State &state) {
    const lyap_view view = zircon_zity();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sample_distribution(view).order.data());
    }
}

}  // namespace

BENCHMARK(recolour)->Apply(recolour_cases);
BENCHMARK(lattice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
