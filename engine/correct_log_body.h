// The correctly rounded logarithm on a vector of doubles, included by each instruction set's file
// with its own vector type; correct_log itself is this code on a vector of one lane. Every lane
// does the same IEEE operations in the same order, so every vector width gives correct_log's bits.
// docs/algorithm.md ("A correctly rounded logarithm") has the method and its error bounds.
#pragma once

#include <cstdint>

#include "engine/correct_log.h"
#include "engine/vector_lanes.h"

// Internal linkage, as in lyap_products_body.h: each instruction set's file gets its own copy.
namespace {
namespace correct_log_vector {

// The unsigned lanes of the mask's width, for logical shifts.
template <int bytes>
struct unsigned_lanes {
    typedef std::uint64_t type __attribute__((vector_size(bytes)));
};

template <typename vd>
using umask_of = typename unsigned_lanes<sizeof(vd)>::type;

template <typename vd>
inline mask_of<vd> bits_of(vd v) {
    return reinterpret_cast<mask_of<vd>>(v);
}

template <typename vd>
inline vd from_bits(mask_of<vd> bits) {
    return reinterpret_cast<vd>(bits);
}

// Each lane's entry of the table: its reciprocal, log_high and log_low.
template <typename vd>
struct table_values {
    vd reciprocal, log_high, log_low;
};

// The entries of the lanes' indices, one load of an entry's 32 bytes per lane, transposed into
// the three vectors; on these processors that is quicker than three gathers.
template <typename vd>
inline table_values<vd> look_up(mask_of<vd> index) {
    const correct_log_table::entry *entries = correct_log_data.entries;
    typedef double quad __attribute__((vector_size(32)));
    // rows[i] holds lane i's entry as (reciprocal, high, low, -).
    quad rows[sizeof(vd) >= sizeof(quad) ? sizeof(vd) / sizeof(double) : 1];
    if constexpr (sizeof(vd) >= sizeof(quad)) {
#pragma GCC unroll 8
        for (unsigned i = 0; i < sizeof(vd) / sizeof(double); ++i) {
            __builtin_memcpy(&rows[i], &entries[index[i]], sizeof(quad));
        }
    }
    if constexpr (sizeof(vd) == 64) {
        const vd rows_04 = __builtin_shufflevector(rows[0], rows[4], 0, 1, 2, 3, 4, 5, 6, 7);
        const vd rows_15 = __builtin_shufflevector(rows[1], rows[5], 0, 1, 2, 3, 4, 5, 6, 7);
        const vd rows_26 = __builtin_shufflevector(rows[2], rows[6], 0, 1, 2, 3, 4, 5, 6, 7);
        const vd rows_37 = __builtin_shufflevector(rows[3], rows[7], 0, 1, 2, 3, 4, 5, 6, 7);
        const vd even_01 = __builtin_shufflevector(rows_04, rows_15, 0, 8, 2, 10, 4, 12, 6, 14);
        const vd odd_01 = __builtin_shufflevector(rows_04, rows_15, 1, 9, 3, 11, 5, 13, 7, 15);
        const vd even_23 = __builtin_shufflevector(rows_26, rows_37, 0, 8, 2, 10, 4, 12, 6, 14);
        const vd odd_23 = __builtin_shufflevector(rows_26, rows_37, 1, 9, 3, 11, 5, 13, 7, 15);
        return {__builtin_shufflevector(even_01, even_23, 0, 1, 8, 9, 4, 5, 12, 13),
                __builtin_shufflevector(odd_01, odd_23, 0, 1, 8, 9, 4, 5, 12, 13),
                __builtin_shufflevector(even_01, even_23, 2, 3, 10, 11, 6, 7, 14, 15)};
    } else if constexpr (sizeof(vd) == 32) {
        const vd even_01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 2, 6);
        const vd odd_01 = __builtin_shufflevector(rows[0], rows[1], 1, 5, 3, 7);
        const vd even_23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 2, 6);
        const vd odd_23 = __builtin_shufflevector(rows[2], rows[3], 1, 5, 3, 7);
        return {__builtin_shufflevector(even_01, even_23, 0, 1, 4, 5),
                __builtin_shufflevector(odd_01, odd_23, 0, 1, 4, 5),
                __builtin_shufflevector(even_01, even_23, 2, 3, 6, 7)};
    }
    table_values<vd> v;
    for (unsigned i = 0; i < sizeof(vd) / sizeof(double); ++i) {
        v.reciprocal[i] = entries[index[i]].reciprocal;
        v.log_high[i] = entries[index[i]].log_high;
        v.log_low[i] = entries[index[i]].log_low;
    }
    return v;
}

