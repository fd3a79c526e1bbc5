// BLooper: a thread with a message queue, and the lock that holds its handling off.
#include "platform/app/looper.h"

#include <pthread.h>

#include <cassert>
#include <future>
#include <utility>

#include "platform/app/private/access.h"
#include "platform/app/private/looper_state.h"
#include "platform/app/private/looper_threads.h"

namespace platform {

looper_state &access::looper(const BLooper &looper) { return *looper.state_; }

void looper_state::unlock_fully() {
    if (owner.load() != std::this_thread::get_id()) return;
    // Counted first: once the last level is released the looper may be deleted at once.
    for (int levels = depth; levels > 0; --levels) self->Unlock();
}

void run_loop(BLooper *looper) {
    looper_state &s = access::looper(*looper);
    if (s.hooks != nullptr) {
        looper->Lock();
        if (!s.quitting) s.hooks->loop_started();
        looper->Unlock();
    }
    for (;;) {
        queue_entry entry;
        const auto deadline = s.hooks != nullptr ? s.hooks->next_deadline() : std::nullopt;
        const message_queue::wait_result got = s.queue->wait(deadline, &entry);
        if (s.quitting) break;  // Quit() from another thread
        if (got == message_queue::wait_result::woken) continue;
        looper->Lock();
        if (s.quitting) {
            looper->Unlock();
            break;
        }
        if (got == message_queue::wait_result::deadline) {
            s.hooks->deadline_reached();
        } else {
            switch (entry.type) {
                case queue_entry::kind::message:
                    s.current = &entry.message;
                    looper->DispatchMessage(&entry.message);
                    s.current = nullptr;
                    break;
                case queue_entry::kind::task:
                    entry.task();
                    break;
                case queue_entry::kind::quit_now:
                    looper->Quit();
                    break;
            }
        }
        const bool quitting = s.quitting;
        if (s.hooks != nullptr && !quitting) s.hooks->entry_handled();
        looper->Unlock();
        if (quitting) break;
    }
    s.queue->close();
    // A Quit() from another thread may still be releasing the lock: wait for it to let go.
    looper->Lock();
    looper->Unlock();
    delete looper;
}

}  // namespace platform

using platform::looper_state;

BLooper::BLooper(const char *name, std::int32_t priority)
    : state_(std::make_unique<looper_state>(this)) {
    state_->name = name != nullptr ? name : "";
    state_->priority = priority;
}

BLooper::~BLooper() {
    state_->queue->close();
    // A looper may be deleted by the thread that holds its lock (Quit of a threadless looper).
    state_->unlock_fully();
}

thread_id BLooper::Run() {
    looper_state &s = *state_;
    assert(!s.started && "BLooper::Run: the looper already runs");
    s.started = true;
    std::promise<thread_id> started;
    std::future<thread_id> id = started.get_future();
    std::thread thread([this, &started] {
        looper_state &self = *state_;
        char short_name[16] = {};  // the kernel keeps 15 characters
        self.name.copy(short_name, sizeof short_name - 1);
        pthread_setname_np(pthread_self(), short_name);
        const thread_id me = find_thread(nullptr);
        set_thread_priority(me, self.priority);
        // Stored here, before any entry is handled: Quit() tells by it which thread calls it.
        self.thread = me;
        started.set_value(me);
        platform::run_loop(this);
        platform::looper_threads::finished();
    });
    const thread_id started_as = id.get();
    platform::looper_threads::adopt(std::move(thread));
    return started_as;
}

void BLooper::Quit() {
    looper_state &s = *state_;
    if (!s.started) {
        delete this;
        return;
    }
    s.quitting = true;
    if (s.thread == find_thread(nullptr)) return;  // the loop ends after the current entry
    s.queue->wake();
    s.unlock_fully();
}

status_t BLooper::PostMessage(std::uint32_t what) {
    const BMessage message(what);
    return PostMessage(&message);
}

// The post locks and allocates: a thread that kill_thread may end posts only after
// end_killable_part.
status_t BLooper::PostMessage(const BMessage *message) {
    return state_->queue->post_message(*message) ? B_OK : B_ERROR;
}

bool BLooper::Lock() {
    looper_state &s = *state_;
    s.mutex.lock();
    if (s.depth++ == 0) s.owner = std::this_thread::get_id();
    return true;
}

void BLooper::Unlock() {
    looper_state &s = *state_;
    assert(s.owner.load() == std::this_thread::get_id() && "BLooper::Unlock: lock not held");
    if (--s.depth == 0) s.owner = std::thread::id{};
    s.mutex.unlock();
}

bool BLooper::IsLocked() const { return state_->owner.load() == std::this_thread::get_id(); }

thread_id BLooper::Thread() const { return state_->thread; }

const char *BLooper::Name() const { return state_->name.c_str(); }

BMessage *BLooper::CurrentMessage() const { return state_->current; }

void BLooper::DispatchMessage(BMessage *message) {
    if (message->what == B_QUIT_REQUESTED) {
        if (QuitRequested()) Quit();
        return;
    }
    MessageReceived(message);
}

void BLooper::MessageReceived(BMessage *) {}

bool BLooper::QuitRequested() { return true; }
