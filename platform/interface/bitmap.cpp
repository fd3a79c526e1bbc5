// BBitmap: an off-screen image, 8-bit colour-mapped or 32-bit RGB.
#include "platform/interface/bitmap.h"

#include <algorithm>
#include <new>

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
    : bounds_(bounds), space_(space), bytes_per_row_(0) {
    // One byte per pixel, each row rounded up to a multiple of 4 bytes, or one 32-bit word per
    // pixel. Other colour spaces are not drawn by this platform, so such a bitmap is never valid.
    if ((space != B_COLOR_8_BIT && space != B_RGB32) || !bounds.IsValid()) return;
    const long long width = static_cast<long long>(bounds.IntegerWidth()) + 1;
    const long long height = static_cast<long long>(bounds.IntegerHeight()) + 1;
    const long long per_row = space == B_RGB32 ? width * 4 : (width + 3) / 4 * 4;
    if (per_row > INT32_MAX || per_row * height > INT32_MAX) return;
    try {
        bits_.assign(static_cast<std::size_t>(per_row * height), 0);
        bytes_per_row_ = static_cast<std::int32_t>(per_row);
    } catch (const std::bad_alloc &) {
        bits_.clear();
    }
}

BBitmap::~BBitmap() = default;

bool BBitmap::IsValid() const { return !bits_.empty(); }
void *BBitmap::Bits() const {
    // Bits() is const but hands out the image for writing, as the program's workers need.
    return IsValid() ? const_cast<std::uint8_t *>(bits_.data()) : nullptr;
}
std::int32_t BBitmap::BytesPerRow() const { return bytes_per_row_; }
std::int32_t BBitmap::BitsLength() const { return static_cast<std::int32_t>(bits_.size()); }
BRect BBitmap::Bounds() const { return bounds_; }
color_space BBitmap::ColorSpace() const { return space_; }

void BBitmap::SetColorTable(const rgb_color *colours) {
    if (colours == nullptr) {
        colour_table_.reset();
        return;
    }
    colour_table_.emplace();
    std::copy_n(colours, colour_table_->size(), colour_table_->begin());
}

const rgb_color *BBitmap::ColorTable() const {
    return colour_table_ ? colour_table_->data() : nullptr;
}
