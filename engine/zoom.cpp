// Region zoom: zooming in on a rectangle of image pixels and zooming out about the region's centre,
// as far as the pixels still get rates of their own.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"

namespace {

// Whether pixels 0 to count - 1 of a row, whose rates a pass adds up from `low` a step at a time,
// each get a rate other than their left neighbour's.
bool columns_distinct(double low, double step, int count) {
    double rate = low;
    for (int column = 1; column < count; ++column) {
        const double next = rate + step;
        if (next == rate || !std::isfinite(next)) return false;
        rate = next;
    }
    return true;
}

// The same for rows, for every count of workers from 1 to max_workers: worker i of T starts at
// row i, at low + i x step, and adds T steps at a time, so that neighbouring rows come from
// different workers and their rounding errors differ.
bool rows_distinct(double low, double step, int count) {
    if (count < 2) return true;
    std::vector<double> rates(static_cast<std::size_t>(count));
    for (int workers = 1; workers <= max_workers; ++workers) {
        for (int first = 0; first < std::min(workers, count); ++first) {
            double rate = low + first * step;
            for (int row = first; row < count; row += workers) {
                rates[static_cast<std::size_t>(row)] = rate;
                rate += step * workers;
            }
        }
        for (std::size_t row = 1; row < rates.size(); ++row) {
            if (rates[row] == rates[row - 1] || !std::isfinite(rates[row])) return false;
        }
    }
    return true;
}

struct distinct_axes {
    bool columns;
    bool rows;
};

// Which axes of the record's image of the region, clamped and stepped as a pass does it, give
// neighbouring pixels distinct rates.
distinct_axes distinct_rates(const JFRACTAL &record, double a_min, double a_max, double b_min,
                             double b_max) {
    JFRACTAL region(record);
    region.a_min = a_min;
    region.a_max = a_max;
    region.b_min = b_min;
    region.b_max = b_max;
    lyap_pass::clamp_region(region);
    return {
        columns_distinct(region.a_min, (region.a_max - region.a_min) / region.width, region.width),
        rows_distinct(region.b_min, (region.b_max - region.b_min) / region.height, region.height)};
}

// The half width, from `half` on, doubled as often as it takes for a range about centre to give
// neighbouring pixels distinct rates; distinct says whether one does. A range too narrow for
// that, as older versions' zooms could reach, starts at about the spacing of doubles there.
template <typename Distinct>
double resolving_half(double centre, double half, Distinct distinct) {
    // Enough doublings to go from the smallest double to the largest.
    constexpr int most_doublings = 2 * std::numeric_limits<double>::max_exponent + 60;
    const double least = std::max(std::fabs(centre) * std::numeric_limits<double>::epsilon(),
                                  std::numeric_limits<double>::min());
    for (int i = 0; i < most_doublings && !distinct(centre - half, centre + half); ++i) {
        half = std::max(half * 2.0, least);
    }
    return half;
}

}  // namespace

bool JFRACTAL::resolves(double low_a, double high_a, double low_b, double high_b) const {
    const distinct_axes axes = distinct_rates(*this, low_a, high_a, low_b, high_b);
    return axes.columns && axes.rows;
}

void JFRACTAL::zoom_setstart(int x, int y) {
    zoom_x0 = x;
    zoom_y0 = y;
}

// Maps the rectangle between the two corners onto the whole image. Morph and First X move to the
// start corner along their skew terms, which then shrink with the region. The spans are those the
// last pass stored, not recomputed from the bounds.
bool JFRACTAL::zoom_setend(int x, int y) {
    zoom_y1 = y;
    zoom_x1 = x;
    if (zoom_x0 < 0) {
        return false;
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

    const double new_a_max = a_min + p1 * a_span;
    const double new_a_min = a_min + p0 * a_span;
    const double new_b_max = b_min + q1 * b_span;
    const double new_b_min = b_min + q0 * b_span;
    if (!resolves(new_a_min, new_a_max, new_b_min, new_b_max)) {
        return false;
    }

    morph = morph + p0 * morph_skew_x + q0 * morph_skew_y;
    first_x = first_x + p0 * first_x_skew_x + q0 * first_x_skew_y;

    a_max = new_a_max;
    a_min = new_a_min;
    morph_skew_x = morph_skew_x * dp;
    first_x_skew_x = first_x_skew_x * dp;

    b_max = new_b_max;
    b_min = new_b_min;
    first_x_skew_y = first_x_skew_y * dq;
    morph_skew_y = morph_skew_y * dq;

    run_state.store(pass_start_over, std::memory_order_relaxed);
    return true;
}

// Widens both ranges about their centres; the point is not used. The next pass clamps the result.
void JFRACTAL::zoom_out(int /*x*/, int /*y*/, double factor) {
    const double da = a_max - a_min;
    const double a_centre = a_min + da * 0.5;
    const double a_half = resolving_half(a_centre, da * factor * 0.5, [&](double low, double high) {
        return distinct_rates(*this, low, high, b_min, b_max).columns;
    });
    a_min = a_centre - a_half;
    a_max = a_centre + a_half;

    const double db = b_max - b_min;
    const double b_centre = b_min + db * 0.5;
    const double b_half = resolving_half(b_centre, db * factor * 0.5, [&](double low, double high) {
        return distinct_rates(*this, a_min, a_max, low, high).rows;
    });
    b_min = b_centre - b_half;
    b_max = b_centre + b_half;
}
