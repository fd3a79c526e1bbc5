// The display thread's side of the platform: the registry of windows, the queue of requests
// that other threads make of the display, and the backend that carries them out.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/interface/private/window_link.h"

namespace platform {

// What a thread asks of the display. Only the fields of the kind are used.
struct display_request {
    enum class kind {
        create,
        destroy,
        set_title,
        set_limits,
        resize,
        move,
        raise,
        present,
        sync,
        get_clipboard,
        set_clipboard,
        set_cursor,
        set_full_screen,
    };
    kind type = kind::sync;
    display::window_id id = 0;
    display::window_spec spec;          // create; set_title (title); set_limits (limits)
    std::shared_ptr<window_link> link;  // present
    std::function<void()> done;         // sync: called once every earlier request is done
    std::string text;                   // set_clipboard
    std::function<void(const std::string &)> got_text;  // get_clipboard: the clipboard's text
    BCursorID cursor = B_CURSOR_ID_SYSTEM_DEFAULT;      // set_cursor
    bool full_screen = false;                           // set_full_screen: on or off
};

class display_server {
  public:
    // The one display server; never destroyed, since threads may still use it at exit.
    static display_server &instance();

    // Windows are registered for their whole life, in the order they were made.
    std::shared_ptr<window_link> add_window(BWindow *window, std::shared_ptr<message_queue> queue,
                                            bool closable);
    void remove_window(display::window_id id);
    std::shared_ptr<window_link> find_window(display::window_id id) const;
    std::vector<std::shared_ptr<window_link>> windows() const;
    // Whether a modal window other than this one was shown last, which blocks this one's input.
    bool blocked(display::window_id id) const;
    // The order number of a modal window being shown, later ones higher.
    std::uint64_t next_modal_order() { return ++modal_order_; }

    // From any thread: queues the request and wakes the display thread.
    void request(display_request request);
    // From a window's thread: keeps a copy of its framebuffer and asks for it to be presented.
    void present(const std::shared_ptr<window_link> &link, const framebuffer &pixels);

    // The display thread, inside BApplication::Run. open() takes a backend from make_backend().
    bool open(std::string *error);
    // Carries out the queued requests, then waits up to timeout_ms for input and routes it.
    void step(int timeout_ms);
    // Carries out what is left and closes the backend.
    void close();
    // From any thread: makes a step in progress return soon.
    void wake();

    // From a window's thread: the desktop's clipboard, through the display thread. Without a
    // display running the clipboard reads empty and keeps nothing.
    std::string clipboard_text();
    void set_clipboard_text(const std::string &text);

    // The application's queue, for those that must reach the program from outside (the driver).
    void set_application_queue(std::shared_ptr<message_queue> queue);
    std::shared_ptr<message_queue> application_queue() const;

    std::atomic<display::window_id> front{0};  // the window most recently activated or focused
    std::atomic<std::uint32_t> modifiers{0};   // the modifier keys of the latest input

    // The keys held, as the input router last saw them (before their messages are queued, so a
    // view's loop in MouseDown sees Space go up). A window's focus lost lets go of them all.
    void key_went(std::int32_t key, bool down);
    void release_keys();
    bool key_held(std::int32_t key) const;
    std::atomic<int> screen_width{1920};
    std::atomic<int> screen_height{1080};

  private:
    display_server() = default;
    void carry_out(display_request &request);

    mutable std::mutex windows_mutex_;
    std::vector<std::shared_ptr<window_link>> windows_;
    display::window_id last_id_ = 0;
    std::shared_ptr<message_queue> application_;
    std::atomic<std::uint64_t> modal_order_{0};

    mutable std::mutex keys_mutex_;
    std::vector<std::int32_t> held_keys_;

    std::mutex requests_mutex_;
    std::vector<display_request> requests_;

    // The backend is used by the display thread only; wake() reaches it under this mutex, which
    // also covers its creation and destruction.
    std::mutex backend_mutex_;
    std::unique_ptr<display::backend> backend_;
};

}  // namespace platform
