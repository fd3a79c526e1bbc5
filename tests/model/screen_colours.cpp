// The palettes' colours as written down, and the screen's view of them.
#include "tests/model/screen_colours.h"

#include "platform/interface/screen.h"
#include "tools/render.h"

namespace test_model {

colour ramp(int palette, int slot) {
    const int k = slot;
    switch (palette) {
        case 0:
            return {255 - k, 255 - k, 255 - k};
        case 1:
            return {k, k, k};
        case 2:
            // Red rises and falls over the first half, green over the second; the rising green
            // passes 255 at slots 192 to 195 and keeps its low eight bits there.
            if (k < 64) return {4 * k, 0, 0};
            if (k < 128) return {255 - 4 * (k - 64), 0, 0};
            if (k < 196) return {0, (4 * (k - 128)) & 0xff, 0};
            return {0, 255 - 4 * (k - 196), 0};
        default:
            return {0, 0, 255 - k};
    }
}

std::array<unsigned char, 256> palette_indices(int palette) {
    const BScreen screen;
    std::array<unsigned char, 256> indices{};
    for (int slot = 0; slot < 256; ++slot) {
        const colour c = ramp(palette, slot);
        indices[slot] = screen.IndexForColor(static_cast<std::uint8_t>(c.red),
                                             static_cast<std::uint8_t>(c.green),
                                             static_cast<std::uint8_t>(c.blue));
    }
    return indices;
}

std::uint32_t shown_colour(unsigned char index) {
    const rgb_color c = BScreen().ColorForIndex(index);
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

std::vector<unsigned char> expected_indices(render_options options, int workers) {
    options.threads = workers;
    std::vector<unsigned char> image = render_slots(options);
    const std::array<unsigned char, 256> indices = palette_indices(options.view.palette);
    for (unsigned char &pixel : image) pixel = indices[pixel];
    return image;
}

std::vector<std::uint32_t> shown_image(const std::vector<unsigned char> &indices) {
    std::uint32_t colours[256];
    for (int index = 0; index < 256; ++index)
        colours[index] = shown_colour(static_cast<unsigned char>(index));
    std::vector<std::uint32_t> image;
    image.reserve(indices.size());
    for (unsigned char index : indices) image.push_back(colours[index]);
    return image;
}

}  // namespace test_model
