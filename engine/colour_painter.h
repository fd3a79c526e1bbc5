// The painter of a colouring: a view's exponents, row by row, to sRGB bytes, the same on every
// machine and for any split of the image into bands.
#pragma once

#include <cstdint>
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
    // sample_distribution of the view (or of one that differs only in its colouring). The
    // painter keeps what it needs of it. The view's colouring must be one that colouring_error
    // finds nothing wrong with.
    colour_painter(const lyap_view &view, const exponent_distribution &distribution);

    // Whether a row's colours read the rows above and below it too (relief).
    bool reads_neighbours() const;

    // Paints `width` pixels of a row, 3 bytes each (red, green, blue), from their exponents
    // (NaN where there is none); `above` and `below` are the exponents of the rows next to it,
    // or null at the image's top or bottom edge, where the row stands in for the one missing.
    // With the default colouring each pixel is its slot's colour in the view's palette, the
    // colour the slot image shows.
    void paint_row(const double *above, const double *row, const double *below, int width,
                   unsigned char *rgb) const;

  private:
    // Where a gradient's position t falls: entry floor(t x 4095 + 0.5) of its side's tables.
    static constexpr int entries = 4096;
    static constexpr int buckets = 65536;
    struct side {
        // Each entry's colour in linear light (red, green, blue), and those back in sRGB bytes.
        std::vector<double> light;
        std::vector<unsigned char> bytes;
        // For equalise: the side's sorted |λ| of the lattice, and the entry of each count of
        // them (0 to their number) at most a pixel's |λ|. Empty: the side maps linearly.
        std::vector<double> samples;
        std::vector<std::uint16_t> entry_of_count;
        // An index into the samples: |λ| x bucket_scale truncated, the last bucket taking all
        // from buckets - 1 up, picks a bucket; bucket_start[b] samples lie in buckets before b.
        // bucket_entry[b] is the entry of every |λ| of bucket b where they all share one, else -1.
        double bucket_scale = 1.0;
        std::vector<std::uint32_t> bucket_start;
        std::vector<std::int16_t> bucket_entry;
    };

    void prepare_equalise(side &s, const std::vector<double> &samples) const;
    static int bucket_of(const side &s, double m);
    template <colour_mapping mapping, bool relief>
    void paint_gradient_row(const double *above, const double *row, const double *below, int width,
                            unsigned char *rgb) const;
    // The entry of a pixel of side `s` whose |λ| is m, by the colouring's mapping and cycles.
    template <colour_mapping mapping>
    int entry_of(const side &s, double m) const;
    // The shading factors (1 - strength) + strength x shade of `count` pixels from `first`.
    void relief_factors(const double *up, const double *row, const double *down, int width,
                        int first, int count, double *factor) const;

    bool default_colouring_;
    // The default colouring: the palette's colour of each slot, and what makes a slot.
    unsigned char palette_bytes_[256 * 3];
    std::int32_t iterations_;
    double contrast_;
    colour_mapping mapping_;
    double cycles_;
    unsigned char nan_bytes_[3];
    side order_;
    side chaos_;
    // The relief: its strength and the unit vector towards the light, x to the right, y down the
    // image, z out of it.
    double strength_;
    double light_x_;
    double light_y_;
    double light_z_;
};
