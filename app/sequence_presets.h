// The Sequence menu's presets: well-known rate sequences, each with a region, iteration count and
// warm-up that show it well.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct sequence_preset {
    std::string label;     // the menu item
    std::string sequence;  // a sequence text (engine/sequence_text.h)
    std::int32_t warm_up;
    double a_min, a_max, b_min, b_max;
    // One of the Iterations menu's counts, so that its mark can follow.
    std::int32_t iterations;
};

// The presets in menu order; the first is the start-up view's sequence, region and iterations.
std::span<const sequence_preset> sequence_presets();
