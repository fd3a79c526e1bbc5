// BBitmap: an off-screen image: 8-bit colour-mapped, or B_RGB32, each pixel a 32-bit word
// 0x00rrggbb in the machine's byte order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BBitmap {
  public:
    BBitmap(BRect bounds, color_space space, bool accepts_views = false,
            bool need_contiguous = false);
    BBitmap(const BBitmap &) = delete;
    BBitmap &operator=(const BBitmap &) = delete;
    ~BBitmap();

    // False when the memory for the image could not be had; Bits() is then null.
    bool IsValid() const;
    void *Bits() const;
    std::int32_t BytesPerRow() const;  // row stride, padded beyond the width
    std::int32_t BitsLength() const;
    BRect Bounds() const;
    color_space ColorSpace() const;

    // The 8-bit bitmap's own 256 colours, which DrawBitmap shows its bytes through instead of the
    // screen's colour map; null clears them. ColorTable() is null when the bitmap has none.
    void SetColorTable(const rgb_color *colours);
    const rgb_color *ColorTable() const;

  private:
    BRect bounds_;
    color_space space_;
    std::int32_t bytes_per_row_;
    std::vector<std::uint8_t> bits_;
    std::optional<std::array<rgb_color, 256>> colour_table_;
};
