// Tests of the point probe: its exponent and slot against the pass's, pixel by pixel and worker
// count by worker count, its running exponent ending on that exponent, and its period on known
// cycles of the logistic map and in chaos.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/lyap_view.h"
#include "engine/point_probe.h"
#include "engine/render_job.h"

namespace {

struct probe_case {
    const char *name;
    lyap_view view;
    int width;
    int height;
};

// Views whose pixels take different roads through the pass: the start-up view (its column 0 a
// product that reaches 0), clamped ends, rates above 4 whose orbits run away (infinite and
// not-a-number exponents), a long sequence with a warm-up and a Morph, products far below the
// doubles, carried by their own exponent, and C-steps.
const probe_case cases[] = {
    {"start-up view", {}, 48, 40},
    {"ends clamped", {.a_min = -1.0, .a_max = 9.0, .b_min = -0.5, .b_max = 12.0}, 30, 20},
    {"sequence, warm-up and morph",
     {.a_min = 3.3,
      .a_max = 3.95,
      .b_min = 3.5,
      .b_max = 3.8,
      .iterations = 64,
      .sequence = "BBBBBBAAAAAA",
      .warm_up = 30,
      .morph = 1.3,
      .first_x = 0.2},
     41,
     29},
    {"2048 iterations", {.a_min = 3.4, .a_max = 3.9, .iterations = 2048}, 23, 17},
    // C-steps at their own rate, and a c clamped to 8, whose orbits run away.
    {"C-steps",
     {.a_min = 3.0, .a_max = 3.9, .c = 3.7, .iterations = 301, .sequence = "ACBBC", .warm_up = 7},
     31,
     19},
    {"c clamped", {.c = 9.5, .iterations = 40, .sequence = "ABC"}, 19, 11},
    {"no iterations", {.iterations = 0}, 17, 6},
};

void PrintTo(const probe_case &c, std::ostream *out) { *out << c.name; }

class pixel_probe_test : public testing::TestWithParam<probe_case> {};

TEST_P(pixel_probe_test, gives_every_pixel_the_exponent_and_slot_the_pass_stores) {
    const probe_case &c = GetParam();
    const render_job job(c.view, c.width, c.height);
    const std::atomic<std::int32_t> go{0};
    for (const int workers : {1, 3, 7}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        std::vector<unsigned char> slots(static_cast<std::size_t>(c.width) * c.height);
        std::vector<double> exponents(slots.size());
        for (int i = 0; i < workers; ++i) {
            job.render(i, workers, slots.data(), c.width, exponents.data(), c.width, go);
        }
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                const std::size_t at = static_cast<std::size_t>(row) * c.width + column;
                const point_probe p = probe_pixel(c.view, c.width, c.height, workers, column, row);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(p.lambda),
                          std::bit_cast<std::uint64_t>(exponents[at]))
                    << "pixel (" << column << ", " << row << "): " << p.lambda << " against "
                    << exponents[at];
                ASSERT_EQ(p.slot, slots[at]) << "pixel (" << column << ", " << row << ")";
                if (c.view.iterations > 0) {
                    // The running exponent ends on the exponent itself, not merely near it.
                    ASSERT_EQ(p.running_steps.back(), c.view.iterations);
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.running.back()),
                              std::bit_cast<std::uint64_t>(p.lambda))
                        << "pixel (" << column << ", " << row << ")";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(views, pixel_probe_test, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<probe_case> &info) {
                             std::string name;
                             for (const char *s = info.param.name; *s != 0; ++s) {
                                 if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                             }
                             return name;
                         });

TEST(point_probe, keeps_a_bounded_orbit_and_running_exponent_that_converges) {
    lyap_view view;
    view.iterations = 65536;
    view.warm_up = 100;
    const point_probe p = probe_rates(view, 3.2, 3.4);
    ASSERT_EQ(p.orbit.size(), static_cast<std::size_t>(point_probe::max_orbit_points));
    ASSERT_EQ(p.running.size(), static_cast<std::size_t>(point_probe::max_running_points));
    EXPECT_EQ(p.running_steps.front(), 64);
    EXPECT_EQ(p.running_steps.back(), 65536);
    // The orbit after the warm-up: x_1 is one step on from where the warm-up left x.
    lyap_view unmeasured = view;
    unmeasured.warm_up = 101;
    unmeasured.iterations = 2;
    EXPECT_EQ(p.orbit[1], probe_rates(unmeasured, 3.2, 3.4).orbit[0]);
    // The last half of the running exponents within a thousandth of the whole one.
    for (std::size_t k = p.running.size() / 2; k < p.running.size(); ++k) {
        EXPECT_NEAR(p.running[k], p.lambda, 1e-3) << "step " << p.running_steps[k];
    }
}

struct period_case {
    const char *sequence;
    double r;
    std::int32_t iterations;
    std::optional<std::int32_t> period;
};

TEST(point_probe, finds_the_period_of_a_settled_orbit_in_passes_of_the_sequence) {
    const period_case cases[] = {
        // The logistic map at one rate: a fixed point, then the 2-cycle and the 4-cycle of the
        // period doublings, and chaos.
        {"A", 2.8, 1024, 1},
        {"A", 3.2, 1024, 2},
        {"A", 3.5, 1024, 4},
        {"A", 3.9, 1024, std::nullopt},
        {"A", 3.9, 65536, std::nullopt},
        // Superstable: x0 = 0.5 is the fixed point of r = 2 from the first step.
        {"A", 2.0, 16, 1},
        // Converging as 0.8^k: 16 steps leave it far from settled.
        {"A", 2.8, 16, std::nullopt},
        // The 4-cycle needs 8 passes to show itself twice; 6 are too few.
        {"A", 3.5, 6, std::nullopt},
        // The same rate at every letter: a cycle of 2 steps is one pass of "AB", of 4 steps two.
        {"AB", 3.2, 1024, 1},
        {"AB", 3.5, 1024, 2},
        {"AAB", 3.5, 1200, 4},
        {"ACB", 3.5, 1200, 4},
        // The C-steps' rate is c: a 2-cycle where a and b would give a fixed point.
        {"C", 3.2, 1024, 2},
    };
    for (const period_case &c : cases) {
        lyap_view view;
        view.sequence = c.sequence;
        view.iterations = c.iterations;
        view.c = c.r;
        // A sequence of C alone steps at c, whatever a and b, which settle on a fixed point.
        const double ab = c.sequence == std::string("C") ? 2.8 : c.r;
        const point_probe p = probe_rates(view, ab, ab);
        EXPECT_EQ(p.period, c.period)
            << c.sequence << " at r = " << c.r << ", " << c.iterations << " steps";
    }
}

}  // namespace
