// What a window shares with the display thread and the test driver. It outlives the window, so
// input or a driver's request that arrives as the window quits finds a closed queue, not a
// deleted object.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/app/private/message_queue.h"
#include "platform/display/backend.h"
#include "platform/interface/private/framebuffer.h"

class BWindow;

namespace platform {

struct window_link {
    display::window_id id = 0;
    std::shared_ptr<message_queue> queue;  // the window's own queue
    BWindow *window = nullptr;             // valid while the window is registered
    bool closable = true;                  // the close button posts B_QUIT_REQUESTED
    // For a modal window that is shown, when it was shown (a count that only grows); 0 otherwise.
    // The modal window shown last takes the person's input, and every other window none.
    std::atomic<std::uint64_t> modal_shown_at{0};

    std::atomic<bool> has_thread{false};    // Show() has started (or is starting) its thread
    std::atomic<bool> told_to_quit{false};  // the quitting application has told it

    // The pointer in window coordinates and the buttons held, as the input router last saw
    // them: stored before the input's message is queued, so GetMouse inside a MouseDown loop
    // sees the pointer move and the buttons go up.
    std::atomic<float> mouse_x{0.0f};
    std::atomic<float> mouse_y{0.0f};
    std::atomic<std::uint32_t> buttons{0};

    std::atomic<std::uint64_t> pulses{0};  // pulses handled so far

    // The framebuffer as last flushed, for the display thread to present.
    std::mutex present_mutex;
    framebuffer flushed;
    bool present_queued = false;
};

}  // namespace platform
