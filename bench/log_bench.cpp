// One core: the correctly rounded logarithm, scalar and on each instruction set's vectors, against
// the C library's std::log, in nanoseconds and cycles per logarithm.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/core_clock.h"
#include "engine/correct_log.h"
#include "engine/kernel_target.h"

namespace {

constexpr int count = 4096;

// The arguments: 0 the pixels' kind, significands f in [0.5, 1) (what the passes take the logarithm
// of when a product leaves the range of doubles), 1 positive doubles of random exponent and
// significand over the whole range.
std::vector<double> arguments(int kind) {
    std::mt19937_64 random(5);
    std::vector<double> x(count);
    for (double &v : x) {
        if (kind == 0) {
            v = std::uniform_real_distribution<double>(0.5, 1.0)(random);
        } else {
            const std::uint64_t exponent =
                std::uniform_int_distribution<std::uint64_t>(1, 2046)(random);
            v = std::bit_cast<double>(exponent << 52 | (random() & ((std::uint64_t{1} << 52) - 1)));
        }
    }
    return x;
}

template <typename Logs>
void run(benchmark::State &state, Logs logs) {
    const std::vector<double> x = arguments(static_cast<int>(state.range(0)));
    std::vector<double> result(count);
    const double start = thread_cpu_seconds();
    for (auto _ : state) {
        logs(x.data(), result.data());
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    const double cpu = thread_cpu_seconds() - start;
    const double logarithms = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["ns/log"] = cpu * 1e9 / logarithms;
    const double hz = core_clock_hz();
    if (hz > 0.0 && cpu > 0.0) {
        state.counters["cycles/log"] = cpu * hz / logarithms;
    }
}

void std_log(benchmark::State &state) {
    run(state, [](const double *x, double *result) {
        for (int i = 0; i < count; ++i) {
            result[i] = std::log(x[i]);
        }
    });
}

void scalar(benchmark::State &state) {
    run(state, [](const double *x, double *result) {
        for (int i = 0; i < count; ++i) {
            result[i] = correct_log(x[i]);
        }
    });
}

void vector(benchmark::State &state, kernel_target target) {
    if (!kernel_target_supported(target)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    const correct_log_block logarithms = correct_log_block_of(target);
    run(state, [logarithms](const double *x, double *result) { logarithms(x, result, count); });
}

}  // namespace

BENCHMARK(std_log)->Arg(0)->Arg(1);
BENCHMARK(scalar)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(vector, portable, kernel_target::portable)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(vector, avx2, kernel_target::avx2)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(vector, avx512, kernel_target::avx512)->Arg(0)->Arg(1);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("core clock (GHz, measured)",
                                std::to_string(core_clock_hz() / 1e9));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
