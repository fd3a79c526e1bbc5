// A plain looper: its lock holds the handling off, messages are handled in order on its own
// thread, and Quit deletes it there.
#include "platform/app/looper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/private/looper_threads.h"

namespace {

using namespace std::chrono_literals;

// What the looper under test saw, readable from the test's thread.
struct journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint32_t> handled;
    std::vector<thread_id> threads;
    thread_id deleted_on = -1;

    bool wait(const std::function<bool()> &condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, condition);
    }
};

class recording_looper : public BLooper {
  public:
    explicit recording_looper(journal &j) : BLooper("recorder"), j_(j) {}
    ~recording_looper() override {
        const std::lock_guard lock(j_.mutex);
        j_.deleted_on = find_thread(nullptr);
        j_.changed.notify_all();
    }
    void MessageReceived(BMessage *message) override {
        const std::lock_guard lock(j_.mutex);
        j_.handled.push_back(message->what);
        j_.threads.push_back(find_thread(nullptr));
        j_.changed.notify_all();
    }

  private:
    journal &j_;
};

TEST(Looper, HandlesMessagesInOrderOnItsOwnThread) {
    journal j;
    auto *looper = new recording_looper(j);
    const thread_id thread = looper->Run();
    EXPECT_GT(thread, 0);
    EXPECT_NE(thread, find_thread(nullptr));
    for (std::uint32_t what = 1; what <= 50; ++what) looper->PostMessage(what);

    ASSERT_TRUE(j.wait([&] { return j.handled.size() == 50; }));
    {
        const std::lock_guard lock(j.mutex);
        for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(j.handled[i], i + 1);
        for (thread_id t : j.threads) EXPECT_EQ(t, thread);
    }
    looper->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(j.wait([&] { return j.deleted_on != -1; }));
    EXPECT_EQ(j.deleted_on, thread);
    platform::looper_threads::join_all();  // returns: the thread has ended
}

TEST(Looper, LockHoldsHandlingOffUntilUnlocked) {
    journal j;
    auto *looper = new recording_looper(j);
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    EXPECT_TRUE(looper->IsLocked());
    ASSERT_TRUE(looper->Lock());  // recursive
    looper->PostMessage(7);
    std::this_thread::sleep_for(100ms);
    {
        const std::lock_guard lock(j.mutex);
        EXPECT_TRUE(j.handled.empty()) << "handled while the lock was held";
    }
    looper->Unlock();
    std::this_thread::sleep_for(50ms);
    {
        const std::lock_guard lock(j.mutex);
        EXPECT_TRUE(j.handled.empty()) << "handled while the lock was still held once";
    }
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());
    ASSERT_TRUE(j.wait([&] { return j.handled.size() == 1; }));

    // Quit from another thread, lock held: the looper ends and is deleted on its own thread.
    const thread_id thread = looper->Thread();
    looper->Lock();
    looper->Quit();
    ASSERT_TRUE(j.wait([&] { return j.deleted_on != -1; }));
    EXPECT_EQ(j.deleted_on, thread);
    platform::looper_threads::join_all();
}

// The looper may take a posted B_QUIT_REQUESTED and delete itself, queue and all, while the
// posting call is still returning: the poster must touch nothing of it by then. Only a sanitizer
// sees a freed queue touched, so the thousands of cycles run only under one.
TEST(Looper, APostedQuitRacesTheDeletionWithoutTouchingAFreedQueueUnderSanitizers) {
#if !defined(KESTROVA_ASAN) && !defined(KESTROVA_TSAN)
    GTEST_SKIP() << "a freed queue touched by the poster is seen only by a sanitizer";
#else
    for (int cycle = 0; cycle < 5000; ++cycle) {
        journal j;
        auto *looper = new recording_looper(j);
        looper->Run();
        ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
        ASSERT_TRUE(j.wait([&] { return j.deleted_on != -1; }));
        platform::looper_threads::join_all();
    }
#endif
}

TEST(Looper, QuitWithoutAThreadDeletesAtOnce) {
    journal j;
    auto *looper = new recording_looper(j);
    looper->Lock();
    looper->Quit();
    EXPECT_EQ(j.deleted_on, find_thread(nullptr));
}

}  // namespace
