// Where a view's pixels stand among the rates: the region a pass computes and the rates a and b
// of one pixel, as the render job gives them.
#pragma once

#include "engine/lyap_view.h"
#include "engine/render_job.h"

// The region as a pass computes it, its ends clamped as the pass clamps them, and the step
// from one column, and one row, to the next.
using computed_region = view_rates;

computed_region computed_region_of(const lyap_view &view, int width, int height);

struct pixel_rates {
    double a = 0.0;
    double b = 0.0;
};

// The rates with which `workers` workers compute pixel (column, row) of a width x height image
// of the view: each worker's rows are `workers` apart, and the rates move from pixel to pixel by
// the steps, added up as the pass adds them.
pixel_rates rates_of_pixel(const lyap_view &view, int width, int height, int workers, int column,
                           int row);
