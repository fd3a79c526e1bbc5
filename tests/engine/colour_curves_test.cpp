// The colouring's own exp and its sine and cosine of degrees against MPFR, on seeded random
// arguments over the ranges the painter uses and beyond, and on their special values: every
// result within 1 ulp of the exact value.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "engine/degree_trig.h"
#include "engine/portable_exp.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What MPFR computes a function to at 256 bits, from the exact double argument.
enum class curve { exp, sin_degrees, cos_degrees };

// The error of `got` in ulps of the exact value (an ulp of a subnormal is 2^-1074), measured
// with the exact value at 256 bits.
class ulp_meter {
  public:
    ulp_meter() { mpfr_inits2(256, x_, y_, d_, static_cast<mpfr_ptr>(nullptr)); }
    ~ulp_meter() { mpfr_clears(x_, y_, d_, static_cast<mpfr_ptr>(nullptr)); }
    ulp_meter(const ulp_meter &) = delete;
    ulp_meter &operator=(const ulp_meter &) = delete;

    double error(curve c, double x, double got) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        switch (c) {
            case curve::exp:
                mpfr_exp(y_, x_, MPFR_RNDN);
                break;
            case curve::sin_degrees:
                mpfr_sinu(y_, x_, 360, MPFR_RNDN);
                break;
            case curve::cos_degrees:
                mpfr_cosu(y_, x_, 360, MPFR_RNDN);
                break;
        }
        if (mpfr_zero_p(y_) != 0) {
            return got == 0.0 ? 0.0 : inf;
        }
        if (std::isinf(mpfr_get_d(y_, MPFR_RNDN))) {
            return got == mpfr_get_d(y_, MPFR_RNDN) ? 0.0 : inf;  // beyond the doubles
        }
        // The ulp of the exact value as a 53-bit double: 2^(e - 53) for y = m 2^e, 0.5 <= m < 1.
        const long e = std::max<long>(mpfr_get_exp(y_), -1021);
        mpfr_set_d(d_, got, MPFR_RNDN);
        mpfr_sub(d_, d_, y_, MPFR_RNDN);
        mpfr_abs(d_, d_, MPFR_RNDN);
        mpfr_mul_2si(d_, d_, 53 - e, MPFR_RNDN);
        return mpfr_get_d(d_, MPFR_RNDU);
    }

  private:
    mpfr_t x_, y_, d_;
};

const std::function<double(double)> &function_of(curve c) {
    static const std::function<double(double)> functions[] = {portable_exp, sin_degrees,
                                                              cos_degrees};
    return functions[static_cast<int>(c)];
}

const char *name_of(curve c) {
    return c == curve::exp ? "exp" : c == curve::sin_degrees ? "sin_degrees" : "cos_degrees";
}

// Checks every argument a source gives, and reports the largest error found.
void expect_within_an_ulp(curve c, const char *range, int count,
                          const std::function<double(std::mt19937_64 &)> &argument) {
    std::mt19937_64 random(2027);
    ulp_meter meter;
    double worst = 0.0;
    double worst_at = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = argument(random);
        const double error = meter.error(c, x, function_of(c)(x));
        if (!(error <= worst)) {
            worst = error;
            worst_at = x;
        }
    }
    EXPECT_LE(worst, 1.0) << std::hexfloat << name_of(c) << " " << range << " at " << worst_at;
    std::printf("%s, %s: largest error %.3f ulp\n", name_of(c), range, worst);
}

