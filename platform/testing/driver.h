// The test driver: a person's hands and eyes on the headless backend, so tests run the real
// program and do what a person does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BWindow;

namespace platform::display::headless {
class screen;
}

namespace platform::testing {

using namespace std::chrono_literals;
using duration = std::chrono::milliseconds;

// What a window showed the last time it was presented: 0x00RRGGBB pixels, row after row.
struct picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Windows are named by their titles (a pop-up menu's title is its menu's name). Coordinates are
// the window's. Every input call returns once the input is queued; wait_idle waits for it to
// have been handled.
class driver {
  public:
    // Makes the next BApplication use the headless backend, on a screen of that many pixels.
    explicit driver(int screen_width = 1920, int screen_height = 1080);
    ~driver();  // a program still running is asked to quit and waited for
    driver(const driver &) = delete;
    driver &operator=(const driver &) = delete;

    // Runs program on a new thread, which becomes the program's main (display) thread.
    void start(std::function<int()> program);
    // The program's result once it has returned, or nothing after the timeout.
    std::optional<int> wait_exit(duration timeout = 20s);
    bool running() const;

    bool wait_for_window(const std::string &title, duration timeout = 20s);
    bool wait_window_gone(const std::string &title, duration timeout = 20s);
    bool has_window(const std::string &title) const;
    std::vector<std::string> window_titles() const;
    BRect frame(const std::string &title) const;  // content area, screen coordinates

    void press(const std::string &title, BPoint where, std::uint32_t modifiers = 0,
               std::uint32_t buttons = B_PRIMARY_MOUSE_BUTTON);
    void move(const std::string &title, BPoint where);
    void release(const std::string &title, BPoint where);
    void click(const std::string &title, BPoint where, std::uint32_t modifiers = 0);
    // Press at from, move in steps to to, release there; returns once the window is idle again.
    void drag(const std::string &title, BPoint from, BPoint to, std::uint32_t modifiers = 0,
              int steps = 8);
    // Presses the key and lets it go.
    void key(const std::string &title, std::int32_t key, std::uint32_t modifiers = 0);
    // Holds the key down: its press, then the desktop's repeats of it, one per repeats, and
    // the key stays down until release_key.
    void hold_key(const std::string &title, std::int32_t key, int repeats = 0,
                  std::uint32_t modifiers = 0);
    void release_key(const std::string &title, std::int32_t key, std::uint32_t modifiers = 0);
    // Types UTF-8 text, one key per character, as the keyboard's text input brings it: bytes
    // that are part of no character bring no key.
    void type(const std::string &title, const std::string &text);
    // Two clicks in quick succession: the second press says it is the second click.
    void double_click(const std::string &title, BPoint where);
    // Turns the mouse wheel over the window by notches, positive towards the person, and
    // notches_x, positive to the right; fractions of a notch as a touchpad's scrolls bring them.
    void wheel(const std::string &title, BPoint where, float notches, float notches_x = 0.0f);
    // Lets go of a file dragged from the desktop over the window.
    void drop_file(const std::string &title, const std::string &path, BPoint where);
    // The desktop's clipboard, as the person's other programs see and set it.
    std::string clipboard() const;
    void set_clipboard(const std::string &text);
    void close(const std::string &title);                          // the close button
    void resize(const std::string &title, int width, int height);  // in pixels, as a person would

    // Waits until the window's thread has handled all that was queued for it.
    bool wait_idle(const std::string &title, duration timeout = 20s);
    // Waits for count more pulses of the window.
    bool wait_pulses(const std::string &title, int count, duration timeout = 20s);
    // Polls condition until it holds.
    bool wait_until(const std::function<bool()> &condition, duration timeout = 20s);
    // Posts a message to the window as another thread of the program would, without waiting
    // for the window's lock: it works while the window is busy (in an alert's Go(), say).
    void post(const std::string &title, std::uint32_t what);
    // Runs fn with the window locked, for reading the state of platform objects.
    void with_window(const std::string &title, const std::function<void(BWindow &)> &fn);

    // The pointer's shape over the window, as the window last set it.
    BCursorID cursor(const std::string &title) const;
    bool full_screen(const std::string &title) const;

    // The pixels the window last showed.
    picture screenshot(const std::string &title) const;
    // Calls see with every picture the window presents from now on, on the display thread,
    // until stop_watching returns: what the window showed between two looks at it.
    void watch(const std::string &title, std::function<void(const picture &)> see);
    void stop_watching();

    // The headless display itself: window specs, focus, and a display that refuses to open.
    display::headless::screen &display() const;

  private:
    // Queues a mouse event of the backend's kind (input_event::type) and records the buttons held.
    void send_mouse(const std::string &title, int kind, BPoint where, std::uint32_t buttons,
                    std::uint32_t modifiers);
    // Queues a key event of the backend's kind to the window with that id.
    void send_key(std::uint32_t window, int kind, std::int32_t key, std::int32_t repeat,
                  std::uint32_t modifiers);

    struct state;
    state *state_;
};

}  // namespace platform::testing
