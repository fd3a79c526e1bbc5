// Navigation: the wheel's zoom about the pointer, Plus and Minus about the centre, the arrow keys'
// pans and the drag with Space held, each a step through show_view with a preview of its own.
#include "view/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// The rates a pass gives the pixels of a side from `low`, `step` at a time: the columns' chain.
std::vector<double> chain(double low, double step, int count) {
    std::vector<double> rates(static_cast<std::size_t>(count));
    for (double &rate : rates) {
        rate = low;
        low += step;
    }
    return rates;
}

// The rates of the rows when `workers` workers share them, as view_rates::row_b gives them.
std::vector<double> row_chain(const view_rates &rates, int workers) {
    std::vector<double> b(static_cast<std::size_t>(rates.height));
    for (int first = 0; first < std::min(workers, rates.height); ++first) {
        double rate = rates.b_min + first * rates.b_step;
        for (int row = first; row < rates.height; row += workers) {
            b[static_cast<std::size_t>(row)] = rate;
            rate += rates.b_step * workers;
        }
    }
    return b;
}

// One side of a region moved `shift` pixels of `step`. The new upper end is nudged, a few units in
// the last place at most, until the span over `count` gives the same step again.
void move_side(double &low, double &high, double step, int count, int shift, bool clamped) {
    double new_low = low + shift * step;
    if (shift > 0 && !clamped) new_low = chain(low, step, shift + 1).back();
    if (shift < 0 && !clamped) {
        // A start from which the chain reaches the old first rate exactly, where one lies a few
        // units in the last place from the product.
        for (int ulps = 0; ulps < 64; ++ulps) {
            const double reached = chain(new_low, step, 1 - shift).back();
            if (reached == low) break;
            new_low = std::nextafter(new_low, reached < low ? HUGE_VAL : -HUGE_VAL);
        }
    }
    double new_high = new_low + (high - low);
    if (!clamped) {
        for (int ulps = 0; ulps < 16 && (new_high - new_low) / count != step; ++ulps) {
            const double towards = (new_high - new_low) / count < step ? HUGE_VAL : -HUGE_VAL;
            new_high = std::nextafter(new_high, towards);
        }
        if ((new_high - new_low) / count != step) new_high = new_low + (high - low);
    }
    low = new_low;
    high = new_high;
}

}  // namespace

void pan_view(lyap_view &view, int width, int height, int columns, int rows) {
    if (width < 1 || height < 1) return;
    const view_rates rates = rates_of(view, width, height);
    const bool a_clamped = rates.a_min != view.a_min || rates.a_max != view.a_max;
    const bool b_clamped = rates.b_min != view.b_min || rates.b_max != view.b_max;
    move_side(view.a_min, view.a_max, rates.a_step, width, columns, a_clamped);
    move_side(view.b_min, view.b_max, rates.b_step, height, rows, b_clamped);
}

namespace {

// Whether the views compute alike at every pair of pixels with the same rates.
bool same_but_region(lyap_view a, const lyap_view &b) {
    a.a_min = b.a_min;
    a.a_max = b.a_max;
    a.b_min = b.b_min;
    a.b_max = b.b_max;
    return exponent_view(a) == exponent_view(b);
}

}  // namespace

std::unique_ptr<kept_pixels> pixels_kept(const lyap_view &from, const lyap_view &to, int width,
                                         int height, int workers) {
    if (width < 1 || height < 1 || !same_but_region(from, to)) return nullptr;
    const view_rates before = rates_of(from, width, height);
    const view_rates after = rates_of(to, width, height);
    if (!(before.a_step > 0.0) || !(after.a_step > 0.0)) return nullptr;
    auto kept = std::make_unique<kept_pixels>();
    // The shift the regions suggest, checked bit for bit on every column it keeps.
    const double shift = std::round((after.a_min - before.a_min) / before.a_step);
    if (!(std::fabs(shift) < width)) return nullptr;
    kept->column_shift = static_cast<int>(shift);
    const std::vector<double> old_a = chain(before.a_min, before.a_step, width);
    const std::vector<double> new_a = chain(after.a_min, after.a_step, width);
    const int first_kept = std::max(0, -kept->column_shift);
    const int end_kept = std::min(width, width - kept->column_shift);
    for (int x = first_kept; x < end_kept; ++x)
        if (new_a[static_cast<std::size_t>(x)] !=
            old_a[static_cast<std::size_t>(x + kept->column_shift)])
            return nullptr;
    kept->strip_first = kept->column_shift >= 0 ? end_kept : 0;
    kept->strip_end = kept->column_shift >= 0 ? width : first_kept;

    kept->row_shift = after.b_step > 0.0
                          ? static_cast<int>(std::clamp(
                                std::round((after.b_min - before.b_min) / after.b_step),
                                -static_cast<double>(height), static_cast<double>(height)))
                          : 0;
    const std::vector<double> old_b = row_chain(before, workers);
    kept->row_rates = row_chain(after, workers);
    kept->row_kept.assign(static_cast<std::size_t>(height), false);
    bool any_kept = false;
    for (int y = 0; y < height; ++y) {
        const int from_row = y + kept->row_shift;
        const bool same = from_row >= 0 && from_row < height &&
                          old_b[static_cast<std::size_t>(from_row)] ==
                              kept->row_rates[static_cast<std::size_t>(y)];
        kept->row_kept[static_cast<std::size_t>(y)] = same;
        any_kept = any_kept || same;
    }
    if (!any_kept) return nullptr;
    kept->job = std::make_unique<render_job>(to, width, height);
    return kept;
}