// sum + error = a + b exactly, sum = a + b rounded, for |a| >= |b| or a = 0 (Dekker's
// Fast2Sum).
template <typename vd>
inline void fast_two_sum(vd a, vd b, vd &sum, vd &error) {
    sum = a + b;
    error = b - (sum - a);
}

// sum + error = a + b exactly, sum = a + b rounded (Knuth's TwoSum).
template <typename vd>
inline void two_sum(vd a, vd b, vd &sum, vd &error) {
    sum = a + b;
    const vd b_part = sum - a;
    error = (a - (sum - b_part)) + (b - b_part);
}

// z = x / 2^k lies in [0x1.69p-1, 0x1.69p+0): the bits of x less this offset hold k above bit 52
// and the table index in bits 45 to 51. The offset puts 1 in the middle of entry 75, whose
// reciprocal is 1.
inline constexpr long long reduction_offset = 0x3fe6900000000000LL;

// The fast path's estimate of ln x for positive finite lanes: ln x lies within bound of
// result + remainder (exactly), result being that sum rounded.
template <typename vd>
inline vd estimate_log(vd x, vd &remainder, vd &bound) {
    using vmask = mask_of<vd>;
    const correct_log_table &t = correct_log_data;
    const vmask subnormal = x < splat<vd>(0x1p-1022);
    x = subnormal ? x * splat<vd>(0x1p52) : x;
    const vmask bits = bits_of(x);
    const vmask offset = bits - reduction_offset;
    // Logical shifts, which every instruction set has for 64-bit lanes.
    const vmask index = reinterpret_cast<vmask>(reinterpret_cast<umask_of<vd>>(offset) >> 45) &
                        (correct_log_table::size - 1);
    // k + 1023 is in [1, 2047]; as the low bits of a double of the binade [2^52, 2^53) it gives k.
    const vmask biased =
        reinterpret_cast<vmask>(reinterpret_cast<umask_of<vd>>(offset + (1023LL << 52)) >> 52);
    const vd k = (from_bits<vd>(biased | 0x4330000000000000LL) - splat<vd>(0x1p52 + 1023.0)) +
                 (subnormal ? splat<vd>(-52.0) : splat<vd>(0.0));
    const vd z = from_bits<vd>(bits - (offset & ~((1LL << 52) - 1)));

    // y = z r - 1 exactly, as yh + yl: z splits into 27 and 26 significant bits, and each part's
    // product with the 26-bit r is exact.
    const table_values<vd> entry = look_up<vd>(index);
    const vd r = entry.reciprocal;
    const vd z_high = from_bits<vd>(bits_of(z) & ~((1LL << 26) - 1));
    const vd z_low = z - z_high;
    vd yh, yl;
    two_sum((z_high * r) - splat<vd>(1.0), z_low * r, yh, yl);

    // ln(1 + y) - y by its Taylor series to the ninth power, y^2 (c2 + c3 y + ... + c9 y^7) with
    // c_n = (-1)^(n+1) / n, by Estrin's scheme.
    const vd y2 = yh * yh;
    const vd y4 = y2 * y2;
    const vd p23 = splat<vd>(-1.0 / 2.0) + yh * splat<vd>(1.0 / 3.0);
    const vd p45 = splat<vd>(-1.0 / 4.0) + yh * splat<vd>(1.0 / 5.0);
    const vd p67 = splat<vd>(-1.0 / 6.0) + yh * splat<vd>(1.0 / 7.0);
    const vd p89 = splat<vd>(-1.0 / 8.0) + yh * splat<vd>(1.0 / 9.0);
    const vd q = y2 * ((p23 + y2 * p45) + y4 * (p67 + y2 * p89));

    // k ln2_high + log_high is exact: both are multiples of 2^-42 below 2^10.
    const vd a = k * splat<vd>(t.ln2_high) + entry.log_high;
    // |a| >= |yh| unless a = 0: a is 0 in entry 75 only, elsewhere |a| > 2^-8.5 > |yh|.
    vd s, s_error;
    fast_two_sum(a, yh, s, s_error);
    const vd low_terms = (entry.log_low + k * splat<vd>(t.ln2_low)) + s_error;
    const vd low = (low_terms + (yl - yl * yh)) + q;
    // |low| < 2^-16 stays below |s| (of at least 2^-9.1), or below |yh| / 2^8 in entry 75.
    vd result;
    fast_two_sum(s, low, result, remainder);
    bound = (from_bits<vd>(bits_of(s) & 0x7fffffffffffffffLL) * splat<vd>(0x1p-70)) +
            y2 * splat<vd>(0x1p-50);
    return result;
}

