// The natural logarithm rounded correctly (to the nearest double, ties to even), the same bits on
// every machine and C library. docs/algorithm.md ("A correctly rounded logarithm") explains the
// method and proves its error bounds.
#pragma once

#include "engine/kernel_target.h"

// ln x, correctly rounded, for every double: ln(+-0) = -inf, ln x = NaN for x < 0, ln(+inf) = +inf
// and a quiet NaN for a NaN.
double correct_log(double x);

// The same result by the exact evaluation alone, without the fast path: what correct_log falls back
// on when the fast path cannot decide the rounding.
double correct_log_slow(double x);

// Takes correct_log of each of x[0 .. count), into result, with the vectors of one instruction set.
// The bits are those of correct_log.
using correct_log_block = void (*)(const double *x, double *result, int count);

// The block function of `target`, which must be supported (kernel_target_supported).
correct_log_block correct_log_block_of(kernel_target target);

// The table of the fast path, indexed by the top bits of the reduced argument z: reciprocal
// approximates 1/c for the middle c of the entry's interval, with 26 significant bits, and
// log_high + log_low is -ln(reciprocal), log_high a multiple of 2^-42. An entry's three values sit
// together in 32 bytes, so that vectors fetch each lane's entry with one load instead of three
// gathers. ln2_high + ln2_low is ln 2, ln2_high a multiple of 2^-42.
struct correct_log_table {
    static constexpr int size = 128;
    struct alignas(32) entry {
        double reciprocal;
        double log_high;
        double log_low;
    };
    entry entries[size];
    double ln2_high;
    double ln2_low;
};

extern const correct_log_table correct_log_data;

// The block function of each instruction set, built with that set's flags.
namespace correct_log_targets {
void block_portable(const double *x, double *result, int count);
void block_avx2(const double *x, double *result, int count);
void block_avx512(const double *x, double *result, int count);
}  // namespace correct_log_targets
