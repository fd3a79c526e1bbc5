// One core: pixel-steps per second and steps per cycle of the plain pass and of the vectorised pass
// on each instruction set, of the vectorised pass with other rate sequences and warm-ups, and of
// the vectorised pass keeping each pixel's exponent beside its slot.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/core_clock.h"
#include "engine/kernel_target.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

constexpr int side = 192;

struct region {
    double a_min, a_max, b_min, b_max;
};
const region default_region{2.0, 4.0, 2.0, 4.0};

// Single-worker passes over a region, the default view's unless given, at side x side pixels.
// Steps per cycle, warm-up steps included, are counted against the thread's CPU time and the
// measured core clock.
void run_pass(benchmark::State &state, int iterations, render_pass pass,
              const std::string &sequence = "AB", int warm_up = 0, const region &r = default_region,
              bool keep_exponents = false) {
    std::vector<unsigned char> image(side * side);
    std::vector<double> exponents(keep_exponents ? side * side : 0);
    lyap_view view;
    view.iterations = iterations;
    view.a_min = r.a_min;
    view.a_max = r.a_max;
    view.b_min = r.b_min;
    view.b_max = r.b_max;
    view.sequence = sequence_in_capitals(sequence);
    view.warm_up = warm_up;
    if (view.sequence.empty() || warm_up < 0 || warm_up > lyap_view::max_warm_up) {
        state.SkipWithError("not a valid sequence and warm-up");
        return;
    }
    const render_job job(view, side, side);
    const std::atomic<std::int32_t> never{0};
    const double start = thread_cpu_seconds();
    for (auto _ : state) {
        job.render(0, 1, image.data(), side, keep_exponents ? exponents.data() : nullptr, side,
                   never, pass);
        benchmark::DoNotOptimize(image.data());
        benchmark::DoNotOptimize(exponents.data());
        benchmark::ClobberMemory();
    }
    const double cpu = thread_cpu_seconds() - start;
    const double steps = static_cast<double>(side) * side * (iterations + warm_up);
    state.counters["steps/s"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
    const double hz = core_clock_hz();
    if (hz > 0.0 && cpu > 0.0) {
        state.counters["steps/cycle"] =
            steps * static_cast<double>(state.iterations()) / (cpu * hz);
    }
}

void plain(benchmark::State &state) {
    run_pass(state, static_cast<int>(state.range(0)), render_pass::plain);
}

void vectorised(benchmark::State &state, kernel_target target) {
    if (!kernel_target_supported(target)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    set_kernel_target(target);
    run_pass(state, static_cast<int>(state.range(0)), render_pass::vectorised);
}

// The vectorised pass on the best instruction set with range(0) steps, keeping the exponents where
// range(1) is 1: what the program's workers and kestrova-render pay for them.
void exponents(benchmark::State &state) {
    run_pass(state, static_cast<int>(state.range(0)), render_pass::vectorised, "AB", 0,
             default_region, state.range(1) != 0);
}

void exponent_cases(benchmark::internal::Benchmark *b) {
    for (const int iterations : {2, 16, 128}) {
        for (const int keep : {0, 1}) {
            b->Args({iterations, keep});
        }
    }
    b->ArgNames({"N", "exponents"})->Unit(benchmark::kMillisecond);
}

// A random sequence of 256 letters, the same in every run.
std::string random_sequence() {
    std::mt19937 random(18);
    std::string letters;
    for (int k = 0; k < 256; ++k) {
        letters += random() % 2 == 0 ? 'A' : 'B';
    }
    return letters;
}

// The vectorised pass on the best instruction set with sequence range(0) of this table,
// range(1) steps and a warm-up of range(2), over region range(3): the default view's, or one
// where no orbit lands on h, so that every pixel is the kernel's. "AB" is the baseline of the
// others; the last three take the rate c, 3, at their C-steps.
const std::string sequences_table[] = {"AB",  "BA", "AABAB", "BBBBBBAAAAAA", random_sequence(),
                                       "AAB", "A",  "B",     "ABBBCA",       "BCABA",
                                       "AC"};
const region sequence_regions[] = {default_region, {3.4, 4.0, 2.5, 3.4}};

void sequence(benchmark::State &state) {
    const std::string &letters = sequences_table[state.range(0)];
    state.SetLabel(letters.size() > 12 ? "random256" : letters);
    run_pass(state, static_cast<int>(state.range(1)), render_pass::vectorised, letters,
             static_cast<int>(state.range(2)), sequence_regions[state.range(3)]);
}

void sequence_cases(benchmark::internal::Benchmark *b) {
    for (const auto &[iterations, warm_up] :
         {std::pair{16, 0}, std::pair{128, 0}, std::pair{512, 0}, std::pair{128, 15},
          std::pair{128, 1000}}) {
        for (int k = 0; k < static_cast<int>(std::size(sequences_table)); ++k) {
            for (int r = 0; r < static_cast<int>(std::size(sequence_regions)); ++r) {
                b->Args({k, iterations, warm_up, r});
            }
        }
    }
    b->ArgNames({"sequence", "N", "W", "region"})->Unit(benchmark::kMillisecond);
}

void iteration_counts(benchmark::internal::Benchmark *b) {
    b->Arg(2)->Arg(16)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
}

#if defined(__x86_64__)
// The multiply-bound limit of this core: twelve independent chains of vector multiplies. A step
// takes 3.5 multiplies on average (an a-step 4, a b-step 3), so the limit in steps per cycle is
// the lane-multiplies per cycle divided by 3.5.
template <int lanes>
void multiply_peak(benchmark::State &state) {
    if (!kernel_target_supported(lanes == 8 ? kernel_target::avx512 : kernel_target::avx2)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    constexpr long rounds = 1'000'000;
    const double start = thread_cpu_seconds();
    for (auto _ : state) {
        for (long i = 0; i < rounds; ++i) {
            if constexpr (lanes == 8) {
                asm volatile(
                    "vmulpd %%zmm0, %%zmm1, %%zmm1\n\tvmulpd %%zmm0, %%zmm2, %%zmm2\n\t"
                    "vmulpd %%zmm0, %%zmm3, %%zmm3\n\tvmulpd %%zmm0, %%zmm4, %%zmm4\n\t"
                    "vmulpd %%zmm0, %%zmm5, %%zmm5\n\tvmulpd %%zmm0, %%zmm6, %%zmm6\n\t"
                    "vmulpd %%zmm0, %%zmm7, %%zmm7\n\tvmulpd %%zmm0, %%zmm8, %%zmm8\n\t"
                    "vmulpd %%zmm0, %%zmm9, %%zmm9\n\tvmulpd %%zmm0, %%zmm10, %%zmm10\n\t"
                    "vmulpd %%zmm0, %%zmm11, %%zmm11\n\tvmulpd %%zmm0, %%zmm12, %%zmm12" ::
                        : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                          "xmm10", "xmm11", "xmm12");
            } else {
                asm volatile(
                    "vmulpd %%ymm0, %%ymm1, %%ymm1\n\tvmulpd %%ymm0, %%ymm2, %%ymm2\n\t"
                    "vmulpd %%ymm0, %%ymm3, %%ymm3\n\tvmulpd %%ymm0, %%ymm4, %%ymm4\n\t"
                    "vmulpd %%ymm0, %%ymm5, %%ymm5\n\tvmulpd %%ymm0, %%ymm6, %%ymm6\n\t"
                    "vmulpd %%ymm0, %%ymm7, %%ymm7\n\tvmulpd %%ymm0, %%ymm8, %%ymm8\n\t"
                    "vmulpd %%ymm0, %%ymm9, %%ymm9\n\tvmulpd %%ymm0, %%ymm10, %%ymm10\n\t"
                    "vmulpd %%ymm0, %%ymm11, %%ymm11\n\tvmulpd %%ymm0, %%ymm12, %%ymm12" ::
                        : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                          "xmm10", "xmm11", "xmm12");
            }
        }
    }
    asm volatile("vzeroupper");
    const double cpu = thread_cpu_seconds() - start;
    const double lane_multiplies = 12.0 * lanes * rounds * static_cast<double>(state.iterations());
    const double hz = core_clock_hz();
    if (hz > 0.0 && cpu > 0.0) {
        state.counters["lane-muls/cycle"] = lane_multiplies / (cpu * hz);
        state.counters["steps/cycle limit"] = lane_multiplies / (cpu * hz) / 3.5;
    }
}
BENCHMARK(multiply_peak<4>)->Name("multiply_peak/ymm")->Unit(benchmark::kMillisecond);
BENCHMARK(multiply_peak<8>)->Name("multiply_peak/zmm")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(plain)->Apply(iteration_counts);
BENCHMARK_CAPTURE(vectorised, portable, kernel_target::portable)->Apply(iteration_counts);
BENCHMARK_CAPTURE(vectorised, avx2, kernel_target::avx2)->Apply(iteration_counts);
BENCHMARK_CAPTURE(vectorised, avx512, kernel_target::avx512)->Apply(iteration_counts);
BENCHMARK(sequence)->Apply(sequence_cases);
BENCHMARK(exponents)->Apply(exponent_cases);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("core clock (GHz, measured)",
                                std::to_string(core_clock_hz() / 1e9));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
