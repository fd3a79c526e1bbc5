// The pixel operations behind BView's drawing: clipped, in copy or invert mode.
#include "platform/interface/private/painter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace platform {

// Draws shapes, images and coverage masks straight into a framebuffer. Callers give coordinates
// relative to an origin; each operation adds the origin, cuts the result to the clip, which is in
// framebuffer coordinates, and writes what is left. Rectangles include their right and bottom
// edges, so one with right less than left holds no pixels. Invert mode flips the pixel already
// there, so shapes are built to touch each pixel once: a second touch would undo the first.
pixel_rect pixel_rect::operator&(const pixel_rect &o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
}

// Rounds to the nearest pixel with halves going up, also below zero: 2.5 gives 3 and -1.5 gives
// -1. Shapes therefore keep their size when moved by whole pixels across zero.
int to_pixel(float coordinate) { return static_cast<int>(std::floor(coordinate + 0.5f)); }

pixel_rect to_pixels(BRect r) {
    return {to_pixel(r.left), to_pixel(r.top), to_pixel(r.right), to_pixel(r.bottom)};
}

// The clip is cut to the framebuffer here, once, and the drawing methods rely on that to stay
// within the pixels. A target of zero width gets a right edge of -1, so nothing is drawn.
painter::painter(framebuffer &target, pixel_rect clip, int origin_x, int origin_y,
                 drawing_mode mode, std::uint32_t colour)
    : target_(target),
      clip_(clip & pixel_rect{0, 0, target.width - 1, target.height - 1}),
      origin_x_(origin_x),
      origin_y_(origin_y),
      mode_(mode),
      colour_(colour) {}

bool painter::inside(int x, int y) const {
    return x >= clip_.left && x <= clip_.right && y >= clip_.top && y <= clip_.bottom;
}

// Does no bounds check, so callers must clip first. Inverting 0xff8000 gives 0x007fff, and the
// mask clears the top byte.
void painter::touch(int x, int y) {
    std::uint32_t &p = target_.at(x, y);
    p = mode_ == B_OP_INVERT ? (p ^ 0xffffffu) & 0xffffffu : colour_;
}

void painter::fill(pixel_rect r) {
    // With left 0, right 9, an origin of 5 and a clip from 8 to 12, the columns 5 to 14 are cut to
    // 8 to 12. If nothing overlaps, the loops below do not run.
    const pixel_rect on = pixel_rect{r.left + origin_x_, r.top + origin_y_, r.right + origin_x_,
                                     r.bottom + origin_y_} &
                          clip_;
    for (int y = on.top; y <= on.bottom; ++y)
        for (int x = on.left; x <= on.right; ++x) touch(x, y);
}

void painter::stroke(pixel_rect r) {
    if (r.empty()) return;
    // A rectangle one pixel wide or high is its own outline; otherwise the four edges, with the
    // corners in the top and bottom rows only, so that no pixel is touched twice.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) {
        // Two pixels wide or high also comes here, since both of its columns or rows are edges.
        fill(r);
        return;
    }
    fill({r.left, r.top, r.right, r.top});
    fill({r.left, r.bottom, r.right, r.bottom});
    // For rows 0 to 3 the sides cover rows 1 and 2 only.
    fill({r.left, r.top + 1, r.left, r.bottom - 1});
    fill({r.right, r.top + 1, r.right, r.bottom - 1});
}

void painter::line(int x0, int y0, int x1, int y1) {
    // Bresenham: one pixel per step along the longer axis, each pixel once.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        const int fx = x0 + origin_x_;
        const int fy = y0 + origin_y_;
        // Clipping pixel by pixel leaves the path unchanged, so a line redrawn in parts lands on
        // the same pixels as one drawn whole.
        if (inside(fx, fy)) touch(fx, fy);
        if (x0 == x1 && y0 == y1) return;
        // Both tests use this one value, so a step can move diagonally. From (0,0) to (3,1), error
        // starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void painter::triangle(BPoint a, BPoint b, BPoint c) {
    // Each row's span between the edges, sampled at pixel centres.
    const float top = std::min({a.y, b.y, c.y});
    const float bottom = std::max({a.y, b.y, c.y});
    const BPoint corners[3] = {a, b, c};
    for (int y = static_cast<int>(std::ceil(top)); y <= static_cast<int>(std::floor(bottom)); ++y) {
        const float cy = static_cast<float>(y);
        float from = 0.0f;
        float to = 0.0f;
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            const BPoint p = corners[i];
            const BPoint q = corners[(i + 1) % 3];
            // Skips an edge that lies wholly above or below the row; one that just touches it with
            // an end still counts.
            if ((cy < p.y && cy < q.y) || (cy > p.y && cy > q.y)) continue;
            float x0 = p.x;
            float x1 = q.x;
            // A level edge keeps both its ends as the span, which also avoids dividing by zero.
            // For corners (0,0), (4,4) and (0,4), row 2 meets the slanted edge at x 2 and the
            // upright one at x 0, so pixels 0 to 2 are filled.
            if (p.y != q.y) x0 = x1 = p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y);
            if (!any) {
                from = std::min(x0, x1);
                to = std::max(x0, x1);
                any = true;
            } else {
                from = std::min({from, x0, x1});
                to = std::max({to, x0, x1});
            }
        }
        // Rounding inwards keeps to pixels within the span: 0.3 to 0.7 becomes 1 to 0, which fills
        // nothing.
        if (any) fill({static_cast<int>(std::ceil(from)), y, static_cast<int>(std::floor(to)), y});
    }
}