std::unique_ptr<coarse_images> coarse_images_of(const lyap_view &view, int width, int height,
                                                int workers) {
    auto coarse = std::make_unique<coarse_images>();
    for (const int side : {8, 4, 2}) {
        const int columns = (width + side - 1) / side;
        const int rows = (height + side - 1) / side;
        // The region that the coarse pixels' whole blocks cover, the last ones reaching past
        // the image's edge.
        lyap_view level = view;
        level.a_max = view.a_min + (view.a_max - view.a_min) * (columns * side) / width;
        level.b_max = view.b_min + (view.b_max - view.b_min) * (rows * side) / height;
        coarse->levels.push_back({side, std::make_unique<render_job>(level, columns, rows)});
    }
    const auto widest = static_cast<std::size_t>((width + 1) / 2);
    coarse->slots.assign(static_cast<std::size_t>(workers), std::vector<unsigned char>(widest));
    coarse->exponents.assign(static_cast<std::size_t>(workers), std::vector<double>(widest));
    return coarse;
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

void TShowBit::draw_preview(const lyap_view &from, const lyap_view &to, const kept_pixels *keep) {
    auto *bits = static_cast<unsigned char *>(bitmap->Bits());
    const std::int32_t bytes_per_row = bitmap->BytesPerRow();
    if (keep != nullptr && keep->row_shift == 0 &&
        std::find(keep->row_kept.begin(), keep->row_kept.end(), false) == keep->row_kept.end()) {
        // A pan across that keeps every row: each row slides along in place, and the strip that
        // comes in starts empty.
        const int shift = keep->column_shift;
        const std::size_t kept_columns = static_cast<std::size_t>(size_x - std::abs(shift));
        const int to_column = std::max(0, -shift), from_column = std::max(0, shift);
        for (std::int32_t y = 0; y < size_y; ++y) {
            unsigned char *row = bits + static_cast<std::ptrdiff_t>(y) * bytes_per_row;
            double *row_exponents = exponents.data() + static_cast<std::ptrdiff_t>(y) * image_width;
            std::memmove(row + to_column, row + from_column, kept_columns);
            std::memmove(row_exponents + to_column, row_exponents + from_column,
                         kept_columns * sizeof(double));
            std::fill(row + keep->strip_first, row + keep->strip_end, 0);
            std::fill(row_exponents + keep->strip_first, row_exponents + keep->strip_end,
                      std::nan(""));
        }
        marked_rows.assign(marked_rows.size(), false);
        colours_stale = true;
        return;
    }
    const view_rates before = rates_of(from, size_x, size_y);
    const view_rates after = rates_of(to, size_x, size_y);
    const std::vector<int> columns =
        source_pixels(after.a_min, after.a_step, before.a_min, before.a_step, size_x);
    const std::vector<int> rows =
        source_pixels(after.b_min, after.b_step, before.b_min, before.b_step, size_y);
    // The last image, in buffers kept from step to step: a step allocates nothing.
    preview_bits.assign(bits, bits + static_cast<std::size_t>(bytes_per_row) * size_y);
    preview_exponents.assign(exponents.begin(),
                             exponents.begin() + static_cast<std::ptrdiff_t>(image_width) * size_y);
    const std::vector<unsigned char> &old_bits = preview_bits;
    const std::vector<double> &old_exponents = preview_exponents;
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
    if (keep != nullptr) {
        // Pixels whose rates are the same are the very pixels of the new image.
        const int first = std::max(0, -keep->column_shift);
        const int end = std::min(size_x, size_x - keep->column_shift);
        for (std::int32_t y = 0; y < size_y; ++y) {
            if (!keep->row_kept[static_cast<std::size_t>(y)]) continue;
            const std::size_t from_row = static_cast<std::size_t>(y + keep->row_shift);
            for (int x = first; x < end; ++x) {
                bits[static_cast<std::size_t>(y) * bytes_per_row + x] =
                    old_bits[from_row * bytes_per_row + x + keep->column_shift];
                exponents[static_cast<std::size_t>(y) * image_width + x] =
                    old_exponents[from_row * image_width + x + keep->column_shift];
            }
        }
    }
    // Nothing of the preview is still to compute as the last image's marks meant it.
    marked_rows.assign(marked_rows.size(), false);
    colours_stale = true;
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

void TShowBit::pan(int columns, int rows) {
    if (master->fractal_type != lyapunov_space_type) return;
    const lyap_view before = current_view();
    lyap_view next = before;
    pan_view(next, size_x, size_y, columns, rows);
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
    // An eighth of the view per press, half that with Shift, in whole pixels.
    const int eighths = (modifiers & B_SHIFT_KEY) != 0 ? 16 : 8;
    const int across = static_cast<int>(std::lround(size_x / static_cast<double>(eighths)));
    const int down = static_cast<int>(std::lround(size_y / static_cast<double>(eighths)));
    switch (key) {
        case B_LEFT_ARROW:
            pan(-across, 0);
            break;
        case B_RIGHT_ARROW:
            pan(across, 0);
            break;
        case B_UP_ARROW:
            pan(0, -down);
            break;
        case B_DOWN_ARROW:
            pan(0, down);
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
        case 'i':
        case 'I':
            if ((modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) == 0) {
                hold_inspected();
            } else {
                BView::KeyDown(key, modifiers);
            }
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
            pan_view(next, size_x, size_y, -static_cast<int>(dx), -static_cast<int>(dy));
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
