// The rates of a view's pixels, by the same set-up and steps as the engine's passes.
#include "view/pixel_rates.h"

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"

namespace {

// A record of the view prepared for a pass over its rows from first_row on, with no image.
struct prepared_pass {
    JFRACTAL record;
    lyap_pass::steps steps{};

    prepared_pass(const lyap_view &view, int width, int height, int first_row) {
        record.load_view(view);
        record.setsize(nullptr, width, height, 0);
        steps = lyap_pass::begin(record, first_row);
    }
};

}  // namespace

computed_region computed_region_of(const lyap_view &view, int width, int height) {
    const prepared_pass pass(view, width, height, 0);
    const JFRACTAL &r = pass.record;
    return {r.a_min, r.a_max, r.b_min, r.b_max, pass.steps.dx, pass.steps.dy};
}

pixel_rates rates_of_pixel(const lyap_view &view, int width, int height, int workers, int column,
                           int row) {
    const int first_row = row % workers;
    const prepared_pass pass(view, width, height, first_row);
    pixel_rates rates{pass.record.a_min, pass.record.row_b};
    for (int c = 0; c < column; ++c) rates.a += pass.steps.dx;
    for (int r = first_row; r < row; r += workers) rates.b += pass.steps.dy * workers;
    return rates;
}
