// Fixed-point arithmetic with 240 fractional bits, enough to decide the rounding of any double's
// natural logarithm, and the logarithm in it. The slow path of correct_log uses it at run time, and
// the table of the fast path is computed with it by the compiler. docs/algorithm.md ("A correctly
// rounded logarithm") has the error analysis.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace correct_log_fixed {

using u128 = unsigned __int128;

// A magnitude n x 2^-240, held in four 64-bit limbs, least significant first.
inline constexpr int fraction_bits = 240;
inline constexpr int limbs = 4;
using number = std::array<std::uint64_t, limbs>;

// A bound, in units of 2^-240, on the error of log_magnitude and of ln 2 times any exponent
// |k| <= 1075 that a double's logarithm needs. docs/algorithm.md derives it.
inline constexpr std::uint64_t error_bound = 1 << 20;

constexpr number from_integer(std::uint64_t value) {
    number n{};
    n[0] = value;
    return n;
}

constexpr bool is_zero(const number &a) { return (a[0] | a[1] | a[2] | a[3]) == 0; }

constexpr bool less(const number &a, const number &b) {
    for (int i = limbs - 1; i >= 0; --i) {
        if (a[i] != b[i]) {
            return a[i] < b[i];
        }
    }
    return false;
}

constexpr number add(const number &a, const number &b) {
    number sum{};
    std::uint64_t carry = 0;
    for (int i = 0; i < limbs; ++i) {
        const u128 s = static_cast<u128>(a[i]) + b[i] + carry;
        sum[i] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return sum;
}

// a - b for a >= b.
constexpr number subtract(const number &a, const number &b) {
    number difference{};
    std::uint64_t borrow = 0;
    for (int i = 0; i < limbs; ++i) {
        const u128 d = static_cast<u128>(a[i]) - b[i] - borrow;
        difference[i] = static_cast<std::uint64_t>(d);
        borrow = static_cast<std::uint64_t>(d >> 64) & 1;
    }
    return difference;
}

// a x b, truncated to the grid 2^-240.
constexpr number multiply(const number &a, const number &b) {
    std::array<std::uint64_t, 2 * limbs> product{};
    for (int i = 0; i < limbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < limbs; ++j) {
            const u128 p = static_cast<u128>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint64_t>(p);
            carry = static_cast<std::uint64_t>(p >> 64);
        }
        product[i + limbs] = carry;
    }
    // Bits 240 to 495 of the product: 3 limbs and 48 bits.
    number n{};
    for (int i = 0; i < limbs; ++i) {
        n[i] = (product[i + 3] >> 48) | (product[i + 4] << 16);
    }
    return n;
}

// a x m for a small integer m, exactly (the caller keeps it in range).
constexpr number multiply_small(const number &a, std::uint64_t m) {
    number n{};
    std::uint64_t carry = 0;
    for (int i = 0; i < limbs; ++i) {
        const u128 p = static_cast<u128>(a[i]) * m + carry;
        n[i] = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
    }
    return n;
}

// Long division of the integer held in `dividend` (most significant limb last) by d, truncated.
template <std::size_t size>
constexpr std::array<std::uint64_t, size> divide_limbs(
    const std::array<std::uint64_t, size> &dividend, std::uint64_t d) {
    std::array<std::uint64_t, size> quotient{};
    u128 remainder = 0;
    for (std::size_t i = size; i-- > 0;) {
        const u128 current = (remainder << 64) | dividend[i];
        quotient[i] = static_cast<std::uint64_t>(current / d);
        remainder = current % d;
    }
    return quotient;
}

// a / d, truncated.
constexpr number divide_small(const number &a, std::uint64_t d) { return divide_limbs(a, d); }

// numerator / denominator for numerator < 2^55 and numerator < denominator, truncated.
constexpr number ratio(std::uint64_t numerator, std::uint64_t denominator) {
    // numerator x 2^240 spans limbs 3 and 4.
    std::array<std::uint64_t, limbs + 1> dividend{};
    dividend[3] = numerator << 48;
    dividend[4] = numerator >> 16;
    const std::array<std::uint64_t, limbs + 1> q = divide_limbs(dividend, denominator);
    return {q[0], q[1], q[2], q[3]};
}

