// Region zoom: zooming in on a rectangle of image pixels and zooming out about the region's centre.
#include <utility>

#include "engine/jfractal.h"

void JFRACTAL::zoom_setstart(int x, int y) {
    zoom_x0 = x;
    zoom_y0 = y;
}

// Maps the rectangle between the two corners onto the whole image. Morph and First X move to the
// start corner along their skew terms, which then shrink with the region. The spans are those the
// last pass stored, not recomputed from the bounds.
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
    const double w = width;
    const double h = height;
    const double p0 = zoom_x0 / w;
    const double p1 = zoom_x1 / w;
    const double q0 = zoom_y0 / h;
    const double q1 = zoom_y1 / h;
    // Differences of whole numbers are exact in doubles, and cannot overflow there.
    const double dp = (static_cast<double>(zoom_x1) - zoom_x0) / w;
    const double dq = (static_cast<double>(zoom_y1) - zoom_y0) / h;

    morph = morph + p0 * morph_skew_x + q0 * morph_skew_y;
    first_x = first_x + p0 * first_x_skew_x + q0 * first_x_skew_y;

    a_max = a_min + p1 * a_span;
    a_min = a_min + p0 * a_span;
    morph_skew_x = morph_skew_x * dp;
    first_x_skew_x = first_x_skew_x * dp;

    b_max = b_min + q1 * b_span;
    b_min = b_min + q0 * b_span;
    first_x_skew_y = first_x_skew_y * dq;
    morph_skew_y = morph_skew_y * dq;

    run_state.store(pass_start_over, std::memory_order_relaxed);
}

// Widens both ranges about their centres; the point is not used. The next pass clamps the result.
void JFRACTAL::zoom_out(int /*x*/, int /*y*/, double factor) {
    const double da = a_max - a_min;
    const double a_centre = a_min + da * 0.5;
    const double a_half = da * factor * 0.5;
    a_min = a_centre - a_half;
    a_max = a_centre + a_half;

    const double db = b_max - b_min;
    const double b_centre = b_min + db * 0.5;
    const double b_half = db * factor * 0.5;
    b_min = b_centre - b_half;
    b_max = b_centre + b_half;
}
