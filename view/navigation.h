// Navigation steps as views: the zoom about a pixel that the wheel and Plus and Minus make, and the
// pan that the arrow keys and a drag with Space held make. Each gives a new view of the same size;
// only the region changes. Morph, First X and the terms a band's zoom moves them along stay, as a
// zoom out has always left them, so that a step and its opposite come back to the same image.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/lyap_view.h"
#include "engine/render_job.h"

// How much one notch of the wheel, or one press of Plus or Minus, zooms; a fraction of a notch
// from a fine-grained wheel zooms by the factor to that power.
inline constexpr double wheel_zoom_factor = 1.25;

// Zooms the view, shown at width x height, `factor` times (in above 1, out below) about pixel
// (column, row): the rates of that pixel stay, and the clamped spans, those a pass computes, shrink
// or grow by the factor. False, changing nothing, where a zoom in would leave neighbouring pixels
// sharing rates (JFRACTAL::resolves) or a zoom out would leave the finite numbers.
bool zoom_view_about(lyap_view &view, int width, int height, int column, int row, double factor);

// Moves the view's region, shown at width x height, by whole pixels: positive `columns` towards
// greater rates a (what lies to the right comes into view), positive `rows` towards greater rates b
// (what lies below). The step from pixel to pixel stays bit for bit where the doubles allow, and a
// move right starts the region at the very rate its pass gave the column that is now the first, so
// that the columns both images show get the same rates.
void pan_view(lyap_view &view, int width, int height, int columns, int rows);

// What of the image of one view a step to another keeps, both at one size: where both give a
// column, and a row, the same rates bit for bit, the pixel is the same, and only the rest is
// computed. New pixel (x, y) of a kept row holds what old pixel (x + column_shift, y + row_shift)
// held; for a kept row only columns strip_first to strip_end - 1 are computed, and a row not kept
// is computed whole, both with `job` at the row's rate in row_rates.
struct kept_pixels {
    int column_shift = 0;
    int row_shift = 0;
    int strip_first = 0;
    int strip_end = 0;
    std::vector<bool> row_kept;
    std::vector<double> row_rates;
    std::unique_ptr<render_job> job;
};

// The pixels the image of `from` lends the image of `to`, at width x height with `workers` workers
// sharing the rows as the program's do; none where the views differ in more than their regions,
// or no column is kept.
std::unique_ptr<kept_pixels> pixels_kept(const lyap_view &from, const lyap_view &to, int width,
                                         int height, int workers);

// The coarse images a step's computation shows before its exact pixels, when it would take longer
// than a frame: the image at an eighth, a quarter and a half of its size, each pixel filling the
// block of pixels it stands for, in the slots and the exponents. Each worker renders its share of
// every level's rows into its own row buffers, then waits for the others, so that no block is
// filled over a pixel already exact; the exact pass follows as without them.
struct coarse_images {
    struct level {
        int side = 1;  // the pixels a coarse pixel stands for, across and down
        std::unique_ptr<render_job> job;
    };
    std::vector<level> levels;
    std::vector<std::vector<unsigned char>> slots;  // a row buffer per worker
    std::vector<std::vector<double>> exponents;
    std::atomic<std::int32_t> arrived{0};
};

// The coarse images of the view at width x height for `workers` workers.
std::unique_ptr<coarse_images> coarse_images_of(const lyap_view &view, int width, int height,
                                                int workers);
