// The colouring of a view's exponent field: gradients for order and chaos, the mapping from an
// exponent to a place on them, cycles and relief. The four palettes' slots are the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colour_ramp.h"

// A stop of a gradient: at `position` (0 to 1) the gradient is `colour` (sRGB bytes).
struct colour_stop {
    double position = 0.0;
    rgb_triple colour{0, 0, 0};

    friend bool operator==(const colour_stop &, const colour_stop &) = default;
};

// How |λ| becomes a position t from 0 to 1 on its side's gradient (docs/algorithm.md).
enum class colour_mapping : std::int32_t {
    linear,    // t = min(1, |λ| x Contrast / 256), as the slots scale it
    exp,       // t = 1 - e^(-|λ| x Contrast / 128)
    equalise,  // t = the share of the view's lattice of samples on that side at most |λ|
};

// Light on the exponent field taken as a height. Strength 0 is no relief.
struct relief_light {
    double azimuth = 315.0;  // degrees clockwise from up (the image's top)
    double altitude = 45.0;  // degrees above the image's plane, 0 to 90
    double strength = 0.0;   // 0 to 1: how much of the colour the shading takes

    friend bool operator==(const relief_light &, const relief_light &) = default;
};

// A colouring. With no stops it is the default: the view's palette colours its slots, and
// nothing else here is used; with stops it colours the exponents themselves.
struct colouring {
    // Order is λ ≤ 0 (-0 and 0 among it), chaos λ > 0 (+∞ among it). Both empty, or each
    // min_stops to max_stops stops with positions in 0..1 that never decrease.
    std::vector<colour_stop> order;
    std::vector<colour_stop> chaos;
    colour_mapping mapping = colour_mapping::linear;
    // 0: each side's gradient is run once from |λ| = 0 to its end; K: K times over.
    std::int32_t cycles = 0;
    // The colour of a pixel whose exponent is not a number.
    rgb_triple nan_colour{0, 0, 0};
    relief_light relief;

    static constexpr int min_stops = 2;
    static constexpr int max_stops = 64;
    static constexpr std::int32_t max_cycles = 1024;

    bool is_default() const { return order.empty() && chaos.empty(); }

    friend bool operator==(const colouring &, const colouring &) = default;
};

// An empty string if the colouring can be painted, else one line saying what is wrong with it:
// each gradient min_stops to max_stops stops (or both none), positions 0 to 1 that never
// decrease, a known mapping, cycles 0 to max_cycles, a finite azimuth, altitude 0 to 90 and
// strength 0 to 1.
std::string colouring_error(const colouring &c);
