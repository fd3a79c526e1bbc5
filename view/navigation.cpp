// Navigation: the wheel's zoom about the pointer, Plus and Minus about the centre, the arrow keys'
// pans and the drag with Space held, each a step through show_view with a preview of its own.
#include "view/navigation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/jfractal.h"
#include "engine/render_job.h"
#include "platform/app/message.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

bool zoom_view_about(lyap_view &view, int width, int height, int column, int row, double factor) {
    if (width < 1 || height < 1 || !(factor > 0.0) || !std::isfinite(factor)) return false;
    // The clamped region is the one on screen: zooming from it keeps the pixel's rates even where
    // the view's own ends lie beyond the clamps.
    const view_rates rates = rates_of(view, width, height);
    const int c = std::clamp(column, 0, width - 1);
    const int r = std::clamp(row, 0, height - 1);
    const double a = rates.column_a(c);
    const double b = rates.b_min + r * rates.b_step;
    const double a_span = (rates.a_max - rates.a_min) / factor;
    const double b_span = (rates.b_max - rates.b_min) / factor;
    const double a_min = a - c * (a_span / width);
    const double b_min = b - r * (b_span / height);
    const double a_max = a_min + a_span;
    const double b_max = b_min + b_span;
    if (!std::isfinite(a_min) || !std::isfinite(a_max) || !std::isfinite(b_min) ||
        !std::isfinite(b_max))
        return false;
    if (factor > 1.0) {
        JFRACTAL record;
        record.load_view(view);
        record.setsize(nullptr, width, height, 0);
        if (!record.resolves(a_min, a_max, b_min, b_max)) return false;
    }
    view.a_min = a_min;
    view.a_max = a_max;
    view.b_min = b_min;
    view.b_max = b_max;
    return true;
}

void pan_view(lyap_view &view, double across, double down) {
    const double a_shift = (view.a_max - view.a_min) * across;
    const double b_shift = (view.b_max - view.b_min) * down;
    view.a_min += a_shift;
    view.a_max += a_shift;
    view.b_min += b_shift;
    view.b_max += b_shift;
}

namespace {

// For each pixel of a side of the new image, the pixel of the old one that holds its rate, or -1
// where the old image does not reach: each new pixel's middle, by the clamped regions.
std::vector<int> source_pixels(double new_min, double new_step, double old_min, double old_step,
                               int count) {
    std::vector<int> from(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const double old = (new_min + (i + 0.5) * new_step - old_min) / old_step;
        if (old >= 0.0 && old < count) from[static_cast<std::size_t>(i)] = static_cast<int>(old);
    }
    return from;
}

}  // namespace

void TShowBit::draw_preview(const lyap_view &from, const lyap_view &to) {
    const view_rates before = rates_of(from, size_x, size_y);
    const view_rates after = rates_of(to, size_x, size_y);
    const std::vector<int> columns =
        source_pixels(after.a_min, after.a_step, before.a_min, before.a_step, size_x);
    const std::vector<int> rows =
        source_pixels(after.b_min, after.b_step, before.b_min, before.b_step, size_y);
    auto *bits = static_cast<unsigned char *>(bitmap->Bits());
    const std::int32_t bytes_per_row = bitmap->BytesPerRow();
    const std::vector<unsigned char> old_bits(
        bits, bits + static_cast<std::size_t>(bytes_per_row) * size_y);
    const std::vector<double> old_exponents(
        exponents.begin(), exponents.begin() + static_cast<std::ptrdiff_t>(image_width) * size_y);
    for (std::int32_t y = 0; y < size_y; ++y) {
        const int from_row = rows[static_cast<std::size_t>(y)];
        unsigned char *row = bits + static_cast<std::ptrdiff_t>(y) * bytes_per_row;
        double *row_exponents = exponents.data() + static_cast<std::ptrdiff_t>(y) * image_width;
        for (std::int32_t x = 0; x < size_x; ++x) {
            const int from_column = columns[static_cast<std::size_t>(x)];
            if (from_row < 0 || from_column < 0) {
                row[x] = 0;
                row_exponents[x] = std::nan("");
                continue;
            }
            row[x] = old_bits[static_cast<std::size_t>(from_row) * bytes_per_row + from_column];
            row_exponents[x] =
                old_exponents[static_cast<std::size_t>(from_row) * image_width + from_column];
        }
    }
    // Nothing of the preview is still to compute as the last image's marks meant it.
    marked_rows.assign(marked_rows.size(), false);
    colours_stale = true;
    drawit();
}

