// The exponents of points of the three-rate space, each lane with its own rates b and c, against
// the plain loop of a 2-D render of the view at that c, on every instruction set.
#include "engine/point_exponents.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/kernel_target.h"
#include "engine/render_job.h"

namespace {

struct pattern_case {
    std::string sequence;
    int warm_up;
    int iterations;
    double morph;
};

void PrintTo(const pattern_case &p, std::ostream *out) {
    *out << p.sequence << ", warm-up " << p.warm_up << ", N " << p.iterations << ", Morph "
         << p.morph;
}

// Three-letter patterns among them; a long warm-up; Morph away from 1, where the lazy checks'
// bound is another; an odd count of measured steps within a period.
const pattern_case patterns[] = {
    {"ABBBCA", 32, 128, 1.0}, {"BCABA", 0, 128, 1.0}, {"CCA", 600, 16, 1.0},
    {"AB", 0, 64, 1.0},       {"ABC", 5, 130, 1.3},   {"CBBACCBAAB", 1, 512, 0.2},
};

// Rates where the kernel vouches for its product, where x lands on h and the product collapses
// (rate 2 at Morph 1), outside (0, 4] where nothing bounds the factors, and at the floor of rates.
const double rates[] = {3.83, 2.0, 3.2, 4.0, 3.5699, 0.5, 5.0, 7.9, 1e-307, 2.75};

std::vector<kernel_target> supported_targets() {
    std::vector<kernel_target> targets;
    for (const kernel_target t :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (kernel_target_supported(t)) {
            targets.push_back(t);
        }
    }
    return targets;
}

bool same_bits(double x, double y) {
    return (std::isnan(x) && std::isnan(y)) ||
           std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

class PointExponents : public testing::TestWithParam<pattern_case> {
  protected:
    ~PointExponents() override { set_kernel_target(best_kernel_target()); }
};

// Every triple of the rates, 1000 points: more than a block, and a last block that is short.
TEST_P(PointExponents, AreThePlainLoopsOfTheTwoDimensionalRenderAtThatC) {
    const pattern_case &p = GetParam();
    lyap_view view;
    view.sequence = p.sequence;
    view.warm_up = p.warm_up;
    view.iterations = p.iterations;
    view.morph = p.morph;
    std::vector<double> a, b, c, expected;
    for (const double ra : rates) {
        for (const double rb : rates) {
            for (const double rc : rates) {
                a.push_back(ra);
                b.push_back(rb);
                c.push_back(rc);
                lyap_view slice = view;
                slice.a_min = slice.a_max = ra;
                slice.c = rc;
                double lambda = 0.0;
                render_job(slice, 1, 1).row_exponents(rb, &lambda);
                expected.push_back(lambda);
            }
        }
    }
    const point_exponents field(view);
    std::vector<double> plain(a.size());
    field.compute_plain(a.data(), b.data(), c.data(), a.size(), plain.data());
    for (const kernel_target target : supported_targets()) {
        set_kernel_target(target);
        // The whole batch, and the same points in batches of 7, which put each in another lane.
        std::vector<double> whole(a.size()), sevens(a.size());
        field.compute(a.data(), b.data(), c.data(), a.size(), whole.data());
        for (std::size_t first = 0; first < a.size(); first += 7) {
            const std::size_t n = std::min<std::size_t>(7, a.size() - first);
            field.compute(&a[first], &b[first], &c[first], n, &sevens[first]);
        }
        int finite = 0;
        for (std::size_t n = 0; n < a.size(); ++n) {
            SCOPED_TRACE(std::string(kernel_target_name(target)) + " at (" + std::to_string(a[n]) +
                         ", " + std::to_string(b[n]) + ", " + std::to_string(c[n]) + ")");
            ASSERT_TRUE(same_bits(plain[n], expected[n])) << plain[n] << " " << expected[n];
            ASSERT_TRUE(same_bits(whole[n], expected[n])) << whole[n] << " " << expected[n];
            ASSERT_TRUE(same_bits(sevens[n], expected[n])) << sevens[n] << " " << expected[n];
            finite += std::isfinite(expected[n]) ? 1 : 0;
        }
        // The table reaches orbits of every kind, not only runaways.
        EXPECT_GT(finite, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, PointExponents, testing::ValuesIn(patterns),
                         [](const testing::TestParamInfo<pattern_case> &info) {
                             return info.param.sequence + "_" + std::to_string(info.index);
                         });

}  // namespace
