// Fitting a view to a new image size with square pixels.
#include "engine/view_fit.h"

#include <algorithm>
#include <limits>

#include "engine/jfractal.h"

namespace {

struct axis {
    double low;
    double high;
};

// The ends of one axis of `to` pixels at `step` a pixel about the old ends' centre; the old
// ends where nothing changes, so that a view refitted to its own square image keeps its bytes.
axis fitted_axis(double low, double high, int from, int to, double step) {
    if (to == from && (high - low) / from == step) return {low, high};
    const double centre = low / 2 + high / 2;
    const double half = step * to / 2;
    return {centre - half, centre + half};
}

}  // namespace

lyap_view fit_view(const lyap_view &view, int from_width, int from_height, int to_width,
                   int to_height) {
    const double a_step = (view.a_max - view.a_min) / from_width;
    const double b_step = (view.b_max - view.b_min) / from_height;
    double step = std::max(a_step, b_step);
    JFRACTAL record;
    record.load_view(view);
    record.setsize(nullptr, to_width, to_height, 0);
    // Enough doublings to go from the smallest step to the largest.
    constexpr int most_doublings = 2 * std::numeric_limits<double>::max_exponent + 60;
    axis a{};
    axis b{};
    for (int i = 0; i <= most_doublings; ++i, step *= 2) {
        a = fitted_axis(view.a_min, view.a_max, from_width, to_width, step);
        b = fitted_axis(view.b_min, view.b_max, from_height, to_height, step);
        if (record.resolves(a.low, a.high, b.low, b.high)) break;
    }
    lyap_view fitted = view;
    fitted.a_min = a.low;
    fitted.a_max = a.high;
    fitted.b_min = b.low;
    fitted.b_max = b.high;
    const double a_scale = (a.high - a.low) / (view.a_max - view.a_min);
    const double b_scale = (b.high - b.low) / (view.b_max - view.b_min);
    fitted.morph_skew_x = view.morph_skew_x * a_scale;
    fitted.first_x_skew_x = view.first_x_skew_x * a_scale;
    fitted.morph_skew_y = view.morph_skew_y * b_scale;
    fitted.first_x_skew_y = view.first_x_skew_y * b_scale;
    return fitted;
}
