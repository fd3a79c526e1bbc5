// The headless display: windows, their last presented pixels, their focus order and the input
// waiting to be read, all in memory. The backend reads it on the display thread; the test
// driver injects input into it and reads it back from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/backend.h"

namespace platform::display::headless {

class screen {
  public:
    struct window {
        window_spec spec;  // as created, then as changed by the platform and the person
        std::vector<std::uint32_t> pixels;  // last presented, empty before the first present
        int width = 0;
        int height = 0;
        std::uint64_t presents = 0;
        std::uint64_t created = 0;                      // creation order
        BCursorID cursor = B_CURSOR_ID_SYSTEM_DEFAULT;  // the pointer's shape over it
        bool full_screen = false;
        // Where it was and its size before it went full screen, to go back to.
        struct {
            int x = 0, y = 0, width = 0, height = 0;
        } windowed;
    };

    screen(int width = 1920, int height = 1080);

    // The backend's side, on the display thread.
    bool open(std::string *error);
    bool create_window(window_id id, const window_spec &spec);
    void destroy_window(window_id id);
    void set_title(window_id id, const std::string &title);
    void set_size_limits(window_id id, int min_width, int max_width, int min_height,
                         int max_height);
    void resize_window(window_id id, int width, int height);
    void move_window(window_id id, int x, int y);
    void raise_window(window_id id);
    void present(window_id id, const std::uint32_t *pixels, int width, int height);
    void set_cursor(window_id id, BCursorID shape);
    // Covers the whole screen or goes back, and reports the new size as the display would.
    void set_full_screen(window_id id, bool full_screen);
    void pump(input_sink &sink, int timeout_ms);
    void wake();
    // An in-process clipboard, shared by the program and the person (the driver).
    std::string clipboard_text() const;
    void set_clipboard_text(const std::string &text);
    int width() const { return width_; }
    int height() const { return height_; }

    // The person's side. Input is queued as a person's hands make it: a press in a window that
    // is not in front raises and focuses it first, as a window manager would, and a move puts
    // the window at its new place. inject returns the event's number, which wait_delivered
    // waits for.
    std::uint64_t inject(const input_event &event);
    bool wait_delivered(std::uint64_t number, std::chrono::milliseconds timeout);
    // Resizes as a person dragging the border would: within the limits, if resizable at all.
    std::uint64_t resize_by_person(window_id id, int width, int height);
    // The person turns to another program: the focused window loses the focus, and no window
    // of this display gets it.
    std::uint64_t focus_another_program();

    // Calls the watcher with every picture presented from now on, on the display thread. An
    // empty watcher stops it; this returns once no call of the old one is under way.
    using present_watcher =
        std::function<void(window_id id, const std::uint32_t *pixels, int width, int height)>;
    void watch_presents(present_watcher watcher);

    // Makes open() fail with the reason, as a machine without a display would.
    void refuse_open(const std::string &reason);
    // Makes the windows titled title fail to be created, as a display refuses one it cannot make.
    void refuse_windows(const std::string &title);

    // What the driver reads.
    std::optional<window_id> find(const std::string &title) const;  // the newest such window
    std::optional<window> snapshot(window_id id) const;
    std::vector<std::string> titles() const;
    std::optional<window_id> focused() const;

  private:
    void focus_locked(window_id id);
    std::uint64_t queue_locked(const input_event &event);

    const int width_;
    const int height_;
    mutable std::mutex mutex_;
    std::condition_variable input_ready_;
    std::condition_variable changed_;
    std::map<window_id, window> windows_;
    std::optional<window_id> focus_;
    std::vector<window_id> focus_order_;  // windows that have had the focus, the latest last
    std::uint64_t created_ = 0;
    std::deque<std::pair<std::uint64_t, input_event>> input_;
    std::uint64_t queued_ = 0;
    std::uint64_t delivered_ = 0;
    bool woken_ = false;
    std::string refusal_;
    std::vector<std::string> refused_titles_;
    std::string clipboard_;
    std::mutex watcher_mutex_;  // held while the watcher runs, apart from mutex_
    present_watcher watcher_;
};

}  // namespace platform::display::headless
