// The check of a colouring, the one place its limits are stated for the option table, the
// stored views and the program.
#include "engine/colouring.h"

#include <cmath>
#include <cstddef>

namespace {

// Stops at the first fault, counting stops from 1 in the message; an empty string means the
// gradient passes.
std::string gradient_error(const std::vector<colour_stop> &stops, const char *name) {
    const std::size_t count = stops.size();
    if (count < static_cast<std::size_t>(colouring::min_stops) ||
        count > static_cast<std::size_t>(colouring::max_stops)) {
        return std::string("the ") + name + " gradient has " + std::to_string(count) +
               (count == 1 ? " stop" : " stops") + ", not " + std::to_string(colouring::min_stops) +
               " to " + std::to_string(colouring::max_stops);
    }
    // Starting at 0 lets the first stop pass the order test at any position that passed the range
    // test.
    double previous = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double p = stops[i].position;
        // Written as a negated range so that a NaN position, for which both comparisons are false,
        // is rejected too.
        if (!(p >= 0.0 && p <= 1.0)) {
            return std::string("the ") + name + " gradient's stop " + std::to_string(i + 1) +
                   " is not at a position from 0 to 1";
        }
        // Equal neighbours pass: 0, 0.5, 0.5, 1 is accepted, while 0, 0.5, 0.4 fails at stop 3.
        if (p < previous) {
            return std::string("the ") + name + " gradient's stop " + std::to_string(i + 1) +
                   " comes before the stop ahead of it";
        }
        previous = p;
    }
    return {};
}

}  // namespace

std::string colouring_error(const colouring &c) {
    // Past this test the gradients are both empty or both filled, so is_default() below cleanly
    // separates the two cases.
    if (c.order.empty() != c.chaos.empty()) {
        return "a colouring has both gradients, order and chaos, or neither";
    }
    // Only the gradient checks are skipped for a default colouring; its mapping, cycles and relief
    // must still be in range.
    if (!c.is_default()) {
        for (const auto &[stops, name] :
             {std::pair{&c.order, "order"}, std::pair{&c.chaos, "chaos"}}) {
            if (std::string error = gradient_error(*stops, name); !error.empty()) {
                return error;
            }
        }
    }
    // The enum has a fixed underlying type, so a cast integer can hold a value that names no
    // enumerator.
    if (c.mapping != colour_mapping::linear && c.mapping != colour_mapping::exp &&
        c.mapping != colour_mapping::equalise) {
        return "the mapping is not linear, exp or equalise";
    }
    if (c.cycles < 0 || c.cycles > colouring::max_cycles) {
        return "the cycles are " + std::to_string(c.cycles) + ", not 0 to " +
               std::to_string(colouring::max_cycles);
    }
    // Any finite angle passes, negative or above 360 included.
    if (!std::isfinite(c.relief.azimuth)) {
        return "the light's azimuth is not a finite number of degrees";
    }
    if (!(c.relief.altitude >= 0.0 && c.relief.altitude <= 90.0)) {
        return "the light's altitude is not 0 to 90 degrees";
    }
    if (!(c.relief.strength >= 0.0 && c.relief.strength <= 1.0)) {
        return "the relief's strength is not 0 to 1";
    }
    return {};
}
