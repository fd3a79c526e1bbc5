// The queue of a looper: messages, tasks and the order to quit, waited on with a deadline.
#include "platform/app/private/message_queue.h"

#include <utility>

namespace platform {

bool message_queue::post(queue_entry entry) {
    std::function<void()> on_post;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return false;
        const bool moved =
            entry.type == queue_entry::kind::message && entry.message.what == B_MOUSE_MOVED;
        if (moved && !entries_.empty() && entries_.back().type == queue_entry::kind::message &&
            entries_.back().message.what == B_MOUSE_MOVED)
            entries_.back() = std::move(entry);
        else
            entries_.push_back(std::move(entry));
        on_post = on_post_;
        // Notified under the lock: once it is released, the looper may take the entry and
        // delete itself, queue and all, so nothing of the queue is touched after that.
        changed_.notify_one();
    }
    if (on_post) on_post();
    return true;
}

bool message_queue::post_message(const BMessage &message) {
    queue_entry entry;
    entry.message = message;
    return post(std::move(entry));
}

bool message_queue::post_task(std::function<void()> task) {
    queue_entry entry;
    entry.type = queue_entry::kind::task;
    entry.task = std::move(task);
    return post(std::move(entry));
}

bool message_queue::post_quit_now() {
    queue_entry entry;
    entry.type = queue_entry::kind::quit_now;
    return post(std::move(entry));
}

message_queue::wait_result message_queue::wait(std::optional<clock::time_point> deadline,
                                               queue_entry *out) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A due deadline goes first, so that a stream of messages cannot starve the pulse.
        if (deadline && clock::now() >= *deadline) return wait_result::deadline;
        if (!entries_.empty()) {
            *out = std::move(entries_.front());
            entries_.pop_front();
            return wait_result::entry;
        }
        if (woken_) {
            woken_ = false;
            return wait_result::woken;
        }
        if (deadline)
            changed_.wait_until(lock, *deadline);
        else
            changed_.wait(lock);
    }
}

bool message_queue::try_pop(queue_entry *out) {
    const std::lock_guard lock(mutex_);
    if (entries_.empty()) return false;
    *out = std::move(entries_.front());
    entries_.pop_front();
    return true;
}

void message_queue::wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_one();  // under the lock, as in post
    }
}

void message_queue::close() {
    std::deque<queue_entry> dropped;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(entries_);
        on_post_ = nullptr;
    }
    // Dropped tasks are destroyed here, outside the lock: a waiting driver learns from that.
}

void message_queue::set_on_post(std::function<void()> on_post) {
    const std::lock_guard lock(mutex_);
    on_post_ = std::move(on_post);
}

}  // namespace platform
