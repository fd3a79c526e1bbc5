// The display backend interface, private to the platform layer: OS windows, their pixels and
// the person's input. display/sdl implements it over SDL2, display/headless in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/input_codes.h"

namespace platform::display {

using window_id = std::uint32_t;

enum class window_kind { titled, modal, popup };

// Sizes and positions are in pixels: a window of width w covers w columns.
struct window_spec {
    std::string title;
    int x = 0;  // screen position of the content area's top-left pixel
    int y = 0;
    int width = 1;
    int height = 1;
    int min_width = 1;
    int max_width = 1 << 14;
    int min_height = 1;
    int max_height = 1 << 14;
    window_kind kind = window_kind::titled;
    bool closable = true;
    bool resizable = true;
    window_id owner = 0;  // for a modal window, the window it belongs to and stays above; 0: none
};

// What the person did, in the window's pixel coordinates (also outside it during a drag).
struct input_event {
    enum class type {
        mouse_down,
        mouse_up,
        mouse_moved,
        key_down,
        key_up,           // a key let go: key is what its key_down carried
        resized,          // the person resized the window: width and height are the new size
        moved,            // the person moved the window: x and y are the content area's new
                          // screen position
        close_requested,  // the window's close button
        focus_gained,
        focus_lost,
        file_dropped,  // a file dragged from the desktop was let go over the window: text
                       // is its path, x and y where the pointer was
        wheel,         // the mouse wheel turned over the window, x and y where the pointer was
                       // as it turned: wheel and wheel_x (see below)
    };
    type kind = type::mouse_moved;
    window_id window = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t buttons = 0;    // held after the event
    std::uint32_t modifiers = 0;  // B_SHIFT_KEY, ...
    std::int32_t key = 0;         // character of key_down and key_up (B_ESCAPE, ...)
    std::int32_t repeat = 0;      // key_down: 0 for a press, n for the desktop's n-th repeat of it
    std::int32_t clicks = 1;
    // Wheel notches, fractions of one from a fine-grained wheel (a touchpad): wheel positive
    // towards the person (the list moves up), wheel_x positive to the right (the list moves
    // left), both in the hand's own direction, whatever the desktop's "natural scrolling".
    float wheel = 0.0f;
    float wheel_x = 0.0f;
    int width = 0;
    int height = 0;
    std::string text;
};

// Where a backend hands the input it reads; the platform core implements it.
class input_sink {
  public:
    virtual ~input_sink() = default;
    virtual void deliver(const input_event &event) = 0;
};

// Every call but wake() comes from the display thread, the one running BApplication::Run.
class backend {
  public:
    virtual ~backend() = default;

    // Connects to the display. On failure returns false with a reason a person can read.
    virtual bool open(std::string *error) = 0;
    virtual void close() = 0;

    // Shown at once. False, with the reason on stderr, when the display cannot make it.
    virtual bool create_window(window_id id, const window_spec &spec) = 0;
    virtual void destroy_window(window_id id) = 0;
    virtual void set_title(window_id id, const std::string &title) = 0;
    // The limits the display holds a person's resizes to. The core brings a window within new
    // limits itself, through resize_window.
    virtual void set_size_limits(window_id id, int min_width, int max_width, int min_height,
                                 int max_height) = 0;
    virtual void resize_window(window_id id, int width, int height) = 0;
    virtual void move_window(window_id id, int x, int y) = 0;
    virtual void raise_window(window_id id) = 0;
    // Shows pixels (0x00RRGGBB, row after row, width per row) in the window.
    virtual void present(window_id id, const std::uint32_t *pixels, int width, int height) = 0;
    virtual void screen_size(int *width, int *height) = 0;
    // The pointer's shape while it is over the window.
    virtual void set_cursor(window_id id, BCursorID shape) = 0;
    // Makes the window cover the screen, without a frame, or gives it back its place and size.
    // The new size comes back as a resized event, as a person's resize would.
    virtual void set_full_screen(window_id id, bool full_screen) = 0;

    // The desktop's clipboard, as UTF-8 text: empty when it holds no text.
    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string &text) = 0;

    // Waits up to timeout_ms for input, handing each event to sink; returns early after wake().
    virtual void pump(input_sink &sink, int timeout_ms) = 0;
    // From any thread: makes a pump in progress return soon.
    virtual void wake() = 0;
};

using backend_factory = std::function<std::unique_ptr<backend>()>;

// The factory the next BApplication takes its backend from: SDL2 when built with it, unless a
// test installed another (the headless one).
void set_backend_factory(backend_factory factory);
std::unique_ptr<backend> make_backend();

}  // namespace platform::display
