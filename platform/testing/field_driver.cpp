// The test driver's hands on buttons, text fields and file panels: finds them by what a person
// sees, then clicks through the ordinary driver.
#include "platform/testing/field_driver.h"

#include <cmath>
#include <functional>

#include "platform/controls/button.h"
#include "platform/controls/private/file_panel_window.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"

namespace platform::testing {
namespace {

// Searches depth first, a view before its children and children in order, so with two matches the
// first in that order wins. Call it only inside with_window, and do not keep the pointer after
// that call: the view belongs to the window.
BView *find_in(BView &view, const std::function<bool(BView &)> &match) {
    if (match(view)) return &view;
    for (std::int32_t i = 0; i < view.CountChildren(); ++i) {
        if (BView *found = find_in(*view.ChildAt(i), match)) return found;
    }
    return nullptr;
}

BView *find_in(BWindow &window, const std::function<bool(BView &)> &match) {
    for (std::int32_t i = 0; i < window.CountChildren(); ++i) {
        if (BView *found = find_in(*window.ChildAt(i), match)) return found;
    }
    return nullptr;
}

// Converts the corners from the view's own coordinates: bounds of 0 to 79 in a view placed at 10
// become 10 to 89.
BRect to_window(const BView &view, BRect r) {
    const BPoint lt = view.ConvertToWindow(r.LeftTop());
    const BPoint rb = view.ConvertToWindow(r.RightBottom());
    return {lt.x, lt.y, rb.x, rb.y};
}

// Rounded down to a whole pixel: edges 10 and 89 give 49, not 49.5.
BPoint centre(BRect r) {
    return {std::floor((r.left + r.right) / 2.0f), std::floor((r.top + r.bottom) / 2.0f)};
}

}  // namespace

bool click_button(driver &d, const std::string &window, const std::string &label) {
    std::optional<BPoint> at;
    // Only a point leaves the locked call. The click comes after it, when the window's thread is
    // free to handle the input.
    d.with_window(window, [&](BWindow &w) {
        BView *found = find_in(w, [&](BView &v) {
            auto *b = dynamic_cast<BButton *>(&v);
            return b != nullptr && label == b->Label();
        });
        if (found != nullptr) at = centre(to_window(*found, found->Bounds()));
    });
    if (!at) return false;
    d.click(window, *at);
    return d.wait_idle(window);
}

std::optional<text_field_facts> text_field(driver &d, const std::string &window,
                                           const std::string &view_name) {
    std::optional<text_field_facts> facts;
    d.with_window(window, [&](BWindow &w) {
        // A missing view and a view of another kind both end as null here, since dynamic_cast of a
        // null pointer is null.
        auto *field = dynamic_cast<BTextControl *>(w.FindView(view_name.c_str()));
        if (field == nullptr) return;
        text_field_facts f;
        f.text = field->Text();
        field->GetSelection(&f.start, &f.end);
        f.caret = field->Caret();
        f.valid = field->IsValid();
        f.focused = field->IsFocus();
        f.text_rect = to_window(*field, field->TextRect());
        // Set only when all was read, so the caller gets either the full facts or nothing. They
        // describe the moment of the lock; input sent later can make them stale.
        facts = f;
    });
    return facts;
}

bool replace_text(driver &d, const std::string &window, const std::string &view_name,
                  const std::string &text) {
    const std::optional<text_field_facts> facts = text_field(d, window, view_name);
    if (!facts) return false;
    const BRect r = facts->text_rect;
    // The click goes first, to give the field the focus; the keys are sent to the window and not
    // to a view. Control-A and backspace then clear the old text before the new is typed, so an
    // empty text just empties the field.
    d.click(window, BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    d.key(window, 'a', B_CONTROL_KEY);
    d.key(window, B_BACKSPACE);
    d.type(window, text);
    return d.wait_idle(window);
}

std::optional<BPoint> text_point(driver &d, const std::string &window, const std::string &view_name,
                                 std::int32_t offset) {
    std::optional<BPoint> at;
    d.with_window(window, [&](BWindow &w) {
        auto *field = dynamic_cast<BTextControl *>(w.FindView(view_name.c_str()));
        if (field == nullptr) return;
        // Only x is taken from this point. The height is the middle of the text area, so a click
        // there lands on the line: top 4 and bottom 19 give 11.
        const BPoint p = field->PointAt(offset);
        at = field->ConvertToWindow(
            BPoint(p.x, std::floor((field->TextRect().top + field->TextRect().bottom) / 2.0f)));
    });
    return at;
}

std::string focused_view(driver &d, const std::string &window) {
    std::string name;
    d.with_window(window, [&](BWindow &w) {
        // Without a focus the name stays empty, which looks the same as a focused view whose name
        // is empty.
        if (BView *focus = w.CurrentFocus()) name = focus->Name();
    });
    return name;
}

std::optional<file_panel_facts> file_panel(driver &d, const std::string &title) {
    std::optional<file_panel_facts> facts;
    d.with_window(title, [&](BWindow &w) {
        auto *panel = dynamic_cast<platform::file_panel_window *>(&w);
        if (panel == nullptr) return;
        file_panel_facts f;
        f.folder = panel->folder();
        // Folders get a trailing slash to tell them from files: a folder src is listed as "src/",
        // a file a.txt as it is.
        for (const platform::file_panel_window::row &r : panel->rows())
            f.rows.push_back(r.folder ? r.name + "/" : r.name);
        f.selected = panel->selected();
        f.message = panel->message();
        facts = f;
    });
    return facts;
}

std::optional<BPoint> file_panel_row(driver &d, const std::string &title, std::int32_t index) {
    std::optional<BPoint> at;
    d.with_window(title, [&](BWindow &w) {
        auto *panel = dynamic_cast<platform::file_panel_window *>(&w);
        if (panel == nullptr) return;
        // The frame is used as it comes, with no to_window, so it counts as window coordinates.
        // When the panel has no frame for the index, the result stays empty.
        if (const std::optional<BRect> r = panel->row_frame(index)) at = centre(*r);
    });
    if (at) d.wait_idle(title);  // the list has scrolled to the row before it is clicked
    return at;
}

}  // namespace platform::testing
