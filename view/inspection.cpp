// The view's side of the Inspector: which pixel it shows, the one under the pointer or the one I
// holds, in the view under way or shown.
#include <cmath>
#include <optional>

#include "engine/jfractal.h"
#include "view/inspector_window.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

// The pixel under a point of the view, if the point is over the image.
std::optional<BPoint> pixel_at(BPoint where) {
    const float column = std::floor(where.x);
    const float row = std::floor(where.y);
    if (column >= 0 && row >= 0 && column < size_x && row < size_y) return BPoint(column, row);
    return std::nullopt;
}

}  // namespace

void TShowBit::inspect() {
    if (inspector == nullptr) return;
    if (!inspection_held) {
        if (const std::optional<BPoint> under = pixel_at(pointer)) inspected_pixel = under;
    }
    std::optional<inspection> pixel;
    // A pixel the image no longer has, after a resize, or no fractal shown: nothing to inspect.
    if (inspected_pixel && pixel_at(*inspected_pixel) &&
        master->fractal_type == lyapunov_space_type) {
        pixel = inspection{exponent_view(started_view),
                           size_x,
                           size_y,
                           cpucount,
                           static_cast<int>(inspected_pixel->x),
                           static_cast<int>(inspected_pixel->y),
                           inspection_held};
    }
    inspector->inspect(pixel);
}

void TShowBit::hold_inspected() {
    if (inspection_held) {
        inspection_held = false;
    } else {
        // Over the image, the pixel under the pointer; from the Inspector, the one it shows.
        if (const std::optional<BPoint> under = pixel_at(pointer)) inspected_pixel = under;
        inspection_held = inspected_pixel.has_value();
    }
    inspect();
}
