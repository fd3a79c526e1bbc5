// The pixel operations behind BView's drawing: clipped, in copy or invert mode, on a window's
// framebuffer. Coordinates given to a painter are the view's, in whole pixels.
#pragma once

#include <cstdint>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/private/framebuffer.h"

namespace platform {

// An inclusive rectangle of whole pixels.
struct pixel_rect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left || bottom < top; }
    pixel_rect operator&(const pixel_rect &o) const;
};

// The pixel that a coordinate falls in: pixel x covers [x - 0.5, x + 0.5).
int to_pixel(float coordinate);
pixel_rect to_pixels(BRect r);

constexpr std::uint32_t rgb_word(rgb_color c) {
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | std::uint32_t{c.blue};
}

class painter {
  public:
    // origin: where the view's (0, 0) is in the framebuffer; clip: the framebuffer pixels the
    // view may touch. In B_OP_INVERT every pixel touched is inverted (x ^ 0xffffff), whatever
    // the colour; each primitive touches each of its pixels once, so drawing twice restores.
    painter(framebuffer &target, pixel_rect clip, int origin_x, int origin_y, drawing_mode mode,
            std::uint32_t colour);

    void fill(pixel_rect r);
    void stroke(pixel_rect r);  // the one-pixel outline on the rectangle's own edges
    void line(int x0, int y0, int x1, int y1);
    void triangle(BPoint a, BPoint b, BPoint c);  // the pixels whose centres lie inside
    // An 8-bit image through a colour table, its top-left pixel at (x, y). The bytes may be
    // written by other threads meanwhile, so they are read as relaxed atomics.
    void indexed_image(unsigned char *bits, int bytes_per_row, int width, int height, int x, int y,
                       const std::uint32_t *colours);
    // A 32-bit image of 0x00rrggbb words, its top-left pixel at (x, y), drawn by its owner's
    // thread alone.
    void rgb_image(const std::uint32_t *words, int words_per_row, int width, int height, int x,
                   int y);
    // A glyph's coverage (0 to 255), its top-left pixel at (x, y): blended with the colour in
    // copy mode, inverting pixels covered at least half in invert mode.
    void coverage(const std::uint8_t *alpha, int pitch, int width, int height, int x, int y);

  private:
    void touch(int x, int y);  // framebuffer coordinates, already clipped
    bool inside(int x, int y) const;

    framebuffer &target_;
    pixel_rect clip_;
    int origin_x_;
    int origin_y_;
    drawing_mode mode_;
    std::uint32_t colour_;
};

}  // namespace platform