double uniform(std::mt19937_64 &random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

// A magnitude of random binary exponent from 2^low to 2^high, of either sign where `signed_`.
double log_uniform(std::mt19937_64 &random, int low, int high, bool signed_) {
    const double m = std::ldexp(uniform(random, 1.0, 2.0),
                                std::uniform_int_distribution<int>(low, high - 1)(random));
    return signed_ && random() % 2 == 0 ? -m : m;
}

TEST(ColourCurves, ExpIsWithinAnUlpOfMpfr) {
    // The painter takes e^(-|lambda| x Contrast / 128): 0 down to the doubles' end, and below.
    expect_within_an_ulp(curve::exp, "[-746, 0]", 400000,
                         [](std::mt19937_64 &r) { return uniform(r, -746.0, 0.0); });
    expect_within_an_ulp(curve::exp, "[-1, 0]", 200000,
                         [](std::mt19937_64 &r) { return uniform(r, -1.0, 0.0); });
    expect_within_an_ulp(curve::exp, "[0, 710]", 200000,
                         [](std::mt19937_64 &r) { return uniform(r, 0.0, 710.0); });
    expect_within_an_ulp(curve::exp, "2^-60 to 2^10, either sign", 200000,
                         [](std::mt19937_64 &r) { return log_uniform(r, -60, 10, true); });
    // The results among the subnormals, rounded once.
    expect_within_an_ulp(curve::exp, "subnormal results", 100000,
                         [](std::mt19937_64 &r) { return uniform(r, -745.2, -708.3); });
}

TEST(ColourCurves, ExpSpecialValues) {
    const double least = std::numeric_limits<double>::denorm_min();
    const struct {
        double x;
        double expected;
    } cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {-inf, 0.0},
        {inf, inf},
        {1e-300, 1.0},
        {-1e-300, 1.0},
        {-1000.0, 0.0},
        {1000.0, inf},
        {std::nextafter(709.782712893384, inf), inf},  // just above ln of the largest double
        {-745.0, least},                               // 0.57 of the least subnormal
        {-745.2, 0.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(portable_exp(c.x)),
                  std::bit_cast<std::uint64_t>(c.expected))
            << std::hexfloat << "exp " << c.x << " gives " << portable_exp(c.x);
    }
    EXPECT_TRUE(std::isnan(portable_exp(nan)));
    EXPECT_LT(portable_exp(709.78), inf);
}

TEST(ColourCurves, SineAndCosineOfDegreesAreWithinAnUlpOfMpfr) {
    for (const curve c : {curve::sin_degrees, curve::cos_degrees}) {
        // The light's altitude, 0 to 90, and its azimuth, any angle, which is taken mod 360.
        expect_within_an_ulp(c, "[0, 90]", 200000,
                             [](std::mt19937_64 &r) { return uniform(r, 0.0, 90.0); });
        expect_within_an_ulp(c, "[-720, 720]", 200000,
                             [](std::mt19937_64 &r) { return uniform(r, -720.0, 720.0); });
        expect_within_an_ulp(c, "2^-60 to 2^1000, either sign", 50000,
                             [](std::mt19937_64 &r) { return log_uniform(r, -60, 1000, true); });
    }
}

TEST(ColourCurves, SineAndCosineOfDegreesAtTheirSpecialAngles) {
    const struct {
        double degrees;
        double sine;
        double cosine;
    } cases[] = {
        {0.0, 0.0, 1.0},    {90.0, 1.0, 0.0},   {180.0, 0.0, -1.0}, {270.0, -1.0, 0.0},
        {360.0, 0.0, 1.0},  {-90.0, -1.0, 0.0}, {450.0, 1.0, 0.0},  {-180.0, 0.0, -1.0},
        {3600.0, 0.0, 1.0}, {1e300, 0.0, 1.0},  // 1e300 is a multiple of 360
        {30.0, 0.5, nan},   {60.0, nan, 0.5},   {150.0, 0.5, nan},  {-30.0, -0.5, nan},
    };
    for (const auto &c : cases) {
        const std::string context = "at " + std::to_string(c.degrees);
        if (!std::isnan(c.sine)) {
            EXPECT_EQ(sin_degrees(c.degrees), c.sine) << context;
        }
        if (!std::isnan(c.cosine)) {
            EXPECT_EQ(cos_degrees(c.degrees), c.cosine) << context;
        }
    }
    EXPECT_TRUE(std::signbit(sin_degrees(-0.0)));
    for (const double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(sin_degrees(x)));
        EXPECT_TRUE(std::isnan(cos_degrees(x)));
    }
}

}  // namespace
