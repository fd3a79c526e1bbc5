// The queue of a looper: messages, tasks and the order to quit, waited on with a deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/app/message.h"

namespace platform {

// One thing for a looper's thread to do.
struct queue_entry {
    enum class kind {
        message,   // dispatched through DispatchMessage
        task,      // run as it is, with the looper locked (the test driver and the platform use it)
        quit_now,  // Quit() at once, without asking QuitRequested (the application's quit)
    };
    kind type = kind::message;
    BMessage message;
    std::function<void()> task;
};

// Shared between a looper and whoever posts to it (the input router, the test driver), so that
// posting to a looper that has just been deleted is harmless: its queue is closed and drops it.
class message_queue {
  public:
    using clock = std::chrono::steady_clock;
    enum class wait_result { entry, deadline, woken };

    // Adds an entry; false once the queue is closed. A B_MOUSE_MOVED replaces one still waiting
    // at the tail, so a fast mouse does not flood a busy window.
    bool post(queue_entry entry);
    // The same for each kind of entry: a copy of a message, a task, the order to quit now.
    bool post_message(const BMessage &message);
    bool post_task(std::function<void()> task);
    bool post_quit_now();

    // Takes the next entry, waiting until the deadline (none: no limit) or until wake().
    wait_result wait(std::optional<clock::time_point> deadline, queue_entry *out);
    // Takes the next entry if there is one.
    bool try_pop(queue_entry *out);
    // Makes a wait in progress (or the next one) return woken, to look at its deadline again.
    void wake();
    // Drops what is queued; later posts fail.
    void close();

    // Called after every successful post, outside the queue's lock. The application's queue
    // wakes the display with it, since its thread waits in the backend rather than here.
    void set_on_post(std::function<void()> on_post);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<queue_entry> entries_;
    bool woken_ = false;
    bool closed_ = false;
    std::function<void()> on_post_;
};

}  // namespace platform
