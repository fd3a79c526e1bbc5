// The palettes' colours as written down, which the screen shows exactly.
#include "tests/model/screen_colours.h"

#include "engine/colour_painter.h"
#include "engine/render_job.h"
#include "tools/render.h"

namespace test_model {

// Gives each slot one colour with every component within 0 to 255, which the packing in
// shown_colour relies on.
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
            // Starts again from full red, since slot 63 reached only 252: slot 64 gives 255 and
            // slot 127 gives 3.
            if (k < 128) return {255 - 4 * (k - 64), 0, 0};
            if (k < 196) return {0, (4 * (k - 128)) & 0xff, 0};
            // Slot 196 gives 255 and slot 255 gives 19, so this fall stops short of black.
            return {0, 255 - 4 * (k - 196), 0};
        // Palette 3 lands here, and so does any number outside 0 to 2.
        default:
            return {0, 0, 255 - k};
    }
}

std::uint32_t shown_colour(int palette, unsigned char slot) {
    const colour c = ramp(palette, slot);
    // Slot 10 of palette 2 has red 40, so it packs to 0x00280000.
    return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 |
           static_cast<std::uint32_t>(c.blue);
}

// The options come by value, so setting the thread count leaves the caller's copy alone.
std::vector<unsigned char> expected_slots(render_options options, int workers) {
    options.threads = workers;
    return render_slots(options);
}

std::vector<std::uint32_t> shown_image(int palette, const std::vector<unsigned char> &slots) {
    std::vector<std::uint32_t> image;
    image.reserve(slots.size());
    for (unsigned char slot : slots) image.push_back(shown_colour(palette, slot));
    return image;
}

std::vector<std::uint32_t> gradient_image(const render_options &options, int workers) {
    const int width = options.width, height = options.height;
    const render_job job(options.view, width, height);
    std::vector<double> field(static_cast<std::size_t>(width) * height);
    // The whole field is filled before any painting, because painting a row also reads the row
    // below it.
    for (int row = 0; row < height; ++row)
        job.row_exponents(job.rates().row_b(row, workers), &field[std::size_t(row) * width]);
    // Only the equalise mapping needs a sampled distribution; other mappings get an empty one.
    const exponent_distribution distribution =
        options.view.colours.mapping == colour_mapping::equalise ? sample_distribution(options.view)
                                                                 : exponent_distribution{};
    const colour_painter painter(options.view, distribution);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * 3);
    std::vector<std::uint32_t> image;
    image.reserve(field.size());
    for (int row = 0; row < height; ++row) {
        const double *at = &field[std::size_t(row) * width];
        // The first row has no row above and the last none below, so null is passed there; an
        // image one row high gets both nulls.
        painter.paint_row(row > 0 ? at - width : nullptr, at,
                          row + 1 < height ? at + width : nullptr, width, rgb.data());
        for (int column = 0; column < width; ++column)
            image.push_back(std::uint32_t{rgb[3 * column]} << 16 |
                            std::uint32_t{rgb[3 * column + 1]} << 8 | rgb[3 * column + 2]);
    }
    return image;
}

}  // namespace test_model
