// The image in a gradient colouring's colours, painted from the exponents the workers store.
#include "view/colour_image.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/interface/bitmap.h"

namespace {

// A row of exponents that workers may still be storing, read as they store them.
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
        const lyap_view computing = exponent_view(view);
        if (sampled_for_ != computing) {
            distribution_ = sample_distribution(view);
            sampled_for_ = computing;
        }
    }
    painter_.emplace(view, distribution_);
}

void colour_image::paint(const double *exponents, int stride, int width, int height, int threads) {
    if (!painter_ || width <= 0 || height <= 0) return;
    // Rows are painted alike whoever paints them: in bands, one a thread, each reading the rows
    // next to its own across its edges. A band is a few dozen rows at least, so that a small
    // image is not split more finely than a thread is worth.
    constexpr int least_rows = 32;
    const int parts = std::clamp(std::min(threads, height / least_rows), 1, height);
    const auto band = [&](int part) {
        paint_rows(exponents, stride, width, height, height * part / parts,
                   height * (part + 1) / parts);
    };
    std::vector<std::thread> helpers;
    try {
        for (int part = 1; part < parts; ++part) helpers.emplace_back(band, part);
    } catch (const std::system_error &) {
        // The bands no thread took are painted here.
    }
    band(0);
    for (int part = static_cast<int>(helpers.size()) + 1; part < parts; ++part) band(part);
    for (std::thread &helper : helpers) helper.join();
}

void colour_image::paint_rows(const double *exponents, int stride, int width, int height, int first,
                              int end) const {
    const auto columns = static_cast<std::size_t>(width);
    std::vector<double> rows(3 * columns);
    std::vector<unsigned char> rgb(3 * columns);
    auto *words = static_cast<std::uint32_t *>(bitmap_->Bits());
    const std::int32_t words_per_row = bitmap_->BytesPerRow() / 4;
    const auto row_at = [&](int row) {
        return exponents + static_cast<std::ptrdiff_t>(row) * stride;
    };
    // rows holds the rows above, at and below the one painted, in turn.
    double *slot[3] = {rows.data(), rows.data() + columns, rows.data() + 2 * columns};
    if (first > 0) load_row(row_at(first - 1), width, slot[0]);
    load_row(row_at(first), width, slot[1]);
    if (first + 1 < height) load_row(row_at(first + 1), width, slot[2]);
    for (int row = first; row < end; ++row) {
        const double *above = row > 0 ? slot[0] : nullptr;
        const double *below = row + 1 < height ? slot[2] : nullptr;
        painter_->paint_row(above, slot[1], below, width, rgb.data());
        std::uint32_t *out = words + static_cast<std::ptrdiff_t>(row) * words_per_row;
        for (std::size_t column = 0; column < columns; ++column)
            out[column] = std::uint32_t{rgb[3 * column]} << 16 |
                          std::uint32_t{rgb[3 * column + 1]} << 8 | rgb[3 * column + 2];
        std::rotate(slot, slot + 1, slot + 3);
        if (row + 2 < height && row + 1 < end) load_row(row_at(row + 2), width, slot[2]);
    }
}
