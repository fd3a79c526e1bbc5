// A window's pixels: 0x00RRGGBB words, row after row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Holds an image in one flat array, which reset() sizes and fills and at() indexes.
struct framebuffer {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    void reset(int new_width, int new_height, std::uint32_t fill) {
        width = new_width;
        height = new_height;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    }
    std::uint32_t &at(int x, int y) {
        // With width 4, at(1, 2) is element 2 * 4 + 1 = 9. Both coordinates must be in range.
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace platform
