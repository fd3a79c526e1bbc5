// Tests of the step index: its count is upper_bound's, and its value the value of that count, for
// every x that could fall between, on or beside the thresholds it was built from.
#include "engine/step_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double huge = std::numeric_limits<double>::max();
constexpr double tiny = std::numeric_limits<double>::denorm_min();

std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Many values in a few clusters, ties and neighbours one ulp apart among them, with a few far out
// beyond the span of the table: buckets that hold many values, one, or none.
std::vector<double> clustered() {
    std::vector<double> v = {0.0, 0.0, tiny, 1e-300, huge, inf, inf};
    std::uint64_t state = 12345;
    for (int i = 0; i < 70000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        const double centre = i % 3 == 0 ? 1e-4 : i % 3 == 1 ? 0.25 : 3.0;
        double x = centre * (1.0 + unit * 1e-3);
        if (i % 7 == 0) x = centre;                        // ties
        if (i % 11 == 0) x = std::nextafter(centre, inf);  // one ulp above them
        if (i % 13 == 0) x = std::nextafter(centre, 0.0);  // one below
        v.push_back(x);
    }
    return sorted(v);
}

TEST(StepIndex, CountsAsUpperBound) {
    const std::vector<std::vector<double>> tables = {
        {},
        {1.0},
        {0.0},
        {-0.0, 0.0},
        {2.0, 2.0, 2.0, 2.0},
        sorted(
            {-inf, -huge, -1.0, -tiny, -0.0, 0.0, tiny, 1.0, std::nextafter(1.0, inf), huge, inf}),
        sorted({1.0, std::nextafter(1.0, inf), std::nextafter(std::nextafter(1.0, inf), inf),
                std::nextafter(1.0, 0.0), 1.0}),
        clustered(),
    };
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::vector<double> &values = tables[t];
        // Values that differ from step to step, and that repeat: buckets whose x all share one.
        std::vector<std::uint16_t> steps(values.size() + 1);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            steps[k] = static_cast<std::uint16_t>((k % 5 == 4 ? k - 1 : k) % 60000);
        }
        const step_index index(values, steps);
        std::vector<double> probes = {-inf, -huge, -1.0, -tiny, -0.0, 0.0, tiny,        1e-300,
                                      1e-4, 0.25,  1.0,  3.0,   huge, inf, std::nan("")};
        for (const double v : values) {
            probes.insert(probes.end(), {v, std::nextafter(v, -inf), std::nextafter(v, inf)});
        }
        for (const double x : probes) {
            const std::size_t expected =
                std::isnan(x)
                    ? values.size()
                    : static_cast<std::size_t>(std::upper_bound(values.begin(), values.end(), x) -
                                               values.begin());
            ASSERT_EQ(index.count_at_most(x), expected)
                << "table " << t << " of " << values.size() << " values, x = " << x;
            ASSERT_EQ(index.value_at(x), steps[expected])
                << "table " << t << " of " << values.size() << " values, x = " << x;
        }
    }
}

}  // namespace