void painter::indexed_image(unsigned char *bits, int bytes_per_row, int width, int height, int x,
                            int y, const std::uint32_t *colours) {
    const pixel_rect on = pixel_rect{x + origin_x_, y + origin_y_, x + origin_x_ + width - 1,
                                     y + origin_y_ + height - 1} &
                          clip_;
    for (int fy = on.top; fy <= on.bottom; ++fy) {
        // Undoes the offset to find the source row: an image at y 10 with origin 0, clipped from
        // 12, starts at its row 2. Widening before the multiplication keeps large bitmaps from
        // overflowing int.
        unsigned char *row = bits + static_cast<std::ptrdiff_t>(fy - y - origin_y_) * bytes_per_row;
        for (int fx = on.left; fx <= on.right; ++fx) {
            // The atomic read lets another thread store to the bitmap atomically meanwhile; each
            // byte is then the old or the new index, though one picture may mix the two.
            const unsigned char index = std::atomic_ref<unsigned char>(row[fx - x - origin_x_])
                                            .load(std::memory_order_relaxed);
            std::uint32_t &p = target_.at(fx, fy);
            p = mode_ == B_OP_INVERT ? (p ^ 0xffffffu) & 0xffffffu : colours[index];
        }
    }
}

void painter::rgb_image(const std::uint32_t *words, int words_per_row, int width, int height, int x,
                        int y) {
    const pixel_rect on = pixel_rect{x + origin_x_, y + origin_y_, x + origin_x_ + width - 1,
                                     y + origin_y_ + height - 1} &
                          clip_;
    for (int fy = on.top; fy <= on.bottom; ++fy) {
        const std::uint32_t *row =
            words + static_cast<std::ptrdiff_t>(fy - y - origin_y_) * words_per_row;
        for (int fx = on.left; fx <= on.right; ++fx) {
            std::uint32_t &p = target_.at(fx, fy);
            p = mode_ == B_OP_INVERT ? (p ^ 0xffffffu) & 0xffffffu
                                     : row[fx - x - origin_x_] & 0xffffffu;
        }
    }
}

void painter::coverage(const std::uint8_t *alpha, int pitch, int width, int height, int x, int y) {
    const pixel_rect on = pixel_rect{x + origin_x_, y + origin_y_, x + origin_x_ + width - 1,
                                     y + origin_y_ + height - 1} &
                          clip_;
    for (int fy = on.top; fy <= on.bottom; ++fy) {
        const std::uint8_t *row = alpha + static_cast<std::ptrdiff_t>(fy - y - origin_y_) * pitch;
        for (int fx = on.left; fx <= on.right; ++fx) {
            const unsigned a = row[fx - x - origin_x_];
            if (a == 0) continue;
            std::uint32_t &p = target_.at(fx, fy);
            if (mode_ == B_OP_INVERT) {
                // A flip cannot be partial, so coverage of about half or more inverts the pixel
                // and less leaves it alone.
                if (a >= 128) p = (p ^ 0xffffffu) & 0xffffffu;
                continue;
            }
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned d = (p >> shift) & 0xffu;
                const unsigned s = (colour_ >> shift) & 0xffu;
                // Adding 127 rounds to nearest: background 0, colour 200 and coverage 128 give
                // 25727 / 255, which is 100. Coverage 255 gives exactly the colour.
                out |= ((d * (255 - a) + s * a + 127) / 255) << shift;
            }
            p = out;
        }
    }
}

}  // namespace platform
