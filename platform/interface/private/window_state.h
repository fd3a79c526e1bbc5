// What a BWindow holds: its geometry and limits, its views, its framebuffer, the routing of its
// input, and the hooks it adds to its looper's loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/message.h"
#include "platform/app/private/looper_state.h"
#include "platform/display/backend.h"
#include "platform/interface/geometry.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/private/framebuffer.h"
#include "platform/interface/private/window_link.h"
#include "platform/interface/window.h"

class BMessage;
class BView;

namespace platform {

struct window_state final : loop_hooks {
    window_state(BWindow *self, BRect frame, const char *title, window_type type,
                 std::uint32_t flags);
    ~window_state() override;

    BWindow *self;
    std::string title;
    BRect frame;  // the content area, in screen coordinates
    window_type type;
    std::uint32_t flags;
    float min_width = 0.0f;
    float max_width = 32767.0f;
    float min_height = 0.0f;
    float max_height = 32767.0f;
    std::atomic<bigtime_t> pulse_rate{0};

    // Every view of the window hangs under this one, which covers the bounds.
    std::unique_ptr<BView> root;
    framebuffer pixels;         // (Width + 1) x (Height + 1)
    bool drew = false;          // something was drawn since the last flush
    bool views_invalid = true;  // some view waits for Draw
    bool shown = false;
    bool full_screen = false;
    BRect windowed;                                 // the frame to go back to from full screen
    BCursorID cursor = B_CURSOR_ID_SYSTEM_DEFAULT;  // the pointer's shape the display was told
    BView *focus = nullptr;
    BView *pressed = nullptr;         // the view that got the press, while a button is held
    BView *default_button = nullptr;  // what Enter presses when no view takes it
    // Sees every mouse and key message before the views; true keeps it from them. The menu bar
    // uses it to close its open menu when the person presses elsewhere in the window.
    std::function<bool(BMessage *)> input_filter;
    // What AddShortcut adds: keys that post a message to a looper's queue, which outlives it.
    struct shortcut {
        std::int32_t key = 0;
        std::uint32_t modifiers = 0;
        std::unique_ptr<BMessage> message;
        std::shared_ptr<message_queue> target;
    };
    std::vector<shortcut> shortcuts;

    std::shared_ptr<window_link> link;

    // The display's picture of the window.
    display::window_spec spec() const;
    // Asks the display to carry out a request about the window, as the window is now; owner is
    // the window that a modal one being created belongs to, 0 for none.
    void tell_display(display_request::kind type, display::window_id owner = 0) const;

    // Makes the bounds (0, 0, width, height) within the limits: the framebuffer, the views by
    // their resizing modes, FrameResized, and a redraw. A size asked for by code, or one that
    // the limits changed, is passed on to the display.
    void resize(float width, float height, bool from_person);
    // Draws the views waiting for it, then flushes if anything was drawn.
    void update();
    // Hands the framebuffer to the display (when shown).
    void flush();
    void invalidate_all();
    // The deepest view under a point in window coordinates (the root when no other is).
    BView *view_at(BPoint where) const;
    // A view is leaving the window: it can no longer have the focus or the press.
    void forget(BView *view);
    void route(BMessage *message);  // mouse, keys, and the person's resizes and moves
    // Tells the display the shape of the view under the pointer (of the pressed one during a
    // drag), when it changed.
    void update_cursor();
    // Covers the screen, or goes back to the frame it had before.
    void set_full_screen(bool on);
    void tell_full_screen() const;

    // loop_hooks
    void loop_started() override;
    std::optional<message_queue::clock::time_point> next_deadline() override;
    void deadline_reached() override;
    void entry_handled() override;

  private:
    // The pulse's schedule, kept by the window's thread alone.
    bigtime_t scheduled_rate_ = 0;
    message_queue::clock::time_point next_pulse_{};
};

}  // namespace platform
