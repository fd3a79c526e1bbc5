// The pop-up window in which a menu bar's menu opens: a list of items that the pointer or the
// keys highlight and pick.
#include "platform/controls/private/popup_menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/controls/look.h"
#include "platform/controls/menu_bar.h"
#include "platform/interface/view.h"

namespace platform {

bool is_menu_key(std::int32_t key) {
    return key == B_UP_ARROW || key == B_DOWN_ARROW || key == B_LEFT_ARROW ||
           key == B_RIGHT_ARROW || key == B_ENTER || key == B_SPACE;
}

BRect place_popup(BRect title, BRect size, BRect screen) {
    const float w = size.Width() + 1.0f;
    const float h = size.Height() + 1.0f;
    float x = title.left;
    float y = title.bottom + 1.0f;
    if (y + h - 1.0f > screen.bottom) y = title.top - h;
    if (y < screen.top) y = std::max(screen.top, screen.bottom - h + 1.0f);
    if (x + w - 1.0f > screen.right) x = screen.right - w + 1.0f;
    x = std::max(x, screen.left);
    return {x, y, x + w - 1.0f, y + h - 1.0f};
}

// The pop-up's one view: the items in the shared look, the highlight, and the picking.
class popup_view : public BView {
  public:
    popup_view(BRect frame, std::vector<popup_entry> entries)
        : BView(frame, "menu", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), entries_(std::move(entries)) {
        look::prepare(*this);
        SetViewColor(look::face);
    }

    std::int32_t item_at(BPoint where) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].frame.Contains(where)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }

    void Draw(BRect) override {
        look::prepare(*this);
        SetHighColor(look::face);
        FillRect(Bounds());
        SetHighColor(look::border);
        StrokeRect(Bounds());
        for (std::size_t i = 0; i < entries_.size(); ++i) draw_entry(i);
    }

    void MouseMoved(BPoint where, std::uint32_t) override { highlight(item_at(where)); }

    void MouseDown(BPoint where) override {
        pressed_ = true;
        highlight(item_at(where));
    }

    void MouseUp(BPoint where) override;

    // The pointer of a press that began on the bar's title, at where in this view: the item
    // under it is highlighted and, once released, picked.
    void follow(BPoint where, bool released) {
        highlight(item_at(where));
        if (released) choose(item_at(where));
    }

    // The keys of an open menu: the arrows move the highlight through the enabled items,
    // wrapping at either end; Enter or Space picks the highlighted item.
    void navigate(std::int32_t key);

  private:
    void choose(std::int32_t index);

    void highlight(std::int32_t index) {
        if (index >= 0 && !entries_[static_cast<std::size_t>(index)].enabled) index = -1;
        if (index == highlighted_) return;
        const std::int32_t before = highlighted_;
        highlighted_ = index;
        if (before >= 0) draw_entry(static_cast<std::size_t>(before));
        if (index >= 0) draw_entry(static_cast<std::size_t>(index));
        Flush();
    }

    void draw_entry(std::size_t i) {
        const popup_entry &e = entries_[i];
        const bool lit = static_cast<std::int32_t>(i) == highlighted_;
        SetHighColor(lit ? look::accent : look::face);
        FillRect(e.frame);
        const rgb_color ink = lit ? look::accent_text : e.enabled ? look::text : look::dim_text;
        if (e.marked) {
            // A small diamond in the mark column.
            const float cx = e.frame.left + std::floor(look::mark_column / 2.0f);
            const float cy = std::floor((e.frame.top + e.frame.bottom) / 2.0f);
            const float r = 3.0f;
            SetHighColor(lit ? look::accent_text : look::accent);
            FillTriangle(BPoint(cx - r, cy), BPoint(cx, cy - r), BPoint(cx + r, cy));
            FillTriangle(BPoint(cx - r, cy), BPoint(cx, cy + r), BPoint(cx + r, cy));
        }
        look::draw_text(*this, e.label.c_str(), e.frame.left + look::mark_column,
                        look::baseline_in(*this, e.frame), ink);
        if (!e.shortcut.empty()) {
            const float x =
                e.frame.right + 1.0f - look::item_right_space - StringWidth(e.shortcut.c_str());
            look::draw_text(*this, e.shortcut.c_str(), std::floor(x),
                            look::baseline_in(*this, e.frame), ink);
        }
    }

    std::vector<popup_entry> entries_;
    std::int32_t highlighted_ = -1;
    bool pressed_ = false;
};

void popup_view::MouseUp(BPoint where) {
    // A release over an item picks it, whether the press began on it or elsewhere in the menu.
    if (!pressed_) return;
    pressed_ = false;
    choose(item_at(where));
}

void popup_view::navigate(std::int32_t key) {
    if (key == B_ENTER || key == B_SPACE) {
        choose(highlighted_);
        return;
    }
    const auto count = static_cast<std::int32_t>(entries_.size());
    const std::int32_t step = key == B_UP_ARROW ? -1 : 1;
    // From no highlight, down starts at the first item and up at the last.
    std::int32_t index = highlighted_ >= 0 ? highlighted_ : (step > 0 ? -1 : count);
    for (std::int32_t tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (entries_[static_cast<std::size_t>(index)].enabled) {
            highlight(index);
            return;
        }
    }
}

void popup_view::choose(std::int32_t index) {
    if (index < 0 || !entries_[static_cast<std::size_t>(index)].enabled) return;
    auto *window = static_cast<popup_window *>(Window());
    window->finish(index, entries_[static_cast<std::size_t>(index)].message);
    window->Quit();
}

popup_window::popup_window(BRect frame, const char *title, std::shared_ptr<menu_session> session,
                           std::vector<popup_entry> entries)
    : BWindow(frame, title, B_BORDERED_WINDOW,
              B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE |
                  B_NOT_MINIMIZABLE | B_WILL_ACCEPT_FIRST_CLICK),
      session_(std::move(session)),
      view_(new popup_view(Bounds(), std::move(entries))) {
    AddChild(view_);
    session_->popup = this;
}

popup_window::~popup_window() {
    session_->popup = nullptr;
    // However the pop-up ends, the bar learns that its menu is closed.
    finish(-1);
}

void popup_window::finish(std::int32_t chosen, const std::optional<BMessage> &message) {
    if (finished_) return;
    finished_ = true;
    std::shared_ptr<menu_session> session = session_;
    session->bar_queue->post_task([session, chosen] {
        if (session->bar != nullptr) session->bar->menu_finished(session.get(), chosen);
    });
    if (message) session->bar_queue->post_message(*message);
}

void popup_window::navigate(std::int32_t key) {
    if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW) {
        std::shared_ptr<menu_session> session = session_;
        const std::int32_t step = key == B_LEFT_ARROW ? -1 : 1;
        session->bar_queue->post_task([session, step] {
            if (session->bar != nullptr) session->bar->step_menu(session.get(), step);
        });
        return;
    }
    view_->navigate(key);
}

void popup_window::follow(BPoint screen, bool released) {
    view_->follow(view_->ConvertFromWindow(ConvertFromScreen(screen)), released);
}

void popup_window::DispatchMessage(BMessage *message) {
    if (message->what == B_KEY_DOWN && message->key == B_ESCAPE) {
        finish(-1);
        Quit();
        return;
    }
    if (message->what == B_KEY_DOWN && is_menu_key(message->key)) {
        navigate(message->key);
        return;
    }
    BWindow::DispatchMessage(message);
}

}  // namespace platform
