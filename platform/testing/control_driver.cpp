// The test driver's hands on controls: finds a control by what a person sees, then clicks and
// drags it through the ordinary driver.
#include "platform/testing/control_driver.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/controls/alert.h"
#include "platform/controls/check_box.h"
#include "platform/controls/menu_bar.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/scroll_bar.h"
#include "platform/interface/window.h"

namespace platform::testing {

namespace {

// The first view of the window's tree, depth first, for which match holds.
BView *find_view(BView &view, const std::function<bool(BView &)> &match) {
    if (match(view)) return &view;
    for (std::int32_t i = 0; i < view.CountChildren(); ++i) {
        if (BView *found = find_view(*view.ChildAt(i), match)) return found;
    }
    return nullptr;
}

BView *find_view(BWindow &window, const std::function<bool(BView &)> &match) {
    for (std::int32_t i = 0; i < window.CountChildren(); ++i) {
        if (BView *found = find_view(*window.ChildAt(i), match)) return found;
    }
    return nullptr;
}

BMenuBar *find_bar(BWindow &window) {
    return static_cast<BMenuBar *>(
        find_view(window, [](BView &v) { return dynamic_cast<BMenuBar *>(&v) != nullptr; }));
}

BPoint centre(BRect r) {
    return {std::floor((r.left + r.right) / 2.0f), std::floor((r.top + r.bottom) / 2.0f)};
}

BRect to_window(const BView &view, BRect r) {
    const BPoint lt = view.ConvertToWindow(r.LeftTop());
    const BPoint rb = view.ConvertToWindow(r.RightBottom());
    return {lt.x, lt.y, rb.x, rb.y};
}

}  // namespace

bool open_menu(driver &d, const std::string &window, const std::string &menu) {
    std::optional<BPoint> title;
    std::optional<BPoint> overflow;  // where the menu's name is in the overflow list
    d.with_window(window, [&](BWindow &w) {
        BMenuBar *bar = find_bar(w);
        if (bar == nullptr) return;
        std::int32_t hidden = 0;  // titles that do not fit so far: their place in the list
        for (std::int32_t i = 0; i < bar->CountItems(); ++i) {
            const BRect frame = bar->TitleFrame(i);
            if (menu == bar->ItemAt(i)->Label()) {
                if (frame.IsValid()) {
                    title = centre(to_window(*bar, frame));
                } else {
                    title = centre(to_window(*bar, bar->OverflowFrame()));
                    overflow = centre(bar->ItemFrame(hidden));
                }
            }
            if (!frame.IsValid()) ++hidden;
        }
    });
    if (!title) return false;
    d.click(window, *title);
    if (overflow) {
        // The title does not fit the bar: a person picks the menu from the overflow list.
        if (!d.wait_for_window(BMenuBar::overflow_title)) return false;
        d.click(BMenuBar::overflow_title, *overflow);
    }
    return d.wait_for_window(menu);
}

std::optional<BRect> menu_item_frame(driver &d, const std::string &window, const std::string &menu,
                                     const std::string &item) {
    std::optional<BRect> frame;
    d.with_window(window, [&](BWindow &w) {
        BMenuBar *bar = find_bar(w);
        if (bar == nullptr) return;
        for (std::int32_t i = 0; i < bar->CountItems(); ++i) {
            BMenu *m = bar->ItemAt(i)->Submenu();
            if (m == nullptr || menu != m->Name()) continue;
            for (std::int32_t j = 0; j < m->CountItems(); ++j) {
                if (item == m->ItemAt(j)->Label()) frame = m->ItemFrame(j);
            }
        }
    });
    return frame;
}

bool pick_menu_item(driver &d, const std::string &window, const std::string &menu,
                    const std::string &item) {
    const std::optional<BRect> frame = menu_item_frame(d, window, menu, item);
    if (!frame || !open_menu(d, window, menu)) return false;
    d.click(menu, centre(*frame));
    // The item's message is in the window's queue before the pop-up goes: what the driver does
    // next in that window comes after it. Its handling is not waited for, since a command may
    // hold the window (an alert's Go).
    return d.wait_window_gone(menu);
}

std::optional<slider_facts> slider(driver &d, const std::string &window,
                                   const std::string &view_name) {
    std::optional<slider_facts> facts;
    d.with_window(window, [&](BWindow &w) {
        auto *bar = dynamic_cast<BScrollBar *>(w.FindView(view_name.c_str()));
        if (bar == nullptr) return;
        slider_facts f;
        f.value = bar->Value();
        bar->GetRange(&f.min, &f.max);
        f.frame = to_window(*bar, bar->Bounds());
        f.knob = to_window(*bar, bar->KnobFrame());
        facts = f;
    });
    return facts;
}

std::optional<float> drag_slider(driver &d, const std::string &window, const std::string &view_name,
                                 float value) {
    std::optional<BPoint> from;
    std::optional<BPoint> to;
    d.with_window(window, [&](BWindow &w) {
        auto *bar = dynamic_cast<BScrollBar *>(w.FindView(view_name.c_str()));
        if (bar == nullptr) return;
        const BRect knob = to_window(*bar, bar->KnobFrame());
        const BRect target = to_window(*bar, bar->KnobFrameAt(value));
        from = centre(knob);
        to = BPoint(from->x + (target.left - knob.left), from->y);
    });
    if (!from) return std::nullopt;
    d.drag(window, *from, *to);
    // Pixels may not tell every value apart: the arrows set the last few steps.
    for (int tries = 0; tries < 8; ++tries) {
        const std::optional<slider_facts> now = slider(d, window, view_name);
        if (!now) return std::nullopt;
        if (now->value == value) break;
        const float arrow_x = now->value < value ? now->frame.right - 3.0f : now->frame.left + 3.0f;
        d.click(window, BPoint(arrow_x, centre(now->frame).y));
        d.wait_idle(window);
    }
    const std::optional<slider_facts> end = slider(d, window, view_name);
    if (!end) return std::nullopt;
    return end->value;
}

bool click_check_box(driver &d, const std::string &window, const std::string &label) {
    std::optional<BPoint> box;
    d.with_window(window, [&](BWindow &w) {
        BView *found = find_view(w, [&](BView &v) {
            auto *c = dynamic_cast<BCheckBox *>(&v);
            return c != nullptr && label == c->Label();
        });
        if (found == nullptr) return;
        // The box is at the view's left end, vertically centred.
        const BRect b = found->Bounds();
        const float half = std::floor(b.Height() / 2.0f);
        box = found->ConvertToWindow(BPoint(half, half));
    });
    if (!box) return false;
    d.click(window, *box);
    return d.wait_idle(window);
}

bool press_alert_button(driver &d, const std::string &title, std::int32_t index) {
    std::optional<BPoint> button;
    d.with_window(title, [&](BWindow &w) {
        auto *alert = dynamic_cast<BAlert *>(&w);
        if (alert == nullptr || index < 0 || index >= alert->CountButtons()) return;
        button = centre(alert->ButtonFrame(index));
    });
    if (!button) return false;
    d.click(title, *button);
    return d.wait_window_gone(title);
}

}  // namespace platform::testing
