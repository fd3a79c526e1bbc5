// Checks the correctly rounded logarithm against MPFR on more arguments than the test does, and
// counts how often the fast path leaves the rounding to the exact slow path.
//   kestrova_check_log COUNT [SEED]
// COUNT positive doubles of uniformly random biased exponent (subnormals included) and significand,
// from a Mersenne Twister seeded with SEED (1 by default). Exits 1 on any difference.
#include <mpfr.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/correct_log.h"
#include "engine/correct_log_body.h"

namespace {

typedef double v1d __attribute__((vector_size(8)));

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s COUNT [SEED]\n", argv[0]);
        return 2;
    }
    const long long count = std::strtoll(argv[1], nullptr, 10);
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 random(seed);
    mpfr_t argument, reference;
    mpfr_init2(argument, 53);
    mpfr_init2(reference, 53);
    long long differences = 0;
    long long slow = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < count; ++i) {
        const std::uint64_t exponent =
            std::uniform_int_distribution<std::uint64_t>(0, 2046)(random);
        const std::uint64_t bits = exponent << 52 | (random() & ((std::uint64_t{1} << 52) - 1));
        const double x = bits == 0 ? 0x1p-1074 : std::bit_cast<double>(bits);
        mpfr_set_d(argument, x, MPFR_RNDN);
        mpfr_log(reference, argument, MPFR_RNDN);
        const double expected = mpfr_get_d(reference, MPFR_RNDN);
        const double got = correct_log(x);
        if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected)) {
            ++differences;
            std::printf("difference: ln %a gives %a, MPFR %a\n", x, got, expected);
        }
        v1d lane = {x};
        decltype(lane < lane) undecided;
        correct_log_vector::fast_log(lane, undecided);
        slow += undecided[0] != 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%lld arguments (seed %llu), %lld differences from MPFR, %lld (1 in %.0f) by the slow "
        "path, %.1f s\n",
        count, static_cast<unsigned long long>(seed), differences, slow,
        slow > 0 ? static_cast<double>(count) / static_cast<double>(slow) : 0.0, seconds);
    mpfr_clear(argument);
    mpfr_clear(reference);
    return differences == 0 ? 0 : 1;
}
