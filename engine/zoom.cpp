// Region zoom: zooming in on a rectangle of image pixels and zooming out about the region's centre,
// on the record and on a view alike.
#include <utility>

#include "engine/jfractal.h"
#include "engine/view_zoom.h"

namespace {

// Maps the rectangle between ordered corners of a w x h image onto the whole image, for a record
// or a view, whose fields are named alike: the region from a_min and b_min over the given spans,
// Morph and First X moved to the start corner along their skew terms, which then shrink with the
// region.
template <typename Fields>
void zoom_in_on(Fields &f, double a_span, double b_span, double w, double h, int x0, int y0, int x1,
                int y1) {
    const double p0 = x0 / w;
    const double p1 = x1 / w;
    const double q0 = y0 / h;
    const double q1 = y1 / h;
    // Differences of whole numbers are exact in doubles, and cannot overflow there.
    const double dp = (static_cast<double>(x1) - x0) / w;
    const double dq = (static_cast<double>(y1) - y0) / h;

    f.morph = f.morph + p0 * f.morph_skew_x + q0 * f.morph_skew_y;
    f.first_x = f.first_x + p0 * f.first_x_skew_x + q0 * f.first_x_skew_y;

    f.a_max = f.a_min + p1 * a_span;
    f.a_min = f.a_min + p0 * a_span;
    f.morph_skew_x = f.morph_skew_x * dp;
    f.first_x_skew_x = f.first_x_skew_x * dp;

    f.b_max = f.b_min + q1 * b_span;
    f.b_min = f.b_min + q0 * b_span;
    f.first_x_skew_y = f.first_x_skew_y * dq;
    f.morph_skew_y = f.morph_skew_y * dq;
}

// Widens both ranges about their centres.
template <typename Fields>
void zoom_out_of(Fields &f, double factor) {
    const double da = f.a_max - f.a_min;
    const double a_centre = f.a_min + da * 0.5;
    const double a_half = da * factor * 0.5;
    f.a_min = a_centre - a_half;
    f.a_max = a_centre + a_half;

    const double db = f.b_max - f.b_min;
    const double b_centre = f.b_min + db * 0.5;
    const double b_half = db * factor * 0.5;
    f.b_min = b_centre - b_half;
    f.b_max = b_centre + b_half;
}

}  // namespace

void JFRACTAL::zoom_setstart(int x, int y) {
    zoom_x0 = x;
    zoom_y0 = y;
}

// The spans are those the last pass stored, not recomputed from the bounds.
void JFRACTAL::zoom_setend(int x, int y) {
    zoom_y1 = y;
    zoom_x1 = x;
    if (zoom_x0 < 0) {
        return;
    }
    if (zoom_x1 < zoom_x0) {
        std::swap(zoom_x0, zoom_x1);
    }
    if (zoom_y1 < zoom_y0) {
        std::swap(zoom_y0, zoom_y1);
    }
    zoom_in_on(*this, a_span, b_span, width, height, zoom_x0, zoom_y0, zoom_x1, zoom_y1);
    run_state.store(pass_start_over, std::memory_order_relaxed);
}

// The point is not used. The next pass clamps the result.
void JFRACTAL::zoom_out(int /*x*/, int /*y*/, double factor) { zoom_out_of(*this, factor); }

// The region a pass computed is the clamped one, as the record holds it after its pass.
lyap_view zoomed_in(const lyap_view &view, const view_rates &rates, int x0, int y0, int x1,
                    int y1) {
    lyap_view zoomed = view;
    zoomed.a_min = rates.a_min;
    zoomed.b_min = rates.b_min;
    if (x1 < x0) {
        std::swap(x0, x1);
    }
    if (y1 < y0) {
        std::swap(y0, y1);
    }
    zoom_in_on(zoomed, rates.a_max - rates.a_min, rates.b_max - rates.b_min, rates.width,
               rates.height, x0, y0, x1, y1);
    return zoomed;
}

lyap_view zoomed_out(const lyap_view &view, double factor) {
    lyap_view zoomed = view;
    zoom_out_of(zoomed, factor);
    return zoomed;
}
