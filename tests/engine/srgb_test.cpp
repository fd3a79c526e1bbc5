// Tests of the sRGB curve that supersampled colours are averaged and colourings blended in: its
// tables against MPFR, and the rounding of linear light back to 8-bit values.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <limits>

#include "engine/srgb.h"

namespace {

// The linear light of sRGB value v = sixteenths / (16 x 255), from the curve's decimal constants
// at 400 bits, rounded to the nearest double.
double reference_light(int sixteenths) {
    mpfr_t v;
    mpfr_t power;
    mpfr_inits2(400, v, power, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_si(v, sixteenths, MPFR_RNDN);
    mpfr_div_ui(v, v, 16 * 255, MPFR_RNDN);
    mpfr_t constant;
    mpfr_init2(constant, 400);
    mpfr_set_str(constant, "0.04045", 10, MPFR_RNDN);
    if (mpfr_lessequal_p(v, constant)) {
        mpfr_set_str(constant, "12.92", 10, MPFR_RNDN);
        mpfr_div(v, v, constant, MPFR_RNDN);
    } else {
        mpfr_set_str(constant, "0.055", 10, MPFR_RNDN);
        mpfr_add(v, v, constant, MPFR_RNDN);
        mpfr_set_str(constant, "1.055", 10, MPFR_RNDN);
        mpfr_div(v, v, constant, MPFR_RNDN);
        mpfr_set_str(power, "2.4", 10, MPFR_RNDN);
        mpfr_pow(v, v, power, MPFR_RNDN);
    }
    const double light = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clears(v, power, constant, static_cast<mpfr_ptr>(nullptr));
    return light;
}

TEST(SrgbCurve, TablesHoldTheNearestDoublesToTheCurve) {
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(linear_light(n), reference_light(16 * n)) << "value " << n;
    }
    for (int n = 0; n < 255; ++n) {
        EXPECT_EQ(srgb_tables::midpoint_light[n], reference_light(16 * n + 8))
            << "boundary of " << n << " and " << n + 1;
    }
}

TEST(SrgbCurve, EveryValueComesBackAndEachBoundaryDecides) {
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(srgb_value(linear_light(n)), n);
    }
    for (int n = 0; n < 255; ++n) {
        const double boundary = srgb_tables::midpoint_light[n];
        EXPECT_EQ(srgb_value(boundary), n + 1);
        EXPECT_EQ(srgb_value(std::nextafter(boundary, 0.0)), n);
    }
    EXPECT_EQ(srgb_value(-std::numeric_limits<double>::denorm_min()), 0);
    EXPECT_EQ(srgb_value(1.5), 255);
}

// On the curve's straight part a mean can land on a boundary exactly: half of value 2m + 1 is the
// middle of m and m + 1, and rounds up, as halves did before the curve became a table.
TEST(SrgbCurve, MeansOnABoundaryRoundUp) {
    for (int m = 0; m < 5; ++m) {
        EXPECT_EQ(srgb_value(linear_light(2 * m + 1) / 2), m + 1) << "half of " << 2 * m + 1;
    }
}

}  // namespace
