// The correctly rounded logarithm against MPFR, which rounds its logarithm to 53 bits correctly, on
// seeded random arguments over the whole range, on every double near 1 and near each power of two,
// and on the subnormals; its vector form against the scalar one on every instruction set this
// processor runs. No difference in any bit is allowed.
#include "engine/correct_log.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "engine/kernel_target.h"

namespace {

// ln x rounded to the nearest double by MPFR.
class mpfr_reference {
  public:
    mpfr_reference() {
        mpfr_init2(argument_, 53);
        mpfr_init2(result_, 53);
    }
    ~mpfr_reference() {
        mpfr_clear(argument_);
        mpfr_clear(result_);
    }
    mpfr_reference(const mpfr_reference &) = delete;
    mpfr_reference &operator=(const mpfr_reference &) = delete;

    double operator()(double x) {
        mpfr_set_d(argument_, x, MPFR_RNDN);
        mpfr_log(result_, argument_, MPFR_RNDN);
        return mpfr_get_d(result_, MPFR_RNDN);
    }

  private:
    mpfr_t argument_;
    mpfr_t result_;
};

// Compares `log` with MPFR on each argument; reports the first few differences and counts them all.
class comparison {
  public:
    template <typename Log>
    void check(double x, Log log) {
        const double expected = reference_(x);
        const double got = log(x);
        ++checked_;
        if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected)) {
            if (++differences_ <= 10) {
                ADD_FAILURE() << std::hexfloat << "ln " << x << ": " << got << ", MPFR gives "
                              << expected;
            }
        }
    }
    void check(double x) { check(x, correct_log); }

    ~comparison() { EXPECT_EQ(differences_, 0) << "of " << checked_ << " arguments"; }

  private:
    mpfr_reference reference_;
    long long checked_ = 0;
    long long differences_ = 0;
};

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// A positive double of uniformly random biased exponent (0 for the subnormals, up to 2046) and
// uniformly random significand.
double random_positive(std::mt19937_64 &random) {
    const std::uint64_t exponent = std::uniform_int_distribution<std::uint64_t>(0, 2046)(random);
    const std::uint64_t significand = random() & ((std::uint64_t{1} << 52) - 1);
    const double x = from_bits(exponent << 52 | significand);
    return x == 0.0 ? 0x1p-1074 : x;
}

TEST(CorrectLog, MatchesMpfrOnRandomArguments) {
    std::mt19937_64 random(20240521);
    comparison c;
    for (int i = 0; i < 10'000'000; ++i) {
        c.check(random_positive(random));
    }
}

// Every double within `ulps` above and below each power of two from 2^-1074 to 2^1023, 1 among
// them: where the reduction's exponent changes and where the logarithm comes near k ln 2.
TEST(CorrectLog, MatchesMpfrNearOneAndEachPowerOfTwo) {
    comparison c;
    const std::uint64_t one = std::bit_cast<std::uint64_t>(1.0);
    for (std::uint64_t bits = one - 8192; bits <= one + 8192; ++bits) {
        c.check(from_bits(bits));
    }
    for (int e = -1074; e <= 1023; ++e) {
        const std::uint64_t power = std::bit_cast<std::uint64_t>(std::ldexp(1.0, e));
        const std::uint64_t low = power > 1000 ? power - 1000 : 1;
        for (std::uint64_t bits = low; bits <= power + 1000; ++bits) {
            c.check(from_bits(bits));
        }
    }
}

TEST(CorrectLog, MatchesMpfrOnSubnormals) {
    comparison c;
    std::mt19937_64 random(7);
    for (int i = 0; i < 200'000; ++i) {
        c.check(from_bits(1 + random() % ((std::uint64_t{1} << 52) - 1)));
    }
    for (std::uint64_t bits = 1; bits <= 4096; ++bits) {
        c.check(from_bits(bits));
        c.check(from_bits((std::uint64_t{1} << 52) - bits));
    }
    c.check(std::numeric_limits<double>::denorm_min());
    c.check(std::numeric_limits<double>::min());
}

// The exact evaluation alone, which the fast path reaches too rarely to be tested through it.
TEST(CorrectLog, SlowPathMatchesMpfr) {
    comparison c;
    std::mt19937_64 random(99);
    for (int i = 0; i < 100'000; ++i) {
        c.check(random_positive(random), correct_log_slow);
    }
    const std::uint64_t one = std::bit_cast<std::uint64_t>(1.0);
    for (std::uint64_t bits = one - 2000; bits <= one + 2000; ++bits) {
        c.check(from_bits(bits), correct_log_slow);
    }
    for (std::uint64_t bits : {std::uint64_t{1}, (std::uint64_t{1} << 52) - 1,
                               std::uint64_t{1} << 52, std::uint64_t{0x7fefffffffffffff}}) {
        c.check(from_bits(bits), correct_log_slow);
    }
}

