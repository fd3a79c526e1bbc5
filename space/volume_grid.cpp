// The checks of a volume's lattice.
#include "space/volume_grid.h"

#include <cmath>

namespace {

// Tests the axes in the order a, b, c and then the size of a slice, stopping at the first fault,
// whose text is the result; an empty string means none.
std::string axis_problem(const std::vector<double> &rates, const char *name) {
    if (rates.size() < 2) {
        return std::string("the ") + name + " axis needs two rates or more";
    }
    // The first pair sets the direction for the whole axis; an equal pair counts as decreasing,
    // then fails the strict test at i = 1.
    const bool increasing = rates[1] > rates[0];
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (!std::isfinite(rates[i])) {
            return std::string("the ") + name + " axis has a rate that is not a finite number";
        }
        if (i > 0 && (increasing ? !(rates[i] > rates[i - 1]) : !(rates[i] < rates[i - 1]))) {
            return std::string("the ") + name +
                   " axis's rates neither strictly increase nor strictly decrease";
        }
    }
    return {};
}

}  // namespace

std::string grid_problem(const volume_grid &grid) {
    for (const auto &[rates, name] :
         {std::pair{&grid.a, "a"}, std::pair{&grid.b, "b"}, std::pair{&grid.c, "c"}}) {
        if (std::string problem = axis_problem(*rates, name); !problem.empty()) {
            return problem;
        }
    }
    if (grid.a.size() * grid.b.size() > (std::size_t{1} << 26)) {
        return "a slice of the volume has more than 2^26 values";
    }
    return {};
}

std::vector<double> even_rates(double first, double last, int n) {
    std::vector<double> rates(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The end node is last itself, free of rounding, which also spares n = 1 a division by
        // zero. From 0 to 1 with n = 5, i = 1 gives 0.25.
        rates[static_cast<std::size_t>(i)] =
            i == n - 1 ? last : first + (last - first) * i / (n - 1);
    }
    return rates;
}