void TShowBit::navigate(const lyap_view &next, const lyap_view &before) {
    show_view(next, view_source::navigation);
    if (navigated) navigated(before, navigation_clock());
}

void TShowBit::zoom_about(BPoint where, double factor) {
    if (master->fractal_type != lyapunov_space_type) return;
    const lyap_view before = current_view();
    lyap_view next = before;
    if (!zoom_view_about(next, size_x, size_y, static_cast<int>(std::floor(where.x)),
                         static_cast<int>(std::floor(where.y)), factor)) {
        // Only a zoom in is ever refused short of the numbers' end; the panel says why.
        zoom_stopped = factor > 1.0;
        show_status();
        return;
    }
    navigate(next, before);
}

void TShowBit::pan(double across, double down) {
    if (master->fractal_type != lyapunov_space_type) return;
    const lyap_view before = current_view();
    lyap_view next = before;
    pan_view(next, across, down);
    navigate(next, before);
}

void TShowBit::MessageReceived(BMessage *message) {
    if (message->what != B_MOUSE_WHEEL_CHANGED) {
        BView::MessageReceived(message);
        return;
    }
    // A notch away from the person zooms in.
    if (message->wheel_delta_y == 0.0f) return;
    zoom_about(message->where, std::pow(wheel_zoom_factor, -message->wheel_delta_y));
}

void TShowBit::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    // An eighth of the view per press, half that with Shift.
    const double step = (modifiers & B_SHIFT_KEY) != 0 ? 1.0 / 16.0 : 1.0 / 8.0;
    switch (key) {
        case B_LEFT_ARROW:
            pan(-step, 0.0);
            break;
        case B_RIGHT_ARROW:
            pan(step, 0.0);
            break;
        case B_UP_ARROW:
            pan(0.0, -step);
            break;
        case B_DOWN_ARROW:
            pan(0.0, step);
            break;
        case '+':
        case '=':
            zoom_about(BPoint(size_x / 2, size_y / 2), wheel_zoom_factor);
            break;
        case '-':
            zoom_about(BPoint(size_x / 2, size_y / 2), 1.0 / wheel_zoom_factor);
            break;
        case B_SPACE:
            SetViewCursor(B_CURSOR_ID_GRAB);
            break;
        default:
            BView::KeyDown(key, modifiers);
            break;
    }
}

void TShowBit::KeyUp(std::int32_t key, std::uint32_t modifiers) {
    if (key == B_SPACE) SetViewCursor(B_CURSOR_ID_SYSTEM_DEFAULT);
    BView::KeyUp(key, modifiers);
}

void TShowBit::drag_pan(BPoint start) {
    SetViewCursor(B_CURSOR_ID_GRABBING);
    const lyap_view before = current_view();
    BPoint last = start;
    std::uint32_t buttons = 0;
    do {
        // The window's messages wait until the drag ends, as for the band: the frames follow
        // from here.
        GetMouse(&pointer, &buttons, true);
        const float dx = std::floor(pointer.x) - std::floor(last.x);
        const float dy = std::floor(pointer.y) - std::floor(last.y);
        if ((dx != 0.0f || dy != 0.0f) && master->fractal_type == lyapunov_space_type) {
            // The picture follows the hand: dragging right brings in what lies to the left.
            lyap_view next = current_view();
            pan_view(next, -dx / size_x, -dy / size_y);
            show_view(next, view_source::navigation);
            last = pointer;
        } else if (running) {
            drawit();
        }
        if (buttons != 0) snooze(10000);
    } while (buttons != 0);
    SetViewCursor(key_held(B_SPACE) ? B_CURSOR_ID_GRAB : B_CURSOR_ID_SYSTEM_DEFAULT);
    // The whole drag is one step of the history.
    if (navigated && current_view() != before) navigated(before, navigation_clock());
}
