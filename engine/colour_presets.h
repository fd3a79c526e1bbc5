// The named colourings a person picks from: the four classic palettes, each meaning the default
// colouring with that palette, and gradient colourings, in one table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/colouring.h"
#include "engine/lyap_view.h"

struct colour_preset {
    std::string_view name;
    // The palette the preset sets, 0 to 3, for the classic palettes; -1 for a gradient colouring,
    // which leaves the view's palette as it is.
    std::int32_t palette;
    // The colouring it sets: the default one for the classic palettes.
    colouring colours;
};

// Every preset, the four classic palettes first, "Palette1" to "Palette4" as the Palette menu
// names them, then the gradients, "Markus" first.
std::span<const colour_preset> colour_presets();

// The preset of that name, matched exactly (case matters), or null.
const colour_preset *find_colour_preset(std::string_view name);

// Sets the view's colouring, and for a classic palette its palette, as the preset says.
void apply_colour_preset(const colour_preset &preset, lyap_view &view);
