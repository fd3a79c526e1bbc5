// The presets' table. A gradient's stops run from |λ| = 0 at position 0 outwards, so an order
// gradient's first stop colours the edge of chaos and its last the most stable points.
#include "engine/colour_presets.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

colour_preset gradient(std::string_view name, std::initializer_list<colour_stop> order,
                       std::initializer_list<colour_stop> chaos, colour_mapping mapping,
                       rgb_triple nan_colour, relief_light relief = {}, std::int32_t cycles = 0) {
    colour_preset p{name, -1, {}};
    p.colours.cycles = cycles;
    p.colours.order = order;
    p.colours.chaos = chaos;
    p.colours.mapping = mapping;
    p.colours.nan_colour = nan_colour;
    p.colours.relief = relief;
    return p;
}

const std::vector<colour_preset> &table() {
    static const std::vector<colour_preset> presets = {
        {"Palette1", 0, {}},
        {"Palette2", 1, {}},
        {"Palette3", 2, {}},
        {"Palette4", 3, {}},
        // Yellow order on blue chaos, dark where the two meet.
        gradient("Markus",
                 {{0.0, {20, 12, 0}},
                  {0.25, {150, 100, 0}},
                  {0.6, {250, 215, 40}},
                  {1.0, {255, 250, 200}}},
                 {{0.0, {0, 0, 30}}, {0.5, {10, 50, 170}}, {1.0, {90, 150, 255}}},
                 colour_mapping::linear, {0, 0, 0}),
        // Glowing coals on dusk, by the lattice's share: every view spreads its order over the
        // ramp.
        gradient("Ember",
                 {{0.0, {10, 0, 0}},
                  {0.3, {140, 20, 5}},
                  {0.65, {245, 120, 10}},
                  {1.0, {255, 240, 170}}},
                 {{0.0, {0, 0, 0}}, {1.0, {60, 10, 70}}}, colour_mapping::equalise, {0, 0, 0}),
        // Ice blue order under a light from the top left, on slate chaos.
        gradient("Glacier",
                 {{0.0, {5, 20, 60}},
                  {0.4, {30, 110, 180}},
                  {0.75, {150, 215, 235}},
                  {1.0, {250, 255, 255}}},
                 {{0.0, {10, 10, 15}}, {1.0, {70, 75, 90}}}, colour_mapping::exp, {0, 0, 0},
                 {315.0, 45.0, 0.35}),
        // Copper turning green, on dark teal chaos.
        gradient("Verdigris",
                 {{0.0, {30, 15, 5}},
                  {0.35, {160, 90, 40}},
                  {0.7, {60, 170, 140}},
                  {1.0, {220, 250, 230}}},
                 {{0.0, {5, 20, 20}}, {1.0, {20, 60, 70}}}, colour_mapping::equalise, {0, 0, 0}),
        // An old print: browns in relief.
        gradient("Sepia", {{0.0, {40, 25, 15}}, {0.5, {170, 130, 90}}, {1.0, {250, 240, 220}}},
                 {{0.0, {25, 18, 12}}, {1.0, {90, 70, 50}}}, colour_mapping::exp, {0, 0, 0},
                 {315.0, 40.0, 0.5}),
        // Green curtains on violet chaos.
        gradient("Aurora",
                 {{0.0, {0, 10, 20}},
                  {0.3, {0, 120, 90}},
                  {0.6, {80, 220, 120}},
                  {1.0, {230, 255, 200}}},
                 {{0.0, {10, 0, 25}}, {0.6, {60, 20, 100}}, {1.0, {130, 70, 170}}},
                 colour_mapping::equalise, {0, 0, 0}),
        // Bands of blue, magenta and gold, three cycles over the order, on near-black chaos.
        gradient("Opal",
                 {{0.0, {20, 30, 110}},
                  {0.33, {190, 60, 150}},
                  {0.66, {250, 200, 90}},
                  {1.0, {20, 30, 110}}},
                 {{0.0, {0, 0, 0}}, {1.0, {40, 40, 50}}}, colour_mapping::exp, {0, 0, 0}, {}, 3),
    };
    return presets;
}

}  // namespace

std::span<const colour_preset> colour_presets() { return table(); }

const colour_preset *find_colour_preset(std::string_view name) {
    const std::vector<colour_preset> &presets = table();
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [name](const colour_preset &p) { return p.name == name; });
    return found == presets.end() ? nullptr : &*found;
}

void apply_colour_preset(const colour_preset &preset, lyap_view &view) {
    if (preset.palette >= 0) {
        view.palette = preset.palette;
    }
    view.colours = preset.colours;
}