// The fast path for positive finite lanes: ln x, and all bits set in `undecided` where its error
// bound leaves the rounding open.
template <typename vd>
inline vd fast_log(vd x, mask_of<vd> &undecided) {
    using vmask = mask_of<vd>;
    vd remainder, bound;
    const vd result = estimate_log(x, remainder, bound);
    // The result is ln x rounded if the error bound and the remainder together stay short of half
    // an ulp of the result, and the result is no power of two (whose lower half ulp is shorter).
    const vmask result_bits = bits_of(result);
    const vd half_ulp = from_bits<vd>((result_bits & 0x7ff0000000000000LL) - (53LL << 52));
    const vd distance = from_bits<vd>(bits_of(remainder) & 0x7fffffffffffffffLL) + bound;
    undecided = ~((distance < half_ulp) & ((result_bits & ((1LL << 52) - 1)) != 0));
    return result;
}

// Whether any lane of the mask is set.
template <typename vmask>
inline bool any(vmask m) {
    auto lanes = m[0];
    for (unsigned i = 1; i < sizeof(vmask) / sizeof(m[0]); ++i) {
        lanes |= m[i];
    }
    return lanes != 0;
}

// ln x for V vectors x[0 .. V), lane by lane, correct_log's bits: the fast path, and the exact
// evaluation for the lanes it leaves open and for zero, negative, infinite and NaN lanes. The V
// vectors' fast paths are independent chains that the processor overlaps.
template <typename vd, int V>
inline void lanes(const vd (&x)[V], vd (&result)[V]) {
    using vmask = mask_of<vd>;
    vmask undecided[V];
    vmask open{};
    for (int v = 0; v < V; ++v) {
        const vmask finite_positive =
            (x[v] > splat<vd>(0.0)) & (x[v] <= splat<vd>(0x1.fffffffffffffp1023));
        result[v] = fast_log(finite_positive ? x[v] : splat<vd>(1.5), undecided[v]);
        undecided[v] |= ~finite_positive;
        open |= undecided[v];
    }
    if (any(open)) {
        for (int v = 0; v < V; ++v) {
            for (unsigned i = 0; i < sizeof(vd) / sizeof(double); ++i) {
                if (undecided[v][i] != 0) {
                    result[v][i] = correct_log_slow(x[v][i]);
                }
            }
        }
    }
}

// correct_log of x[0 .. count) into result, groups of V vectors first, then the rest one lane at a
// time.
template <typename vd, int V>
inline void block(const double *x, double *result, int count) {
    constexpr int width = V * sizeof(vd) / sizeof(double);
    int i = 0;
    for (; i + width <= count; i += width) {
        vd in[V], out[V];
        __builtin_memcpy(&in, x + i, sizeof(in));
        lanes(in, out);
        __builtin_memcpy(result + i, &out, sizeof(out));
    }
    for (; i < count; ++i) {
        result[i] = correct_log(x[i]);
    }
}

}  // namespace correct_log_vector
}  // namespace
