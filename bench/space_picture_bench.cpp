// A ray-marched picture of a three-rate Lyapunov field (BCABA over 2..4 on every axis, the
// surface lambda = -0.75, N = 128, a plain loop standing in for the vectorised kernel): the march
// with empty space skipped by the coarse lattice, on one thread and on the machine's threads,
// against the naive march, the same rays stepping through every sample with the field asked one
// point a call. Reports the pixels in which the two differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "space/ray_picture.h"

namespace {

constexpr int width = 320;
constexpr int height = 240;

// lambda of the logistic map forced by the sequence, x0 = 0.5, a warm-up of 32 steps, N = 128
// measured, the product renormalised every eight steps and its logarithm taken once.
struct lyapunov_field : field_sampler {
    std::string sequence = "BCABA";
    int warm_up = 32;
    int iterations = 128;
    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        for (std::size_t n = 0; n < count; ++n) {
            const double rate[3] = {a[n], b[n], c[n]};
            const std::size_t length = sequence.size();
            double x = 0.5;
            std::size_t k = 0;
            for (int w = 0; w < warm_up; ++w, ++k) {
                const double r = rate[sequence[k % length] - 'A'];
                x = r * x * (1 - x);
            }
            double product = 1.0;
            int exponent = 0;
            for (int step = 0; step < iterations; ++step, ++k) {
                const double r = rate[sequence[k % length] - 'A'];
                x = r * x * (1 - x);
                product *= std::fabs(r * (1 - 2 * x));
                if ((step & 7) == 7) {
                    int e;
                    product = std::frexp(product, &e);
                    exponent += e;
                }
            }
            lambda[n] = (std::log(product) + exponent * std::log(2.0)) / iterations;
        }
    }
};

// The same field asked for one point a call, as a march that samples each step in turn does.
struct one_at_a_time : field_sampler {
    const field_sampler &field;
    explicit one_at_a_time(const field_sampler &f) : field(f) {}
    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        for (std::size_t n = 0; n < count; ++n) {
            field.sample(a + n, b + n, c + n, 1, lambda + n);
        }
    }
};

picture_settings settings() {
    picture_settings s;
    s.box = {2.0, 4.0, 2.0, 4.0, 2.0, 4.0};
    s.threshold = -0.75;
    s.width = width;
    s.height = height;
    s.steps = 256;
    return s;
}

std::vector<unsigned char> render(const picture_settings &s, const field_sampler &field,
                                  int threads) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(s.width) * s.height * 3);
    const ray_picture picture(s, field);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int row = t; row < s.height; row += threads) {
                picture.render_rows(row, row + 1,
                                    &rgb[static_cast<std::size_t>(row) * s.width * 3]);
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    return rgb;
}

const lyapunov_field lyapunov;

const std::vector<unsigned char> &naive_picture() {
    static const std::vector<unsigned char> rgb = [] {
        picture_settings s = settings();
        s.coarse_cells = 0;
        return render(s, one_at_a_time(lyapunov), 1);
    }();
    return rgb;
}

// Arguments: threads, coarse cells a side, the margin in hundredths.
void BM_picture_skipping(benchmark::State &state) {
    const int threads = static_cast<int>(state.range(0));
    picture_settings s = settings();
    s.coarse_cells = static_cast<int>(state.range(1));
    s.margin = static_cast<double>(state.range(2)) / 100.0;
    std::vector<unsigned char> rgb;
    for (auto _ : state) {
        rgb = render(s, lyapunov, threads);
    }
    const std::vector<unsigned char> &naive = naive_picture();
    long differing = 0;
    for (std::size_t n = 0; n < rgb.size(); n += 3) {
        differing += !std::equal(&rgb[n], &rgb[n] + 3, &naive[n]);
    }
    state.counters["pixels_unlike_naive"] = static_cast<double>(differing);
}

void BM_picture_naive(benchmark::State &state) {
    picture_settings s = settings();
    s.coarse_cells = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(render(s, one_at_a_time(lyapunov), 1).data());
    }
}

int machine_threads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

BENCHMARK(BM_picture_skipping)
    ->ArgNames({"threads", "cells", "margin_percent"})
    ->Args({1, 64, 50})
    ->Args({machine_threads(), 64, 50})
    ->Args({1, 32, 25})
    ->Args({1, 64, 25})
    ->Args({1, 32, 50})
    ->Args({1, 32, 100})
    ->Args({1, 64, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_picture_naive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
