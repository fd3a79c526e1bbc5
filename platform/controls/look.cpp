// The shared look's drawing aids.
#include "platform/controls/look.h"

#include <algorithm>
#include <cmath>

#include "platform/app/private/access.h"
#include "platform/app/private/looper_state.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"

namespace platform::look {

void prepare(BView &view) {
    view.SetFontSize(font_size);
    view.SetDrawingMode(B_OP_COPY);
    view.SetHighColor(text);
    view.SetLowColor(background);
}

float line_height(const BView &view) {
    font_height h;
    view.GetFontHeight(&h);
    return std::ceil(h.ascent + h.descent);
}

float baseline_in(const BView &view, BRect box) {
    font_height h;
    view.GetFontHeight(&h);
    // Letters fill the rows above the baseline up to about the capitals' height, which in the
    // usual sans fonts is four fifths of the ascent (the rest is room for accents); centring
    // that band with the descent looks centred and fits labels only a line high.
    const float cap = std::round(h.ascent * 0.78f);
    const float descent = std::ceil(h.descent);
    const float rows = box.Height() + 1.0f;
    const float top = std::max(0.0f, std::floor((rows - cap - descent) / 2.0f));
    return box.top + top + cap;
}

void draw_box(BView &view, BRect box, rgb_color fill, rgb_color edge) {
    const rgb_color saved = view.HighColor();
    view.SetHighColor(fill);
    view.FillRect(box);
    view.SetHighColor(edge);
    view.StrokeRect(box);
    view.SetHighColor(saved);
}

void draw_text(BView &view, const char *str, float x, float baseline, rgb_color colour) {
    const rgb_color saved = view.HighColor();
    view.SetHighColor(colour);
    view.DrawString(str, BPoint(x, baseline));
    view.SetHighColor(saved);
}

namespace {

bool holds_view(const BView &parent, const BView *view) {
    for (std::int32_t i = 0; i < parent.CountChildren(); ++i) {
        const BView *child = parent.ChildAt(i);
        if (child == view || holds_view(*child, view)) return true;
    }
    return false;
}

bool holds_view(const BWindow &window, const BView *view) {
    for (std::int32_t i = 0; i < window.CountChildren(); ++i) {
        const BView *child = window.ChildAt(i);
        if (child == view || holds_view(*child, view)) return true;
    }
    return false;
}

}  // namespace

void refresh(BView &view) {
    BWindow *window = view.Window();
    if (window == nullptr) return;  // drawn once it is added to a window
    // On the window's own thread the drawing at the end of the current message shows it.
    if (window->IsLocked() && window->Thread() == find_thread(nullptr)) {
        view.Invalidate();
        return;
    }
    // Another thread, even one holding the window's lock, leaves the window's thread asleep
    // with nothing to wake it: the task does. The view may be removed before the task runs; it
    // is touched only if still in the window.
    BView *target = &view;
    access::looper(*window).queue->post_task([window, target] {
        if (holds_view(*window, target)) target->Invalidate();
    });
}

}  // namespace platform::look
