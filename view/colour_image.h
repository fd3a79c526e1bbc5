// The image in a gradient colouring's colours, painted from the exponents the workers store.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/colour_painter.h"
#include "engine/lyap_view.h"

class BBitmap;

// A 32-bit image of the view's colouring, and what painting it needs: the painter and, for
// equalise, the view's distribution, sampled once per computing part of the view (a change of
// colouring alone keeps it). With the default colouring the slot image is shown instead and
// nothing here is painted.
class colour_image {
  public:
    colour_image(int width, int height);
    ~colour_image();
    colour_image(const colour_image &) = delete;
    colour_image &operator=(const colour_image &) = delete;

    bool valid() const;
    // Prepares the view's colouring; re-samples the distribution only where equalise needs it
    // and the view computes other exponents than the ones it was sampled for.
    void set_view(const lyap_view &view);
    // Whether the colouring has gradients, so that this image is the one shown.
    bool shows_gradients() const { return painter_.has_value(); }
    // Paints the width x height corner from exponents, stride doubles a row, which the workers
    // may be storing meanwhile (each is read as a relaxed atomic), with up to `threads` threads.
    void paint(const double *exponents, int stride, int width, int height, int threads);
    BBitmap *bitmap() const { return bitmap_.get(); }

  private:
    std::unique_ptr<BBitmap> bitmap_;
    // The view the distribution was sampled for, with its colouring and palette cleared.
    std::optional<lyap_view> sampled_for_;
    exponent_distribution distribution_;
    std::optional<colour_painter> painter_;

    // Paints rows first to end - 1 of the image, each with the rows next to it.
    void paint_rows(const double *exponents, int stride, int width, int height, int first,
                    int end) const;
};
