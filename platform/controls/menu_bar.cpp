// BMenuBar: the row of menu titles; a clicked title's menu opens in a pop-up window.
#include "platform/controls/menu_bar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/private/access.h"
#include "platform/app/private/looper_state.h"
#include "platform/controls/look.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/private/popup_menu.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/screen.h"
#include "platform/interface/window.h"

namespace look = platform::look;
using platform::access;

BMenuBar::BMenuBar(BRect frame, const char *name, std::uint32_t resizing_mode, menu_layout layout,
                   bool resize_to_fit)
    : BMenu(frame, name, resizing_mode, B_WILL_DRAW, layout), resize_to_fit_(resize_to_fit) {}

BMenuBar::~BMenuBar() {
    close_menu();
    if (Window() != nullptr) access::window(*Window()).input_filter = nullptr;
}

void BMenuBar::AttachedToWindow() {
    // The window's input passes the bar first for as long as the bar lives and is in it.
    std::weak_ptr<int> alive = alive_;
    BWindow *window = Window();
    access::window(*window).input_filter = [this, alive, window](BMessage *message) {
        return !alive.expired() && Window() == window && filter_input(message);
    };
    if (resize_to_fit_) {
        const float height = look::line_height(*this) + 2.0f * look::bar_padding;
        ResizeTo(Window()->Bounds().Width(), height - 1.0f);
    }
}

namespace {

constexpr const char *overflow_label = "\u00bb";

float title_width(const BView &bar, const char *label) {
    return std::ceil(bar.StringWidth(label) + 2.0f * look::title_padding);
}

}  // namespace

std::int32_t BMenuBar::first_hidden() const {
    const float room = Bounds().Width() + 1.0f;
    float total = 0.0f;
    for (std::int32_t i = 0; i < CountItems(); ++i) total += title_width(*this, ItemAt(i)->Label());
    if (total <= room) return CountItems();
    // Titles that fit before the overflow title keep their place; the rest are listed by it.
    const float shown = room - title_width(*this, overflow_label);
    float left = 0.0f;
    for (std::int32_t i = 0; i < CountItems(); ++i) {
        left += title_width(*this, ItemAt(i)->Label());
        if (left > shown) return i;
    }
    return CountItems();
}

BRect BMenuBar::TitleFrame(std::int32_t index) const {
    if (index < 0 || index >= first_hidden()) return {};
    float left = 0.0f;
    for (std::int32_t i = 0; i < index; ++i) left += title_width(*this, ItemAt(i)->Label());
    return {left, 0.0f, left + title_width(*this, ItemAt(index)->Label()) - 1.0f, Bounds().bottom};
}

BRect BMenuBar::OverflowFrame() const {
    if (first_hidden() == CountItems()) return {};
    const float width = title_width(*this, overflow_label);
    return {Bounds().right - width + 1.0f, 0.0f, Bounds().right, Bounds().bottom};
}

BWindow *BMenuBar::OpenMenuWindow() const { return open_ ? open_->popup.load() : nullptr; }

void BMenuBar::Draw(BRect) {
    look::prepare(*this);
    const BRect b = Bounds();
    SetHighColor(look::face);
    FillRect(b);
    SetHighColor(look::border);
    StrokeLine(BPoint(b.left, b.bottom), BPoint(b.right, b.bottom));
    const std::int32_t hidden = first_hidden();
    const auto draw_title = [&](BRect title, const char *label, bool open) {
        title.bottom -= 1.0f;
        if (open) {
            SetHighColor(look::accent);
            FillRect(title);
        }
        look::draw_text(*this, label, title.left + look::title_padding,
                        look::baseline_in(*this, title), open ? look::accent_text : look::text);
    };
    for (std::int32_t i = 0; i < hidden; ++i) {
        draw_title(TitleFrame(i), ItemAt(i)->Label(), i == open_index_);
    }
    if (hidden < CountItems()) {
        draw_title(OverflowFrame(), overflow_label,
                   open_index_ == overflow_index || open_index_ >= hidden);
    }
}

std::int32_t BMenuBar::title_at(BPoint where) const {
    for (std::int32_t i = 0; i < first_hidden(); ++i) {
        if (TitleFrame(i).Contains(where)) return i;
    }
    return OverflowFrame().Contains(where) ? overflow_index : -1;
}

bool BMenuBar::is_open_title(std::int32_t index) const {
    // The overflow title stands for the menus it lists.
    return index != -1 &&
           (index == open_index_ || (index == overflow_index && open_index_ >= first_hidden()));
}

void BMenuBar::MouseDown(BPoint where) {
    const std::int32_t index = title_at(where);
    // A click on the title whose menu is open closes it.
    const bool was_open = is_open_title(index);
    close_menu();
    if (index != -1 && !was_open) open_menu(index);
    tracking_ = open_ != nullptr;
}

void BMenuBar::MouseMoved(BPoint where, std::uint32_t buttons) {
    if (!open_) return;
    // With a menu open, the pointer on another title opens that one, held button or not.
    const std::int32_t index = title_at(where);
    if (index != -1 && !is_open_title(index)) {
        close_menu();
        open_menu(index);
        return;
    }
    if (tracking_ && buttons != 0) follow_in_popup(where, false);
}

void BMenuBar::MouseUp(BPoint where) {
    if (!tracking_) return;
    tracking_ = false;
    // Let go on the bar, the menu stays open for a click; over the pop-up, the item there is
    // picked; anywhere else, the menu is done with.
    if (!open_ || Bounds().Contains(where)) return;
    if (open_->frame.Contains(ConvertToScreen(where))) {
        follow_in_popup(where, true);
        return;
    }
    close_menu();
}

