// The pop-up window in which a menu bar's menu opens, and the opening that the bar and the
// pop-up share.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/message.h"
#include "platform/app/private/message_queue.h"
#include "platform/interface/geometry.h"
#include "platform/interface/window.h"

class BMenuBar;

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

// Whether a key moves through an open menu or picks from it.
bool is_menu_key(std::int32_t key);

// Places a pop-up of the given size just below (or, when the screen ends there, just above) a
// title whose screen rectangle is title, and keeps it on the screen.
BRect place_popup(BRect title, BRect size, BRect screen);

class popup_view;

// The pop-up: a borderless window at a screen position, titled with the menu's name.
class popup_window : public BWindow {
  public:
    popup_window(BRect frame, const char *title, std::shared_ptr<menu_session> session,
                 std::vector<popup_entry> entries);
    ~popup_window() override;

    // Tells the bar, once, how the opening ended, and sends the chosen item's message. Both go
    // to the bar's window in this order: its thread moves the mark, then MessageReceived gets
    // the message.
    void finish(std::int32_t chosen, const std::optional<BMessage> &message = std::nullopt);

    // A menu key, on the pop-up's thread: the left and right arrows go to the bar, which opens
    // the neighbouring menu; the others move through this menu.
    void navigate(std::int32_t key);

    // The pointer of a drag from the bar's title, at a screen position, on the pop-up's thread.
    void follow(BPoint screen, bool released);

    void DispatchMessage(BMessage *message) override;

  private:
    std::shared_ptr<menu_session> session_;
    popup_view *view_;  // the pop-up's one view, deleted with the window
    bool finished_ = false;
};

}  // namespace platform