TEST(CorrectLog, SpecialValuesAsStdLog) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -0.0}) {
        EXPECT_EQ(correct_log(x), -inf);
        EXPECT_EQ(correct_log(x), std::log(x));
    }
    EXPECT_EQ(correct_log(inf), inf);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(correct_log(1.0)), std::bit_cast<std::uint64_t>(0.0));
    for (double x : {-1.0, -0x1p-1074, -0x1p1023, -inf, nan, -nan}) {
        EXPECT_TRUE(std::isnan(correct_log(x))) << x;
        EXPECT_TRUE(std::isnan(std::log(x))) << x;
    }
    // A NaN comes back quiet, with its payload.
    const double signalling = std::numeric_limits<double>::signaling_NaN();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(correct_log(signalling)),
              std::bit_cast<std::uint64_t>(signalling) | 0x0008000000000000);
}

// What the error analysis of the fast path assumes of its table: each reciprocal has 26 significant
// bits and lies within 2^-26 of 1/c for the middle c of its interval (1 for the interval of 1,
// entry 75), the high parts are multiples
// of 2^-42, and each pair of parts is within 2^-96 of its logarithm.
TEST(CorrectLog, TableKeepsTheBoundsOfTheAnalysis) {
    const correct_log_table &t = correct_log_data;
    mpfr_t exact, part;
    mpfr_init2(exact, 400);
    mpfr_init2(part, 400);
    const auto error_of = [&](double high, double low) {
        mpfr_sub_d(part, exact, high, MPFR_RNDN);
        mpfr_sub_d(part, part, low, MPFR_RNDN);
        return std::fabs(mpfr_get_d(part, MPFR_RNDN));
    };
    for (int i = 0; i < correct_log_table::size; ++i) {
        const double r = t.entries[i].reciprocal;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r) & ((std::uint64_t{1} << 27) - 1), 0u) << i;
        const double start = from_bits(0x3fe6900000000000 + (std::uint64_t(i) << 45));
        const double end = from_bits(0x3fe6900000000000 + (std::uint64_t(i + 1) << 45));
        if (i != 75) {
            EXPECT_LE(std::fabs(r * ((start + end) / 2) - 1.0), 0x1p-26) << i;
        }
        EXPECT_EQ(std::ldexp(t.entries[i].log_high, 42),
                  std::trunc(std::ldexp(t.entries[i].log_high, 42)))
            << i;
        mpfr_set_d(exact, r, MPFR_RNDN);
        mpfr_log(exact, exact, MPFR_RNDN);
        mpfr_neg(exact, exact, MPFR_RNDN);
        EXPECT_LE(error_of(t.entries[i].log_high, t.entries[i].log_low), 0x1p-96) << i;
    }
    EXPECT_EQ(t.entries[75].reciprocal, 1.0);
    EXPECT_EQ(std::ldexp(t.ln2_high, 42), std::trunc(std::ldexp(t.ln2_high, 42)));
    mpfr_const_log2(exact, MPFR_RNDN);
    EXPECT_LE(error_of(t.ln2_high, t.ln2_low), 0x1p-96);
    mpfr_clear(exact);
    mpfr_clear(part);
}

// Arguments for the vector forms: the whole range, subnormals, every kind of special value, and
// the doubles near 1, mixed so that every lane position sees each kind.
std::vector<double> mixed_arguments() {
    std::mt19937_64 random(31337);
    const double specials[] = {0.0,
                               -0.0,
                               -1.0,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               1.0,
                               0x1p-1074};
    std::vector<double> x;
    for (int i = 0; i < 1'000'003; ++i) {
        switch (random() % 8) {
            case 0:
                x.push_back(specials[random() % 8]);
                break;
            case 1:
                x.push_back(
                    from_bits(std::bit_cast<std::uint64_t>(1.0) + random() % 20000 - 10000));
                break;
            case 2:
                x.push_back(from_bits(1 + random() % ((std::uint64_t{1} << 52) - 1)));
                break;
            default:
                x.push_back(random_positive(random));
        }
    }
    return x;
}

TEST(CorrectLogVector, MatchesScalarLaneByLaneOnEveryTarget) {
    const std::vector<double> x = mixed_arguments();
    std::vector<double> expected(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        expected[i] = correct_log(x[i]);
    }
    for (kernel_target target :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (!kernel_target_supported(target)) {
            std::printf("skipped: %s is not supported here\n", kernel_target_name(target));
            continue;
        }
        std::vector<double> got(x.size());
        correct_log_block(target, x.data(), got.data(), static_cast<int>(x.size()));
        long long differences = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::bit_cast<std::uint64_t>(got[i]) != std::bit_cast<std::uint64_t>(expected[i]) &&
                ++differences <= 10) {
                ADD_FAILURE() << kernel_target_name(target) << std::hexfloat << ": ln " << x[i]
                              << " at " << i << " gives " << got[i] << ", the scalar form "
                              << expected[i];
            }
        }
        EXPECT_EQ(differences, 0) << kernel_target_name(target);
    }
}

}  // namespace
