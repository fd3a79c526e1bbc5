// The correctly rounded logarithm: its table, computed by the compiler, the scalar form and the
// exact slow path.
#include "engine/correct_log.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

#include "engine/correct_log_body.h"
#include "engine/correct_log_fixed.h"

namespace {

namespace fixed = correct_log_fixed;

// The multiple of 2^-42 nearest to `value`, and the double nearest to the rest.
constexpr void split(const fixed::signed_number &value, double &high, double &low) {
    // The bit index is 240 - 42 = 198, so the rounded magnitude has bits 0 to 197 clear.
    const fixed::number rounded = fixed::round_to_bit(value.magnitude, fixed::fraction_bits - 42);
    // Zero is handled apart because to_double needs a set top bit; it occurs for the entry whose
    // reciprocal is 1.
    high = fixed::is_zero(rounded) ? 0.0 : fixed::to_double(value.negative, rounded);
    // Adding the rounded magnitude with the opposite sign subtracts it exactly. The rest may
    // differ in sign from the value when the rounding went up.
    const fixed::signed_number rest =
        fixed::add(value, fixed::signed_number{!value.negative, rounded});
    low = fixed::is_zero(rest.magnitude) ? 0.0 : fixed::to_double(rest.negative, rest.magnitude);
}

constexpr correct_log_table make_table() {
    correct_log_table t{};
    constexpr std::uint64_t one = std::uint64_t{1} << 53;
    for (int i = 0; i < correct_log_table::size; ++i) {
        const auto entry_start = [](int entry) {
            return std::bit_cast<double>(
                static_cast<std::uint64_t>(correct_log_vector::reduction_offset) +
                (static_cast<std::uint64_t>(entry) << 45));
        };
        const double start = entry_start(i);
        const double end = entry_start(i + 1);
        double r = 1.0;
        // The interval that contains 1 keeps r = 1, so its logarithm is exactly 0 and arguments
        // near 1 suffer no cancellation against a table value.
        if (!(start <= 1.0 && 1.0 < end)) {
            // 1 / c rounded to 26 significant bits.
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(1.0 / ((start + end) * 0.5));
            // Adds half a unit of bit 27, then clears the 27 low bits, leaving 26 of the 53
            // significant bits.
            r = std::bit_cast<double>((bits + (std::uint64_t{1} << 26)) &
                                      ~((std::uint64_t{1} << 27) - 1));
        }
        t.entries[i].reciprocal = r;
        // The conversion is exact, as r has only 26 significant bits, and n falls in the range
        // log_magnitude accepts.
        const auto n = static_cast<std::uint64_t>(r * 0x1p53);
        // -ln r is negative where r is above 1.
        split(fixed::signed_number{n > one, fixed::log_magnitude(n)}, t.entries[i].log_high,
              t.entries[i].log_low);
    }
    split(fixed::signed_number{false, fixed::ln2}, t.ln2_high, t.ln2_low);
    return t;
}

typedef double v1d __attribute__((vector_size(8)));

}  // namespace

// Built during compilation, so static initialisers elsewhere can already call correct_log.
constinit const correct_log_table correct_log_data = make_table();

// Runs the shared vector code on one lane, which itself calls correct_log_slow when the fast path
// is undecided.
double correct_log(double x) {
    const v1d in[1] = {{x}};
    v1d out[1];
    correct_log_vector::lanes(in, out);
    return out[0][0];
}

double correct_log_slow(double x) {
    if (x != x) {
        // Setting the top fraction bit makes the NaN quiet and keeps its sign and payload.
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) | 0x0008000000000000);
    }
    if (x < 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Catches -0 as well, since it is not below 0.
    if (x == 0.0) {
        return -std::numeric_limits<double>::infinity();
    }
    // 1 must leave here: its logarithm is 0, and subtracting the error bound from a zero magnitude
    // would wrap.
    if (x == std::numeric_limits<double>::infinity() || x == 1.0) {
        return x == 1.0 ? 0.0 : x;
    }
    const auto [m, e] = fixed::split_double(x);
    // x = z 2^k with z = n 2^-53 in [0x1.69p-1, 0x1.69p+0).
    int k = e - 1023;
    // Doubling m puts z in [1, 2); from 0x1.69 up, z is halved and k raised instead. For x = 3, m
    // is 1.5 x 2^52 and k starts at 1, giving z = 0.75 and k = 2.
    std::uint64_t n = m << 1;
    if (m >= 0x16900000000000) {
        n = m;
        ++k;
    }
    const fixed::signed_number log_z{n < (std::uint64_t{1} << 53), fixed::log_magnitude(n)};
    const fixed::signed_number k_ln2{
        k < 0, fixed::multiply_small(fixed::ln2, static_cast<std::uint64_t>(k < 0 ? -k : k))};
    const fixed::signed_number value = fixed::add(log_z, k_ln2);
    // ln x lies within error_bound of value; |ln x| >= 2^-54, so the bound never changes its sign.
    const fixed::number bound = fixed::from_integer(fixed::error_bound);
    // Rounding is monotonic, so if both ends of the error interval round to one double, the true
    // logarithm does too. The ends are taken on the magnitude, so for a negative logarithm "below"
    // is the one nearer zero.
    const double below = fixed::to_double(value.negative, fixed::subtract(value.magnitude, bound));
    const double above = fixed::to_double(value.negative, fixed::add(value.magnitude, bound));
    assert(below == above && "no double's logarithm lies this close to a rounding boundary");
    return below;
}

// Without the x86 kernels compiled in, every target gets the portable block.
correct_log_block correct_log_block_of(kernel_target target) {
    switch (target) {
#ifdef KESTROVA_X86_KERNELS
        case kernel_target::avx2:
            return correct_log_targets::block_avx2;
        case kernel_target::avx512:
            return correct_log_targets::block_avx512;
#endif
        default:
            return correct_log_targets::block_portable;
    }
}
