// The rates of a view's pixels, from the render job's rates of the view at its size.
#include "view/pixel_rates.h"

computed_region computed_region_of(const lyap_view &view, int width, int height) {
    return rates_of(view, width, height);
}

pixel_rates rates_of_pixel(const lyap_view &view, int width, int height, int workers, int column,
                           int row) {
    const view_rates r = rates_of(view, width, height);
    return {r.column_a(column), r.row_b(row, workers)};
}
