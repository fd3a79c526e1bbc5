// Measuring the core's clock with a chain of dependent additions, each of which takes one cycle.
#include "bench/core_clock.h"

#include <time.h>

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double core_clock_hz() {
#if defined(__x86_64__)
    constexpr long rounds = 10'000'000;
    constexpr long adds_per_round = 16;
    double best = 0.0;
    // Whatever delays an attempt only lengthens its time and lowers its figure, so the highest of
    // the seven is kept.
    for (int attempt = 0; attempt < 7; ++attempt) {
        long value = 0;
        const double start = thread_cpu_seconds();
        for (long i = 0; i < rounds; ++i) {
            // Each add needs the register the one before it wrote, so they cannot overlap;
            // volatile keeps the compiler from dropping them though value is never read.
            asm volatile(
                "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                : "+r"(value));
        }
        // 160 million additions; taken in 0.05 s they give 3.2 GHz.
        const double hz = rounds * adds_per_round / (thread_cpu_seconds() - start);
        best = hz > best ? hz : best;
    }
    return best;
#else
    return 0.0;
#endif
}
