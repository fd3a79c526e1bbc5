// The per-pixel arithmetic shared by every rendering kernel: the product's binary exponent, its
// logarithm and the slot.
#pragma once

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/correct_log.h"
#include "engine/sequence_codes.h"

namespace lyap_arithmetic {

// The product P of the step factors underflows (or overflows) a double on long sequences, so
// it carries a binary exponent E of its own: the pixel's product is P x 2^E. After every step
// P is brought back towards 1 by exact powers of two whenever it leaves [2^-600, 2^600].
inline constexpr double scale_up = 0x1p600;
inline constexpr double scale_down = 0x1p-600;
inline constexpr int scale_bits = 600;

struct scaled_product {
    double p = 1.0;
    std::int64_t e = 0;
};

inline void rescale(scaled_product &product) {
    const double m = std::fabs(product.p);
    if (m != 0.0 && m < scale_down) {
        product.p *= scale_up;
        product.e -= scale_bits;
    } else if (std::isfinite(m) && m > scale_up) {
        product.p *= scale_down;
        product.e += scale_bits;
    }
}

// The pattern of a pixel's rates: step k = 0, 1, 2, ... uses rate a, b or c as the letter at
// position k mod period of the codes is A, B or C. The first warm_up steps only move x; the next N
// are measured.
struct rate_sequence {
    const sequence_codes *codes;
    int warm_up;
};

// The product of one pixel's N measured steps, each factor taken with x after its step: (h - x) a
// after an A-step, h - x after a B-step or a C-step. The rates b and c and the factor 2 of the
// derivative are left out of the product and come back as logarithms, so only one logarithm is
// taken per pixel.
inline scaled_product pixel_product(double a, double b, double c, double h, double x0,
                                    const rate_sequence &s, int n_total) {
    const unsigned char *codes = s.codes->codes;
    const int period = s.codes->period;
    double x = x0;
    int k = 0;
    auto next = [&] { k = k + 1 == period ? 0 : k + 1; };
    auto other_rate = [&] { return (codes[k] & sequence_codes::c_step) != 0 ? c : b; };
    for (int n = 0; n < s.warm_up; ++n) {
        x = (x * ((codes[k] & sequence_codes::a_step) != 0 ? a : other_rate())) * (1.0 - x);
        next();
    }
    scaled_product product;
    for (int n = 0; n < n_total; ++n) {
        if ((codes[k] & sequence_codes::a_step) != 0) {
            x = (x * a) * (1.0 - x);
            product.p = product.p * ((h - x) * a);
        } else {
            x = (x * other_rate()) * (1.0 - x);
            product.p = product.p * (h - x);
        }
        rescale(product);
        next();
    }
    return product;
}

// How many of the N measured steps are `letter` steps ('B' or 'C'): n_B and n_C, whose rates come
// back as n_B ln b and n_C ln c.
inline int measured_steps(const rate_sequence &s, int n_total, char letter) {
    if (n_total <= 0) {
        return 0;
    }
    const sequence_codes &codes = *s.codes;
    int per_period = 0;
    for (int k = 0; k < codes.period; ++k) {
        per_period += sequence_letter(codes, k) == letter;
    }
    int count = n_total / codes.period * per_period;
    for (int n = 0; n < n_total % codes.period; ++n) {
        count += sequence_letter(codes, (s.warm_up + n) % codes.period) == letter;
    }
    return count;
}

// The natural logarithm of |P| x 2^E, by the correctly rounded logarithm, so that the bytes are
// the same with any C library. A product that reached 0 counts as floor_value, as an
// unscaled one would; one that stays within the doubles above floor_value gives exactly the
// logarithm of the plain product, so short sequences keep their bytes to the last bit.
inline double product_log(double p, std::int64_t e, double floor_value) {
    const double m = std::fabs(p);
    if (m == 0.0) {
        return correct_log(floor_value);
    }
    if (!std::isfinite(m)) {
        return m;
    }
    // m = f x 2^k with f in [0.5, 1), as frexp gives them; for a normal m straight from its bits.
    constexpr std::uint64_t fraction_bits = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(m);
    int k = 0;
    double f = 0.0;
    if ((bits >> 52) == 0) {
        f = std::frexp(m, &k);
    } else {
        k = static_cast<int>(bits >> 52) - 1022;
        f = std::bit_cast<double>((bits & fraction_bits) | (std::uint64_t{1022} << 52));
    }
    const std::int64_t exponent = k + e;
    if (exponent >= -1021 && exponent <= 1024) {
        // ldexp(f, exponent), a normal double: f's fraction under the new exponent.
        const double value =
            std::bit_cast<double>((std::bit_cast<std::uint64_t>(f) & fraction_bits) |
                                  (static_cast<std::uint64_t>(exponent + 1022) << 52));
        if (value >= floor_value) {
            return correct_log(value);
        }
    }
    return correct_log(f) + static_cast<double>(exponent) * std::numbers::ln2;
}

// The bits of a record's sign_mask: which exponents get the slot their size gives; the others get
// 255. A Lyapunov-space record has only slot_non_positive, so its chaotic points are slot 255.
inline constexpr std::int32_t slot_non_positive = 1;
inline constexpr std::int32_t slot_positive = 2;

// The palette slot of exponent lambda. An exponent that is not a number comes from an orbit that
// ran off to infinity after the product had reached 0; like the chaotic orbits, such runaway
// points get slot 255.
inline int exponent_slot(double lambda, std::int32_t sign_mask, double contrast) {
    if (std::isnan(lambda)) {
        return 255;
    }
    if (lambda > 0.0 && (sign_mask & slot_positive) == 0) {
        return 255;
    }
    if (lambda <= 0.0 && (sign_mask & slot_non_positive) == 0) {
        return 255;
    }
    const double s = std::fabs(lambda) * contrast;
    assert(!(s < 0.0) && "contrast is never negative");
    if (!(s < 256.0)) {
        return 255;
    }
    return static_cast<int>(s);
}

}  // namespace lyap_arithmetic