// The index of the highest set bit; a must not be 0.
constexpr int top_bit(const number &a) {
    for (int i = limbs - 1; i >= 0; --i) {
        if (a[i] != 0) {
            return 64 * i + 63 - std::countl_zero(a[i]);
        }
    }
    return -1;
}

constexpr bool bit(const number &a, int index) {
    return ((a[index / 64] >> (index % 64)) & 1) != 0;
}

// Whether any bit below `index` is set.
constexpr bool any_below(const number &a, int index) {
    for (int i = 0; i < index / 64; ++i) {
        if (a[i] != 0) {
            return true;
        }
    }
    const int rest = index % 64;
    return rest != 0 && (a[index / 64] & ((std::uint64_t{1} << rest) - 1)) != 0;
}

// Bits `index` to index + 63.
constexpr std::uint64_t bits_from(const number &a, int index) {
    const int limb = index / 64;
    const int shift = index % 64;
    std::uint64_t v = a[limb] >> shift;
    if (shift != 0 && limb + 1 < limbs) {
        v |= a[limb + 1] << (64 - shift);
    }
    return v;
}

// a rounded to the nearest multiple of 2^(index - 240), ties away from zero.
constexpr number round_to_bit(const number &a, int index) {
    number n = a;
    if (bit(a, index - 1)) {
        number half{};
        half[(index - 1) / 64] = std::uint64_t{1} << ((index - 1) % 64);
        n = add(a, half);
    }
    for (int i = 0; i < limbs; ++i) {
        const int low = 64 * i;
        if (low + 64 <= index) {
            n[i] = 0;
        } else if (low < index) {
            n[i] &= ~((std::uint64_t{1} << (index - low)) - 1);
        }
    }
    return n;
}

// The double nearest to (negative ? -a : a) x 2^-240, ties to even; a must be at least 2^53 units.
constexpr double to_double(bool negative, const number &a) {
    const int top = top_bit(a);
    std::uint64_t significand = bits_from(a, top - 52) & ((std::uint64_t{1} << 53) - 1);
    const bool round = bit(a, top - 53);
    const bool sticky = any_below(a, top - 53);
    int exponent = top - 52 - fraction_bits;
    if (round && (sticky || (significand & 1) != 0)) {
        ++significand;
        if (significand == std::uint64_t{1} << 53) {
            significand >>= 1;
            ++exponent;
        }
    }
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
    const double value = static_cast<double>(significand) * scale;
    return negative ? -value : value;
}

// A positive finite double as m x 2^(e - 1075) with 2^52 <= m < 2^53; a subnormal's m is
// shifted up to that range, its e then at most 0.
struct double_parts {
    std::uint64_t m;
    int e;
};

constexpr double_parts split_double(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int e = static_cast<int>(bits >> 52);
    if (e != 0) {
        return {fraction | std::uint64_t{1} << 52, e};
    }
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, 1 - shift};
}

// A signed fixed-point value.
struct signed_number {
    bool negative;
    number magnitude;
};

constexpr signed_number add(const signed_number &a, const signed_number &b) {
    if (a.negative == b.negative) {
        return {a.negative, add(a.magnitude, b.magnitude)};
    }
    if (less(a.magnitude, b.magnitude)) {
        return {b.negative, subtract(b.magnitude, a.magnitude)};
    }
    return {a.negative, subtract(a.magnitude, b.magnitude)};
}

// |ln z| for z = n x 2^-53 with 2^52 <= n < 2^55, by ln z = 2 atanh(u) with
// u = (z - 1) / (z + 1) = (n - 2^53) / (n + 2^53), and atanh u = u + u^3/3 + u^5/5 + ...
constexpr number log_magnitude(std::uint64_t n) {
    constexpr std::uint64_t one = std::uint64_t{1} << 53;
    const number u = ratio(n > one ? n - one : one - n, n + one);
    const number u2 = multiply(u, u);
    number sum = u;
    number power = u;
    for (std::uint64_t odd = 3;; odd += 2) {
        power = multiply(power, u2);
        if (is_zero(power)) {
            break;
        }
        sum = add(sum, divide_small(power, odd));
    }
    return add(sum, sum);
}

inline constexpr number ln2 = log_magnitude(std::uint64_t{1} << 54);

}  // namespace correct_log_fixed
