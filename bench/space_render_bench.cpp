// kestrova-render's --render3d: a 1920 x 1080 picture of BCABA's solid over 2 to 4 on every axis,
// N = 128 after 32 warm-up steps, the surface at -0.75, with the engine's field (the vectorised
// kernel, each lane its own b and c) and kestrova-render's march (empty space skipped by the 64^3
// coarse lattice, 256 steps a side), against the naive march: no skipping, and the field asked
// one point a call by the plain loop. Rows are shared by the threads as kestrova-render shares
// them; the naive picture is drawn once. Reports the pixels in which the two differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/point_exponents.h"
#include "space/lyapunov_field.h"
#include "space/ray_picture.h"
#include "tools/render_options.h"

namespace {

lyap_view bcaba() {
    lyap_view view;
    view.sequence = "BCABA";
    view.warm_up = 32;
    view.iterations = 128;
    return view;
}

picture_settings settings() {
    picture_settings s = default_space_picture();
    s.box = {2.0, 4.0, 2.0, 4.0, 2.0, 4.0};
    s.width = 1920;
    s.height = 1080;
    return s;
}

// The plain loop, one point a call, as a march that samples each step in turn does.
struct plain_one_at_a_time : field_sampler {
    point_exponents exponents{bcaba()};
    void sample(const double *a, const double *b, const double *c, std::size_t count,
                double *lambda) const override {
        for (std::size_t n = 0; n < count; ++n) {
            exponents.compute_plain(a + n, b + n, c + n, 1, lambda + n);
        }
    }
};

std::vector<unsigned char> render(const picture_settings &s, const field_sampler &field,
                                  int threads) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(s.width) * s.height * 3);
    const ray_picture picture(s, field);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int row = next.fetch_add(1); row < s.height; row = next.fetch_add(1)) {
                picture.render_row(row, &rgb[static_cast<std::size_t>(row) * s.width * 3]);
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    return rgb;
}

int machine_threads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

const std::vector<unsigned char> &naive_picture() {
    static const std::vector<unsigned char> rgb = [] {
        picture_settings s = settings();
        s.coarse_cells = 0;
        return render(s, plain_one_at_a_time{}, machine_threads());
    }();
    return rgb;
}

void BM_render3d(benchmark::State &state) {
    const lyapunov_field field(bcaba());
    std::vector<unsigned char> rgb;
    for (auto _ : state) {
        rgb = render(settings(), field, static_cast<int>(state.range(0)));
    }
    const std::vector<unsigned char> &naive = naive_picture();
    long differing = 0;
    for (std::size_t n = 0; n < rgb.size(); n += 3) {
        differing += !std::equal(&rgb[n], &rgb[n] + 3, &naive[n]);
    }
    state.counters["pixels_unlike_naive"] = static_cast<double>(differing);
}

void BM_render3d_naive(benchmark::State &state) {
    picture_settings s = settings();
    s.coarse_cells = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            render(s, plain_one_at_a_time{}, static_cast<int>(state.range(0))).data());
    }
}

}  // namespace

BENCHMARK(BM_render3d)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(machine_threads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_render3d_naive)
    ->ArgName("threads")
    ->Arg(machine_threads())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
