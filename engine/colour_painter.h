// The painter of a colouring: a view's exponents, row by row, to sRGB bytes, the same on every
// machine and for any split of the image into bands.
#pragma once

#include <vector>

#include "engine/colouring.h"
#include "engine/lyap_view.h"

// The exponents that `equalise` maps by: |λ| of each side of a fixed lattice of samples of a
// view's region (lattice_side x lattice_side points, as one worker renders that image), sorted.
// It depends on the view alone, never on the image's size or band.
struct exponent_distribution {
    static constexpr int lattice_side = 256;
    std::vector<double> order;  // |λ| of the samples with λ ≤ 0
    std::vector<double> chaos;  // λ of the samples with λ > 0
};

// Samples the view's lattice. Costs a render of lattice_side² pixels; only `equalise` needs it.
exponent_distribution sample_distribution(const lyap_view &view);

// A view's colouring prepared for painting: the gradients' tables, the light, the distribution.
// Painting changes nothing in it, so any number of threads may paint rows with one painter.
class colour_painter {
  public:
    // `distribution` is read only when the view's mapping is equalise; it must then be the
    // sample_distribution of the view (or of one that differs only in its colouring).
    colour_painter(const lyap_view &view, const exponent_distribution &distribution);

    // Whether a row's colours read the rows above and below it too (relief).
    bool reads_neighbours() const;

    // Paints `width` pixels of a row, 3 bytes each (red, green, blue), from their exponents
    // (NaN where there is none); `above` and `below` are the exponents of the rows next to it,
    // or null at the image's top or bottom edge, where the row stands in for the one missing.
    void paint_row(const double *above, const double *row, const double *below, int width,
                   unsigned char *rgb) const;

  private:
    std::vector<double> order_light_;
    std::vector<double> chaos_light_;
    lyap_view view_;
    const exponent_distribution *distribution_;
};