void BMenuBar::follow_in_popup(BPoint where, bool released) {
    std::shared_ptr<platform::menu_session> session = open_;
    const BPoint screen = ConvertToScreen(where);
    session->popup_queue->post_task([session, screen, released] {
        if (BWindow *popup = session->popup.load())
            static_cast<platform::popup_window *>(popup)->follow(screen, released);
    });
}

void BMenuBar::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    // An open menu's keys reach it through the window's input filter, before any view; the bar
    // itself has no keys of its own.
    BMenu::KeyDown(key, modifiers);
}

bool BMenuBar::filter_input(BMessage *message) {
    if (!open_) return run_shortcut(message);
    if (message->what == B_KEY_DOWN && message->key == B_ESCAPE) {
        close_menu();
        return true;
    }
    // The window keeps the keyboard while its menu is open. Left and right move along the bar
    // at once, so that the keys after them reach the menu they opened; the others go to the
    // pop-up.
    if (message->what == B_KEY_DOWN &&
        (message->key == B_LEFT_ARROW || message->key == B_RIGHT_ARROW)) {
        step_menu(open_.get(), message->key == B_LEFT_ARROW ? -1 : 1);
        return true;
    }
    if (message->what == B_KEY_DOWN && platform::is_menu_key(message->key)) {
        std::shared_ptr<platform::menu_session> session = open_;
        const std::int32_t key = message->key;
        session->popup_queue->post_task([session, key] {
            if (BWindow *popup = session->popup.load())
                static_cast<platform::popup_window *>(popup)->navigate(key);
        });
        return true;
    }
    // The person went to another window, of this program or another: the menu is done with.
    if (message->what == B_WINDOW_ACTIVATED && !message->active) {
        close_menu();
        return true;
    }
    if (message->what == B_MOUSE_DOWN) {
        // A press on the bar is the bar's own: it switches or closes the menu.
        if (Bounds().Contains(ConvertFromWindow(message->where))) return false;
        close_menu();
        return true;
    }
    return false;
}

bool BMenuBar::run_shortcut(BMessage *message) {
    if (message->what != B_KEY_DOWN) return false;
    BMenuItem *item = FindShortcut(message->key, message->modifiers);
    if (item == nullptr) return false;
    if (item->Menu()->IsRadioMode()) item->SetMarked(true);
    if (item->Message() != nullptr) Window()->PostMessage(item->Message());
    return true;
}

void BMenuBar::open_menu(std::int32_t index) {
    if (Window() == nullptr) return;
    const std::int32_t hidden = first_hidden();
    // The overflow list is laid out as a menu of the bar's own items, those that do not fit.
    std::vector<platform::popup_entry> entries;
    BRect size;
    const char *name = overflow_title;
    if (index == overflow_index) {
        for (std::int32_t i = hidden; i < CountItems(); ++i) {
            entries.push_back(
                {ItemAt(i)->Label(), {}, ItemFrame(i - hidden), false, true, std::nullopt});
        }
        size = BRect(0, 0, entries.back().frame.right + 1.0f, entries.back().frame.bottom + 1.0f);
    } else {
        BMenu *menu = ItemAt(index)->Submenu();
        if (menu == nullptr) return;
        for (std::int32_t i = 0; i < menu->CountItems(); ++i) {
            const BMenuItem *item = menu->ItemAt(i);
            std::optional<BMessage> message;
            if (item->Message() != nullptr) message = *item->Message();
            entries.push_back({item->Label(), item->ShortcutLabel(), menu->ItemFrame(i),
                               item->IsMarked(), item->IsEnabled(), message});
        }
        size = menu->PopUpBounds();
        name = menu->Name();
    }
    const BRect title = index >= 0 && index < hidden ? TitleFrame(index) : OverflowFrame();
    const BPoint top_left = ConvertToScreen(title.LeftTop());
    const BPoint bottom_right = ConvertToScreen(title.RightBottom());
    const BRect frame =
        platform::place_popup(BRect(top_left.x, top_left.y, bottom_right.x, bottom_right.y), size,
                              BScreen(Window()).Frame());

    auto session = std::make_shared<platform::menu_session>();
    session->bar = this;
    session->bar_queue = access::looper(*Window()).queue;
    session->frame = frame;
    if (index == overflow_index) session->listed_from = hidden;
    auto *popup = new platform::popup_window(frame, name, session, std::move(entries));
    session->popup_queue = access::looper(*popup).queue;
    open_ = session;
    open_index_ = index;
    Invalidate();
    popup->Show();
}

void BMenuBar::close_menu() {
    if (!open_) return;
    open_->bar = nullptr;
    open_->popup_queue->post_quit_now();
    open_.reset();
    open_index_ = -1;
    Invalidate();
}

void BMenuBar::step_menu(const platform::menu_session *session, std::int32_t step) {
    if (session != open_.get() || CountItems() == 0) return;
    const std::int32_t count = CountItems();
    // The overflow list stands just before the first menu it lists.
    const std::int32_t from =
        open_index_ == overflow_index ? first_hidden() - (step > 0 ? 1 : 0) : open_index_;
    const std::int32_t next = ((from + step) % count + count) % count;
    close_menu();
    open_menu(next);
}

void BMenuBar::menu_finished(const platform::menu_session *session, std::int32_t chosen) {
    if (session != open_.get()) return;
    const std::int32_t listed_from = session->listed_from;
    const std::int32_t index = open_index_;
    open_->bar = nullptr;
    open_.reset();
    open_index_ = -1;
    Invalidate();
    if (chosen < 0) return;
    if (index == overflow_index) {
        // A menu picked from the overflow list opens under the overflow title.
        open_menu(listed_from + chosen);
        return;
    }
    BMenu *menu = ItemAt(index)->Submenu();
    BMenuItem *item = menu->ItemAt(chosen);
    if (item != nullptr && menu->IsRadioMode()) item->SetMarked(true);
}
