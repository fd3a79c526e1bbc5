// The correctly rounded logarithm against MPFR, which rounds its logarithm to 53 bits correctly, on
// a table of hard arguments, on seeded random arguments over the whole range, on every double near
// 1 and near each power of two, and on the subnormals; its vector form against the scalar one on
// every instruction set this processor runs. No difference in any bit is allowed.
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

#include "engine/correct_log_body.h"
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

std::vector<kernel_target> supported_targets() {
    std::vector<kernel_target> targets;
    for (kernel_target t : {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (kernel_target_supported(t)) {
            targets.push_back(t);
        } else {
            std::printf("skipped: %s is not supported here\n", kernel_target_name(t));
        }
    }
    return targets;
}

// Arguments whose logarithm the fast path alone rounds the wrong way: its estimate lies on the
// other side of a rounding boundary from ln x, within its error bound, so only the rounding test
// sends them to the slow path. A rounding test that lets through too much misrounds some of them,
// where random arguments meet one in about 5 10^7. They are the output of
//   kestrova_log_hard_arguments 2000000000 1 6 8
// (bench/): in each family, the eight of largest margin, which a bound on the terms in y^2 smaller
// by a factor of 5 lets through, and the eight nearest to a boundary. No double whose logarithm
// lies near a power of two is misrounded by the fast path, so no argument shows the rounding test's
// case for a power of two.
const double hard_arguments[] = {
    // whole range: random biased exponent and significand: 2000000000 arguments, 22886 left open by
    // the fast path, 39 misrounded by it
    0x1.e2aea48ac5b18p-1,    // margin 0.116, 2^-23.9 ulp from the boundary
    0x1.0b35e1a81a6cap+0,    // margin 0.109, 2^-17.5 ulp from the boundary
    0x1.a956c9f90eb2fp-1,    // margin 0.0923, 2^-17.9 ulp from the boundary
    0x1.1f11dc6b785b7p+3,    // margin 0.0761, 2^-19.1 ulp from the boundary
    0x1.2708c5bf3636p+4,     // margin 0.071, 2^-20.9 ulp from the boundary
    0x1.ff02ec3431904p-1,    // margin 0.0639, 2^-12.8 ulp from the boundary
    0x1.230a3943212cdp-34,   // margin 0.0288, 2^-21.8 ulp from the boundary
    0x1.4adf9a4ee4952p+35,   // margin 0.0157, 2^-24.8 ulp from the boundary
    0x1.5b710966b4adbp-80,   // margin 0.00432, 2^-30.8 ulp from the boundary
    0x1.65ac8bc15f0cp-143,   // margin 0, 2^-29.7 ulp from the boundary
    0x1.c0e920087e72p-150,   // margin 0, 2^-28.7 ulp from the boundary
    0x1.17195920a52a9p+475,  // margin 0.00294, 2^-28.5 ulp from the boundary
    0x1.30e6e1c2d7465p-167,  // margin 0, 2^-26.2 ulp from the boundary
    0x1.5a7eca36acd6cp+60,   // margin 0, 2^-26.2 ulp from the boundary
    0x1.4b44b3006ca9ep+272,  // margin 0, 2^-25.8 ulp from the boundary
    0x1.b2ebb10f74be1p+36,   // margin 0, 2^-24.9 ulp from the boundary
    // binades 2^-4 to 2^4: random exponent and significand: 2000000000 arguments, 201394 left open
    // by the fast path, 5359 misrounded by it
    0x1.ff409b87a1982p-1,  // margin 0.223, 2^-11.6 ulp from the boundary
    0x1.c706e79d97b65p-1,  // margin 0.204, 2^-22.3 ulp from the boundary
    0x1.0135553c6da01p+0,  // margin 0.202, 2^-14.5 ulp from the boundary
    0x1.191feeb26cdc8p+0,  // margin 0.196, 2^-16.0 ulp from the boundary
    0x1.01c100f0ef915p+0,  // margin 0.195, 2^-15.2 ulp from the boundary
    0x1.d53fdae090abp-1,   // margin 0.181, 2^-20.3 ulp from the boundary
    0x1.f96be0092c3d6p-1,  // margin 0.181, 2^-16.1 ulp from the boundary
    0x1.1b128fa1c96bcp+0,  // margin 0.177, 2^-14.5 ulp from the boundary
    0x1.8914e3935878ap+1,  // margin 0.0733, 2^-32.5 ulp from the boundary
    0x1.e8e4f4587cf4bp-2,  // margin 0, 2^-32.1 ulp from the boundary
    0x1.deb487d9d12a8p+3,  // margin 0.0501, 2^-30.0 ulp from the boundary
    0x1.28697d1f24a03p+2,  // margin 0, 2^-29.7 ulp from the boundary
    0x1.3e54ca6c6101cp+2,  // margin 0, 2^-29.4 ulp from the boundary
    0x1.4d3d078e49e58p-1,  // margin 0, 2^-29.1 ulp from the boundary
    0x1.6d9a3a6569349p-1,  // margin 0.0794, 2^-28.8 ulp from the boundary
    0x1.c4ada9707f315p-1,  // margin 0.101, 2^-28.7 ulp from the boundary
    // around 1: 1 + t or 1 - t, t of random exponent 2^-9 to 2^-52 and significand: 2000000000
    // arguments, 25275574 left open by the fast path, 69572 misrounded by it
    0x1.ff47fd2ff3424p-1,  // margin 0.242, 2^-14.8 ulp from the boundary
    0x1.ff7da14d601afp-1,  // margin 0.241, 2^-14.1 ulp from the boundary
    0x1.ffa383b665956p-1,  // margin 0.239, 2^-14.4 ulp from the boundary
    0x1.ff45758c61a4ap-1,  // margin 0.235, 2^-14.6 ulp from the boundary
    0x1.ff4487075c082p-1,  // margin 0.233, 2^-14.1 ulp from the boundary
    0x1.ffd0327a9092dp-1,  // margin 0.223, 2^-14.3 ulp from the boundary
    0x1.ff3f4e3879567p-1,  // margin 0.22, 2^-13.4 ulp from the boundary
    0x1.ff3e531974c5bp-1,  // margin 0.218, 2^-13.7 ulp from the boundary
    0x1.000000183bdcp+0,   // margin 0, 2^-31.5 ulp from the boundary
    0x1.fe181640cb8a9p-1,  // margin 0.0991, 2^-29.0 ulp from the boundary
    0x1.fffd0d5bd16e9p-1,  // margin 0, 2^-26.9 ulp from the boundary
    0x1.fffef2230f36dp-1,  // margin 0, 2^-26.7 ulp from the boundary
    0x1.fffffe2c46a05p-1,  // margin 0.00405, 2^-26.6 ulp from the boundary
    0x1.00647bde6f54fp+0,  // margin 0, 2^-26.6 ulp from the boundary
    0x1.000000f1a1aabp+0,  // margin 0, 2^-26.6 ulp from the boundary
    0x1.000054e0ea208p+0,  // margin 0.0598, 2^-26.2 ulp from the boundary
    // every x whose ln x is within 4 ulps of a power of two or its negative: 23584 arguments, 2202
    // left open by the fast path, 0 misrounded by it
};

TEST(CorrectLog, MatchesMpfrOnHardArguments) {
    typedef double v1d __attribute__((vector_size(8)));
    mpfr_reference reference;
    for (const double x : hard_arguments) {
        v1d remainder, bound;
        const double fast = correct_log_vector::estimate_log(v1d{x}, remainder, bound)[0];
        EXPECT_NE(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(reference(x)))
            << std::hexfloat << x
            << ": the fast path alone no longer misrounds it; if the fast path was changed on "
               "purpose, find the table again with the command above";
    }
    {
        comparison c;
        for (const double x : hard_arguments) {
            c.check(x);
        }
    }
    // In the vectors, in every lane: the table shifted by 0 to 7 places, padded with ordinary
    // arguments to whole groups of vectors.
    for (kernel_target target : supported_targets()) {
        long long differences = 0;
        for (int shift = 0; shift < 8; ++shift) {
            std::vector<double> x(shift, 1.5);
            x.insert(x.end(), std::begin(hard_arguments), std::end(hard_arguments));
            x.resize((x.size() + 31) / 32 * 32, 1.5);
            std::vector<double> got(x.size());
            correct_log_block_of(target)(x.data(), got.data(), static_cast<int>(x.size()));
            for (std::size_t i = 0; i < std::size(hard_arguments); ++i) {
                const double expected = reference(hard_arguments[i]);
                if (std::bit_cast<std::uint64_t>(got[shift + i]) !=
                        std::bit_cast<std::uint64_t>(expected) &&
                    ++differences <= 5) {
                    ADD_FAILURE() << kernel_target_name(target) << std::hexfloat << ": ln "
                                  << hard_arguments[i] << " in lane " << (shift + i) % 8
                                  << " gives " << got[shift + i] << ", MPFR " << expected;
                }
            }
        }
        EXPECT_EQ(differences, 0) << kernel_target_name(target);
    }
}

// Enough to find a gross fault anywhere; the subtle ones are the hard arguments' to find.
TEST(CorrectLog, MatchesMpfrOnRandomArguments) {
    std::mt19937_64 random(20240521);
    comparison c;
    for (int i = 0; i < 1'000'000; ++i) {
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
    for (kernel_target target : supported_targets()) {
        std::vector<double> got(x.size());
        correct_log_block_of(target)(x.data(), got.data(), static_cast<int>(x.size()));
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
