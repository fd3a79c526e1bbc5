// Rubber-band selection: the square band dragged over the image, and the zooms it leads to.
#include "view/show_bit.h"

#include <algorithm>
#include <utility>

#include "engine/jfractal.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "view/render_globals.h"

void TShowBit::MouseDown(BPoint where) {
    BWindow *window = Window();
    if (!window->IsFront()) {
        window->Activate(true);
        window->UpdateIfNeeded();
    }
    // Space held makes the press a drag of the picture, whether or not the workers run.
    if (key_held(B_SPACE)) {
        drag_pan(where);
        return;
    }
    // No band over an image that the workers are still writing.
    if (running) return;

    const auto px = static_cast<std::int32_t>(where.x);
    const auto py = static_cast<std::int32_t>(where.y);
    if (modifiers() & B_SHIFT_KEY) {
        const lyap_view before = current_view();
        master->zoom_out(px, py, 2.0);
        show_view(current_view());
        if (region_changed) region_changed(before);
        return;
    }

    change_selection(px, py);
    // A band less than 4 pixels high stays on screen as the selection, without a zoom.
    if (selection.bottom - selection.top < 4.0f) return;

    const lyap_view before = current_view();
    master->zoom_setstart(static_cast<int>(selection.left), static_cast<int>(selection.top));
    if (!master->zoom_setend(static_cast<int>(selection.right),
                             static_cast<int>(selection.bottom))) {
        // Any deeper and neighbouring pixels would share rates: the image stays, without the
        // band, and the panel says why.
        selection = no_selection;
        drawit();
        zoom_stopped = true;
        show_status();
        return;
    }
    MovePenTo(50, 50);
    draw_status();
    // The zoom moved Morph and First X along their skew terms: the panel follows.
    show_view(current_view());
    if (region_changed) region_changed(before);
}

void TShowBit::change_selection(std::int32_t x, std::int32_t y) {
    std::int32_t sx = x;
    std::int32_t sy = y;
    clip(&sx, &sy);
    BRect band(sx, sy, sx, sy);
    // The outline on screen: the stored selection's, until the band first changes.
    BRect previous = selection;

    SetDrawingMode(B_OP_INVERT);
    std::uint32_t buttons = 0;
    do {
        // The window's messages wait until the band ends: the pointer's line follows from here.
        GetMouse(&pointer, &buttons, true);
        show_status();
        const std::int32_t dx = static_cast<std::int32_t>(pointer.x) - sx;
        const std::int32_t dy = static_cast<std::int32_t>(pointer.y) - sy;
        // One offset for both axes keeps the band square, on the anchor's diagonal.
        const std::int32_t d = dy > 0 ? std::max(dx, dy) : std::min(dx, dy);
        band.right = static_cast<float>(limit_h(sx + d));
        band.bottom = static_cast<float>(limit_v(sy + d));
        if (band != previous) {
            // Inverting draws the new outline and removes the old one.
            StrokeRect(sort_rect(&band), B_SOLID_HIGH);
            StrokeRect(sort_rect(&previous), B_SOLID_HIGH);
            previous = band;
            Flush();
        }
        // The poll that finds the buttons up ends the band at once: the zoom starts without
        // a last wait.
        if (buttons != 0) snooze(20000);
    } while (buttons != 0);

    selection = sort_rect(&band);
    if (!has_selection()) {
        StrokeRect(selection, B_SOLID_HIGH);
        selection = no_selection;
    }
    SetDrawingMode(B_OP_COPY);
}

BRect TShowBit::sort_rect(BRect *r) {
    BRect s = *r;
    if (s.bottom < s.top) std::swap(s.top, s.bottom);
    if (s.right < s.left) std::swap(s.left, s.right);
    return BRect(static_cast<float>(limit_h(static_cast<std::int32_t>(s.left))),
                 static_cast<float>(limit_v(static_cast<std::int32_t>(s.top))),
                 static_cast<float>(limit_h(static_cast<std::int32_t>(s.right))),
                 static_cast<float>(limit_v(static_cast<std::int32_t>(s.bottom))));
}

bool TShowBit::has_selection() {
    return !((selection.bottom - selection.top) + (selection.right - selection.left) < 5.0f);
}

void TShowBit::clip(std::int32_t *x, std::int32_t *y) {
    *x = limit_h(*x);
    *y = limit_v(*y);
}

std::int32_t TShowBit::limit_h(std::int32_t x) {
    if (x > size_x - 1) x = size_x - 1;
    if (x < 0) x = 0;
    return x;
}

std::int32_t TShowBit::limit_v(std::int32_t y) {
    if (y > size_y - 1) y = size_y - 1;
    if (y < 0) y = 0;
    return y;
}
