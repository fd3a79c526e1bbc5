// BBitmap: an off-screen image; the program uses 8-bit colour-mapped ones.
#pragma once

#include <cstdint>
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

private:
    BRect bounds_;
    color_space space_;
    std::int32_t bytes_per_row_;
    std::vector<std::uint8_t> bits_;
};
