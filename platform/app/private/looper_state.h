// What a BLooper holds: its queue, its lock, its thread, and the hooks a window adds to the loop.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/app/private/message_queue.h"
#include "platform/kernel/os.h"

class BLooper;
class BMessage;

namespace platform {

// What a window adds to the plain loop. Every call is made on the looper's thread, with the
// looper locked, except next_deadline, which is asked before waiting for the next entry.
struct loop_hooks {
    virtual ~loop_hooks() = default;
    virtual void loop_started() = 0;  // the first thing the thread does (a window draws itself)
    virtual std::optional<message_queue::clock::time_point> next_deadline() = 0;  // the pulse
    virtual void deadline_reached() = 0;
    virtual void entry_handled() = 0;  // after each entry: pending drawing, then the framebuffer
};

struct looper_state {
    explicit looper_state(BLooper *self) : self(self) {}

    BLooper *self;
    std::string name;
    std::int32_t priority = B_NORMAL_PRIORITY;
    std::shared_ptr<message_queue> queue = std::make_shared<message_queue>();
    loop_hooks *hooks = nullptr;
    BMessage *current = nullptr;  // the message being handled, on the looper's thread

    // The looper's lock: recursive, with its owner known so IsLocked can answer. depth is
    // touched only by the thread that holds the mutex.
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;

    std::atomic<thread_id> thread{-1};  // the looper's thread, once started
    std::atomic<bool> started{false};
    std::atomic<bool> quitting{false};  // the loop ends after the current entry

    // Releases every level of the lock that the calling thread holds.
    void unlock_fully();
};

// Runs the loop of a looper on the calling thread until it quits, then deletes the looper.
void run_loop(BLooper *looper);

}  // namespace platform
