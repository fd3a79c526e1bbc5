// Operations on a tree of views that windows and views share.
#include "platform/interface/private/view_tree.h"

#include <vector>

#include "platform/app/private/access.h"
#include "platform/interface/private/view_state.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"

namespace platform::view_tree {
namespace {

// How far one edge moves when its parent grows by delta, by the edge's rule: 1 stays with the
// left or top, 2 follows the right or bottom, 4 keeps to the centre. Any other rule stays.
float edge_shift(unsigned rule, float delta) {
    switch (rule) {
        case 0x2:
            return delta;
        case 0x4:
            return delta / 2.0f;
        default:
            return 0.0f;
    }
}

// A resizing mode holds the rules of the left and top edges in its second byte and those of
// the right and bottom edges in its first. In each byte the horizontal rule is the low nibble,
// written 2, 4 or 8, and the vertical one the high nibble, written 1, 2 or 4.
BRect follow(BRect frame, std::uint32_t mode, float dw, float dh) {
    const unsigned first = (mode >> 8) & 0xffu;
    const unsigned second = mode & 0xffu;
    frame.left += edge_shift((first & 0x0fu) >> 1, dw);
    frame.right += edge_shift((second & 0x0fu) >> 1, dw);
    frame.top += edge_shift(first >> 4, dh);
    frame.bottom += edge_shift(second >> 4, dh);
    return frame;
}

void reframe(BView *view, BRect frame, std::vector<BView *> &resized) {
    view_state &s = access::view(*view);
    const float dw = frame.Width() - s.frame.Width();
    const float dh = frame.Height() - s.frame.Height();
    s.frame = frame;
    if (dw == 0.0f && dh == 0.0f) return;
    resized.push_back(view);
    for (BView *child : s.children)
        reframe(child,
                follow(access::view(*child).frame, access::view(*child).resizing_mode, dw, dh),
                resized);
}

}  // namespace

void attach(BView *view, BWindow *window) {
    view_state &s = access::view(*view);
    s.window = window;
    s.needs_draw = true;
    if (!s.is_root) view->AttachedToWindow();
    const std::vector<BView *> children = s.children;
    for (BView *child : children) attach(child, window);
}

void detach(BView *view) {
    view_state &s = access::view(*view);
    if (s.window != nullptr) access::window(*s.window).forget(view);
    s.window = nullptr;
    for (BView *child : s.children) detach(child);
}

BPoint origin(const BView *view) {
    BPoint at;
    for (const BView *v = view; v != nullptr; v = access::view(*v).parent)
        at = at + access::view(*v).frame.LeftTop();
    return at;
}

pixel_rect visible(const BView *view) {
    // Each view's frame in window pixels, from the view up to the root.
    auto in_window = [](const BView *v) {
        const BPoint at = origin(v);
        const BRect frame = access::view(*v).frame;
        return to_pixels(BRect(at.x, at.y, at.x + frame.Width(), at.y + frame.Height()));
    };
    pixel_rect area = in_window(view);
    for (const BView *v = access::view(*view).parent; v != nullptr; v = access::view(*v).parent)
        area = area & in_window(v);
    return area;
}

void set_frame(BView *view, BRect frame) {
    std::vector<BView *> resized;
    reframe(view, frame, resized);
    for (BView *v : resized)
        if (access::view(*v).flags & B_FRAME_EVENTS)
            v->FrameResized(access::view(*v).frame.Width(), access::view(*v).frame.Height());
    if (access::view(*view).window != nullptr)
        access::window(*access::view(*view).window).invalidate_all();
}

void invalidate(BView *view) {
    view_state &s = access::view(*view);
    s.needs_draw = true;
    if (s.window != nullptr) access::window(*s.window).views_invalid = true;
}

void draw(BView *view, bool force) {
    view_state &s = access::view(*view);
    const bool drawing = force || s.needs_draw;
    s.needs_draw = false;
    if (drawing && (s.flags & B_WILL_DRAW)) {
        window_state &w = access::window(*s.window);
        painter(w.pixels, visible(view), 0, 0, B_OP_COPY, rgb_word(s.view_colour))
            .fill(visible(view));
        w.drew = true;
        view->Draw(view->Bounds());
    }
    const std::vector<BView *> children = s.children;  // Draw may add or remove views
    for (BView *child : children) draw(child, drawing);
}

}  // namespace platform::view_tree
