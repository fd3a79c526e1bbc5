// Writes engine/srgb_tables.h: the sRGB curve's values, computed once with MPFR, so that
// colours do not depend on the C library's pow.
//
//   kestrova_srgb_tables > engine/srgb_tables.h
#include <mpfr.h>

#include <cstdio>

namespace {

// The linear light of the sRGB value numerator / denominator (0 to 1), rounded by `mode`: the
// value over 12.92 up to 0.04045, else ((value + 0.055) / 1.055)^2.4. Both pieces are ratios of
// integers, the power is the fifth root of the twelfth power, and 400 bits keep the one rounding
// to a double the only one that matters.
double linear_light(unsigned long numerator, unsigned long denominator, mpfr_rnd_t mode) {
    mpfr_t x;
    mpfr_t d;
    mpfr_inits2(400, x, d, static_cast<mpfr_ptr>(nullptr));
    double light = 0.0;
    if (100000 * numerator <= 4045 * denominator) {
        mpfr_set_ui(x, 100 * numerator, MPFR_RNDN);
        mpfr_div_ui(x, x, 1292 * denominator, MPFR_RNDN);
    } else {
        // (n / d + 0.055) / 1.055 = (1000 n + 55 d) / (1055 d)
        mpfr_set_ui(x, 1000 * numerator + 55 * denominator, MPFR_RNDN);
        mpfr_set_ui(d, 1055 * denominator, MPFR_RNDN);
        mpfr_pow_ui(x, x, 12, MPFR_RNDN);
        mpfr_pow_ui(d, d, 12, MPFR_RNDN);
        mpfr_div(x, x, d, MPFR_RNDN);
        mpfr_rootn_ui(x, x, 5, MPFR_RNDN);
    }
    light = mpfr_get_d(x, mode);
    mpfr_clears(x, d, static_cast<mpfr_ptr>(nullptr));
    return light;
}

void print_table(const char *name, int count, unsigned long step, unsigned long offset,
                 mpfr_rnd_t mode) {
    std::printf("inline constexpr double %s[%d] = {\n", name, count);
    for (int n = 0; n < count; ++n) {
        std::printf("    %a,\n", linear_light(step * n + offset, 255 * step, mode));
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    std::printf(
        "// The sRGB curve as constants, written by bench/srgb_tables.cpp with MPFR; do not edit.\n"
        "#pragma once\n\nnamespace srgb_tables {\n\n"
        "// linear_light[n]: the linear light of sRGB value n / 255, rounded to the nearest "
        "double.\n");
    print_table("linear_light", 256, 1, 0, MPFR_RNDN);
    std::printf(
        "\n// midpoint_light[n]: the linear light of sRGB value (n + 1/2) / 255, the boundary "
        "between\n// n and n + 1, rounded to the nearest double: light l rounds to n + 1 or more "
        "exactly when\n// l >= midpoint_light[n], so a mean that lands on the boundary rounds up, "
        "as halves do.\n");
    print_table("midpoint_light", 255, 2, 1, MPFR_RNDN);
    std::printf("\n}  // namespace srgb_tables\n");
    return 0;
}
