// The image in a gradient colouring's colours, painted from the exponents the workers store.
#include "view/colour_image.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/interface/bitmap.h"

namespace {

// The part of a view that its exponents depend on: all but how they are coloured.
lyap_view computing_part(lyap_view view) {
    const lyap_view start;
    view.colours = start.colours;
    view.palette = start.palette;
    view.morph_skew_x = start.morph_skew_x;
    view.morph_skew_y = start.morph_skew_y;
    view.first_x_skew_x = start.first_x_skew_x;
    view.first_x_skew_y = start.first_x_skew_y;
    return view;
}

void load_row(const double *from, int width, double *to) {
    for (int column = 0; column < width; ++column)
        to[column] = std::atomic_ref<double>(const_cast<double &>(from[column]))
                         .load(std::memory_order_relaxed);
}

}  // namespace

colour_image::colour_image(int width, int height)
    : bitmap_(std::make_unique<BBitmap>(
          BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32)) {}

colour_image::~colour_image() = default;

bool colour_image::valid() const { return bitmap_->IsValid(); }

void colour_image::set_view(const lyap_view &view) {
    // The painter reads the distribution where it is: it goes before the distribution changes.
    painter_.reset();
    if (view.colours.is_default()) return;
    if (view.colours.mapping == colour_mapping::equalise) {
        const lyap_view computing = computing_part(view);
        if (sampled_for_ != computing) {
            distribution_ = sample_distribution(view);
            sampled_for_ = computing;
        }
    }
    painter_.emplace(view, distribution_);
}

void colour_image::paint(const double *exponents, int stride, int width, int height) {
    if (!painter_ || width <= 0 || height <= 0) return;
    const auto columns = static_cast<std::size_t>(width);
    rows_.resize(3 * columns);
    rgb_.resize(3 * columns);
    auto *words = static_cast<std::uint32_t *>(bitmap_->Bits());
    const std::int32_t words_per_row = bitmap_->BytesPerRow() / 4;
    // rows_ holds the rows above, at and below the one painted, in turn.
    double *slot[3] = {rows_.data(), rows_.data() + columns, rows_.data() + 2 * columns};
    load_row(exponents, width, slot[1]);
    if (height > 1) load_row(exponents + stride, width, slot[2]);
    for (int row = 0; row < height; ++row) {
        const double *above = row > 0 ? slot[0] : nullptr;
        const double *below = row + 1 < height ? slot[2] : nullptr;
        painter_->paint_row(above, slot[1], below, width, rgb_.data());
        std::uint32_t *out = words + static_cast<std::ptrdiff_t>(row) * words_per_row;
        for (std::size_t column = 0; column < columns; ++column)
            out[column] = std::uint32_t{rgb_[3 * column]} << 16 |
                          std::uint32_t{rgb_[3 * column + 1]} << 8 | rgb_[3 * column + 2];
        std::rotate(slot, slot + 1, slot + 3);
        if (row + 2 < height)
            load_row(exponents + static_cast<std::ptrdiff_t>(row + 2) * stride, width, slot[2]);
    }
}
