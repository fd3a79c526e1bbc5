// BLooper: a thread with a message queue, and the lock that holds its handling off.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/app/message.h"
#include "platform/kernel/os.h"

namespace platform {
struct access;
struct looper_state;
}  // namespace platform

// Every window and the application is a looper. The looper's thread takes the looper's lock
// (recursive, per thread) around each message it handles, so Lock() from another thread holds
// the handling off until Unlock().
class BLooper {
  public:
    explicit BLooper(const char *name = nullptr, std::int32_t priority = B_NORMAL_PRIORITY);
    BLooper(const BLooper &) = delete;
    BLooper &operator=(const BLooper &) = delete;
    virtual ~BLooper();

    // Starts the looper's own thread; returns its id.
    virtual thread_id Run();

    // Ends the loop. Called on the looper's thread, the looper is deleted there once the current
    // message returns; called from another thread (with the lock held), it asks the loop to end,
    // releases the lock and returns while the looper's thread deletes it.
    virtual void Quit();

    // Queues a message (a copy) for the looper's thread. Never handled on the caller's thread.
    status_t PostMessage(std::uint32_t what);
    status_t PostMessage(const BMessage *message);

    bool Lock();
    void Unlock();
    bool IsLocked() const;  // true when the calling thread holds the lock

    thread_id Thread() const;
    const char *Name() const;
    // The message being handled, on the looper's thread (a mouse press's clicks, say); null
    // between messages.
    BMessage *CurrentMessage() const;

    // Hooks, called on the looper's thread with the lock held.
    virtual void DispatchMessage(BMessage *message);
    virtual void MessageReceived(BMessage *message);
    virtual bool QuitRequested();

  private:
    friend struct platform::access;

    std::unique_ptr<platform::looper_state> state_;
};
