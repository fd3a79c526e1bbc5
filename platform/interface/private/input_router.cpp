// Turns what the person did, as a backend reports it, into messages for the right window.
#include "platform/interface/private/input_router.h"

#include <utility>

#include "platform/app/message.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/private/display_server.h"

namespace platform {

void input_router::deliver(const display::input_event &event) {
    using type = display::input_event::type;
    if (event.kind == type::focus_gained) display_.front = event.window;
    if (event.kind == type::focus_lost) {
        // Keys let go elsewhere are never reported here.
        display_.release_keys();
        display::window_id was = event.window;
        display_.front.compare_exchange_strong(was, 0);
    }
    // A key let go over a window that has gone is let go all the same.
    if (event.kind == type::key_down || event.kind == type::key_up)
        display_.key_went(event.key, event.kind == type::key_down);
    const std::shared_ptr<window_link> link = display_.find_window(event.window);
    if (!link) return;
    // While a modal window is up, the windows it blocks drop what the person does to them, as
    // every desktop does, rather than handle it once it has gone. That includes their close
    // buttons. The pointer's place is still kept, so a drag under way sees its button go up.
    const bool blocked = display_.blocked(event.window);

    BMessage message;
    switch (event.kind) {
        case type::mouse_down:
        case type::mouse_up:
        case type::mouse_moved:
            display_.modifiers = event.modifiers;
            link->mouse_x = event.x;
            link->mouse_y = event.y;
            link->buttons = event.buttons;
            if (blocked) return;
            message.what = event.kind == type::mouse_down ? B_MOUSE_DOWN
                           : event.kind == type::mouse_up ? B_MOUSE_UP
                                                          : B_MOUSE_MOVED;
            message.where = BPoint(event.x, event.y);
            message.buttons = event.buttons;
            message.modifiers = event.modifiers;
            message.clicks = event.clicks;
            break;
        case type::key_down:
        case type::key_up:
            display_.modifiers = event.modifiers;
            if (blocked) return;
            message.what = event.kind == type::key_down ? B_KEY_DOWN : B_KEY_UP;
            message.key = event.key;
            message.modifiers = event.modifiers;
            message.repeat = event.repeat;
            break;
        case type::resized:
            // Sizes become Width() and Height() units: a window of w pixels is w - 1 wide.
            message.what = B_WINDOW_RESIZED;
            message.width = static_cast<float>(event.width - 1);
            message.height = static_cast<float>(event.height - 1);
            break;
        case type::moved:
            message.what = B_WINDOW_MOVED;
            message.where = BPoint(event.x, event.y);
            break;
        case type::close_requested:
            if (!link->closable || blocked) return;
            message.what = B_QUIT_REQUESTED;
            break;
        case type::focus_gained:
        case type::focus_lost:
            // What a window shows while it is open, such as its menu, may end with its focus.
            message.what = B_WINDOW_ACTIVATED;
            message.active = event.kind == type::focus_gained;
            break;
        case type::wheel:
            if (blocked) return;
            message.what = B_MOUSE_WHEEL_CHANGED;
            message.where = BPoint(event.x, event.y);
            message.modifiers = event.modifiers;
            message.wheel_delta_y = event.wheel;
            message.wheel_delta_x = event.wheel_x;
            break;
        case type::file_dropped:
            message.what = B_SIMPLE_DATA;
            message.where = BPoint(event.x, event.y);
            message.modifiers = event.modifiers;
            message.path = event.text;
            break;
    }
    link->queue->post_message(message);
}

}  // namespace platform

std::uint32_t modifiers() { return platform::display_server::instance().modifiers; }
bool key_held(std::int32_t key) { return platform::display_server::instance().key_held(key); }
