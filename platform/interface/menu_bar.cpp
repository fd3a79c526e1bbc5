// BMenuBar: the row of menu titles, and the pop-up window in which a clicked title's menu opens.
#include "platform/interface/menu_bar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/looper_state.h"
#include "platform/interface/look.h"
#include "platform/interface/menu_item.h"
#include "platform/interface/screen.h"
#include "platform/interface/window.h"
#include "platform/interface/window_state.h"

namespace platform {

// One opening of a menu. The bar and its pop-up run on different threads and never lock each
// other's window: each side only posts to the other's queue, which is harmless once that side is
// gone.
struct menu_session {
    std::shared_ptr<message_queue> bar_queue;    // set before the pop-up runs, then fixed
    std::shared_ptr<message_queue> popup_queue;  // likewise
    std::atomic<BWindow *> popup{nullptr};       // null once the pop-up has been deleted
    BRect frame;                                 // the pop-up on the screen; likewise
    BMenuBar *bar = nullptr;        // on the bar's thread only: null once the opening has ended
    std::int32_t listed_from = -1;  // for the overflow list: the index of its first menu
};

namespace {

// What the pop-up shows of an item, copied on the bar's thread so that the pop-up's thread never
// touches the menu itself.
struct popup_entry {
    std::string label;
    std::string shortcut;  // drawn right-aligned; empty for none
    BRect frame;
    bool marked = false;
    bool enabled = true;
    std::optional<BMessage> message;  // what the item sends, if anything
};

bool is_menu_key(std::int32_t key) {
    return key == B_UP_ARROW || key == B_DOWN_ARROW || key == B_LEFT_ARROW ||
           key == B_RIGHT_ARROW || key == B_ENTER || key == B_SPACE;
}

void post_task(const std::shared_ptr<message_queue> &queue, std::function<void()> task) {
    queue_entry entry;
    entry.type = queue_entry::kind::task;
    entry.task = std::move(task);
    queue->post(std::move(entry));
}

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

// The pop-up: a borderless window at a screen position, titled with the menu's name.
class popup_window : public BWindow {
  public:
    popup_window(BRect frame, const char *title, std::shared_ptr<menu_session> session,
                 std::vector<popup_entry> entries)
        : BWindow(frame, title, B_BORDERED_WINDOW,
                  B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE |
                      B_NOT_MINIMIZABLE | B_WILL_ACCEPT_FIRST_CLICK),
          session_(std::move(session)),
          view_(new popup_view(Bounds(), std::move(entries))) {
        AddChild(view_);
        session_->popup = this;
    }

    ~popup_window() override {
        session_->popup = nullptr;
        // However the pop-up ends, the bar learns that its menu is closed.
        finish(-1);
    }

    // Tells the bar, once, how the opening ended, and sends the chosen item's message. Both go
    // to the bar's window in this order: its thread moves the mark, then MessageReceived gets
    // the message.
    void finish(std::int32_t chosen, const std::optional<BMessage> &message = std::nullopt) {
        if (finished_) return;
        finished_ = true;
        std::shared_ptr<menu_session> session = session_;
        post_task(session->bar_queue, [session, chosen] {
            if (session->bar != nullptr) session->bar->menu_finished(session.get(), chosen);
        });
        if (message) {
            queue_entry entry;
            entry.message = *message;
            session->bar_queue->post(std::move(entry));
        }
    }

    // A menu key, on the pop-up's thread: the left and right arrows go to the bar, which opens
    // the neighbouring menu; the others move through this menu.
    void navigate(std::int32_t key) {
        if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW) {
            std::shared_ptr<menu_session> session = session_;
            const std::int32_t step = key == B_LEFT_ARROW ? -1 : 1;
            post_task(session->bar_queue, [session, step] {
                if (session->bar != nullptr) session->bar->step_menu(session.get(), step);
            });
            return;
        }
        view_->navigate(key);
    }

    // The pointer of a drag from the bar's title, at a screen position, on the pop-up's thread.
    void follow(BPoint screen, bool released) {
        view_->follow(view_->ConvertFromWindow(ConvertFromScreen(screen)), released);
    }

    void DispatchMessage(BMessage *message) override {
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

  private:
    std::shared_ptr<menu_session> session_;
    popup_view *view_;  // the pop-up's one view, deleted with the window
    bool finished_ = false;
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

// Places a pop-up of the given size just below (or, when the screen ends there, just above) a
// title whose screen rectangle is title, and keeps it on the screen.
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

}  // namespace

}  // namespace platform

namespace look = platform::look;

BMenuBar::BMenuBar(BRect frame, const char *name, std::uint32_t resizing_mode, menu_layout layout,
                   bool resize_to_fit)
    : BMenu(frame, name, resizing_mode, B_WILL_DRAW, layout), resize_to_fit_(resize_to_fit) {}

BMenuBar::~BMenuBar() {
    close_menu();
    if (Window() != nullptr) Window()->window().input_filter = nullptr;
}

void BMenuBar::AttachedToWindow() {
    // The window's input passes the bar first for as long as the bar lives and is in it.
    std::weak_ptr<int> alive = alive_;
    BWindow *window = Window();
    window->window().input_filter = [this, alive, window](BMessage *message) {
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
    platform::post_task(session->popup_queue, [session, screen, released] {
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
        platform::post_task(session->popup_queue, [session, key] {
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
    session->bar_queue = Window()->state().queue;
    session->frame = frame;
    if (index == overflow_index) session->listed_from = hidden;
    auto *popup = new platform::popup_window(frame, name, session, std::move(entries));
    session->popup_queue = popup->state().queue;
    open_ = session;
    open_index_ = index;
    Invalidate();
    popup->Show();
}

void BMenuBar::close_menu() {
    if (!open_) return;
    open_->bar = nullptr;
    platform::queue_entry quit;
    quit.type = platform::queue_entry::kind::quit_now;
    open_->popup_queue->post(std::move(quit));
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
