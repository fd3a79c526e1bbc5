// The application and its windows as loopers: Run on the calling thread, messages and pulses on
// each window's own thread, and the ways a window and the application quit.
#include "platform/app/application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/alert.h"
#include "platform/display/headless/headless_screen.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::driver;

// Whether the kernel thread still exists in this process.
bool thread_alive(pid_t tid) {
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

// What the windows of a test program did, for the test's thread to read.
struct journal {
    std::mutex mutex;
    std::vector<std::string> events;  // "m<what>", "pulse", "quit?", "view deleted"
    std::vector<thread_id> threads;   // the thread of each event
    std::atomic<int> quit_requests{0};

    void note(const std::string &event) {
        const std::lock_guard lock(mutex);
        events.push_back(event);
        threads.push_back(find_thread(nullptr));
    }
    std::vector<std::string> copy() {
        const std::lock_guard lock(mutex);
        return events;
    }
};

class pulsed_view : public BView {
  public:
    explicit pulsed_view(journal &j)
        : BView(BRect(0, 0, 9, 9), "pulsed", B_FOLLOW_NONE, B_PULSE_NEEDED), j_(j) {}
    ~pulsed_view() override { j_.note("view deleted"); }
    void Pulse() override { j_.note("pulse"); }

  private:
    journal &j_;
};

// How a test window answers QuitRequested.
enum class answer { accept, refuse, refuse_once_then_quit_app };

class test_window : public BWindow {
  public:
    test_window(const char *title, journal &j, answer a, std::uint32_t flags = 0)
        : BWindow(BRect(100, 100, 199, 149), title, B_TITLED_WINDOW, flags), j_(j), answer_(a) {
        AddChild(new pulsed_view(j));
    }
    void MessageReceived(BMessage *message) override {
        j_.note("m" + std::to_string(message->what));
    }
    bool QuitRequested() override {
        j_.note("quit?");
        const int n = ++j_.quit_requests;
        switch (answer_) {
            case answer::accept:
                return true;
            case answer::refuse:
                return false;
            case answer::refuse_once_then_quit_app:
                if (n == 1) {
                    PostMessage(B_QUIT_REQUESTED);
                    return false;
                }
                be_app->PostMessage(B_QUIT_REQUESTED);
                return true;
        }
        return true;
    }

  private:
    journal &j_;
    answer answer_;
};

// A program of one application with the windows that make() creates and shows.
int run_program(const std::function<void()> &make) {
    BApplication app("application/x-vnd.test");
    EXPECT_EQ(be_app, &app);
    make();
    app.Run();
    return be_app == &app ? 0 : 1;
}

TEST(Application, MessagesAndPulsesAreHandledInOrderOnTheWindowsThread) {
    journal j;
    driver d;
    d.start([&] {
        return run_program([&] {
            auto *w = new test_window("order", j, answer::accept);
            w->SetPulseRate(5000);
            w->Show();
        });
    });
    ASSERT_TRUE(d.wait_for_window("order"));
    ASSERT_TRUE(d.wait_pulses("order", 3));
    BWindow *window = nullptr;
    thread_id window_thread = -1;
    d.with_window("order", [&](BWindow &w) {
        window = &w;
        window_thread = w.Thread();
    });
    for (std::uint32_t what = 1; what <= 40; ++what) d.post("order", what);
    ASSERT_TRUE(d.wait_idle("order"));
    ASSERT_TRUE(d.wait_pulses("order", 3));

    // While the test holds the window's lock, nothing is handled: no pulse, no message.
    window->Lock();
    const std::size_t before = j.copy().size();
    window->PostMessage(99);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(j.copy().size(), before);
    window->Unlock();
    ASSERT_TRUE(d.wait_idle("order"));

    const std::vector<std::string> events = j.copy();
    std::vector<std::string> messages;
    int pulses = 0;
    for (const std::string &e : events) {
        if (e == "pulse")
            ++pulses;
        else if (e[0] == 'm')
            messages.push_back(e);
    }
    ASSERT_EQ(messages.size(), 41u);
    for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(messages[i], "m" + std::to_string(i + 1));
    EXPECT_EQ(messages.back(), "m99");
    EXPECT_GE(pulses, 6);
    {
        const std::lock_guard lock(j.mutex);
        for (thread_id t : j.threads) EXPECT_EQ(t, window_thread);
    }
    d.close("order");
    ASSERT_TRUE(d.wait_window_gone("order"));
    EXPECT_EQ(d.wait_exit(200ms), std::nullopt) << "closing a window does not quit the application";
}

TEST(Application, WindowThatRefusesStaysAndTheApplicationQuitsItAnyway) {
    journal j;
    driver d;
    d.start([&] {
        return run_program([&] {
            (new test_window("stubborn", j, answer::refuse))->Show();
            (new test_window("willing", j, answer::accept))->Show();
        });
    });
    ASSERT_TRUE(d.wait_for_window("stubborn"));
    ASSERT_TRUE(d.wait_for_window("willing"));
    std::vector<pid_t> window_threads;
    for (const char *title : {"stubborn", "willing"})
        d.with_window(title, [&](BWindow &) { window_threads.push_back(gettid()); });
    d.close("stubborn");
    ASSERT_TRUE(d.wait_idle("stubborn"));
    EXPECT_TRUE(d.has_window("stubborn"));
    EXPECT_EQ(j.quit_requests, 1);

    // The application's quit does not ask the windows again: every one of them goes.
    d.with_window("willing", [](BWindow &) { be_app->PostMessage(B_QUIT_REQUESTED); });
    EXPECT_EQ(d.wait_exit(), 0);
    EXPECT_EQ(j.quit_requests, 1);
    EXPECT_FALSE(d.has_window("stubborn"));
    EXPECT_FALSE(d.has_window("willing"));
    const std::vector<std::string> events = j.copy();
    EXPECT_EQ(std::count(events.begin(), events.end(), "view deleted"), 2);
    for (const pid_t tid : window_threads)
        EXPECT_TRUE(d.wait_until([&] { return !thread_alive(tid); }))
            << "thread " << tid << " left behind";
}

// A window that notes its end, after lingering in its destructor long enough that a window
// told to quit meanwhile would end first.
class noting_window : public BWindow {
  public:
    noting_window(const char *title, journal &j, std::chrono::milliseconds linger)
        : BWindow(BRect(100, 100, 199, 149), title, B_TITLED_WINDOW, 0), j_(j), linger_(linger) {}
    ~noting_window() override {
        std::this_thread::sleep_for(linger_);
        j_.note(std::string(Title()) + " gone");
    }
    // Any message opens an alert and waits for it, as a command that asks the person does.
    void MessageReceived(BMessage *) override {
        (new BAlert("Question", "Waiting for an answer.", "OK"))->Go();
        j_.note("answered");
    }

  private:
    journal &j_;
    std::chrono::milliseconds linger_;
};

TEST(Application, QuittingEndsWindowsInTheOrderMadeAndAModalOneAtOnce) {
    // The window made first may read the one it made until it has gone; the alert it waits for
    // must go first, or neither would.
    journal j;
    driver d;
    d.start([&] {
        return run_program([&] {
            (new noting_window("maker", j, 200ms))->Show();
            (new noting_window("made", j, 0ms))->Show();
        });
    });
    ASSERT_TRUE(d.wait_for_window("made"));
    d.post("maker", 1);
    ASSERT_TRUE(d.wait_for_window("Question"));
    d.with_window("made", [](BWindow &) { be_app->PostMessage(B_QUIT_REQUESTED); });
    EXPECT_EQ(d.wait_exit(), 0);
    EXPECT_EQ(j.copy(), (std::vector<std::string>{"answered", "maker gone", "made gone"}));
}

TEST(Application, WindowThatAsksTwiceClosesOnItsSecondRequestAndEndsTheProgram) {
    journal j;
    driver d;
    d.start([&] {
        return run_program(
            [&] { (new test_window("handshake", j, answer::refuse_once_then_quit_app))->Show(); });
    });
    ASSERT_TRUE(d.wait_for_window("handshake"));
    thread_id window_thread = -1;
    d.with_window("handshake", [&](BWindow &w) { window_thread = w.Thread(); });
    d.close("handshake");
    EXPECT_EQ(d.wait_exit(), 0);
    EXPECT_EQ(j.quit_requests, 2);
    EXPECT_FALSE(d.has_window("handshake"));
    const std::lock_guard lock(j.mutex);
    ASSERT_FALSE(j.events.empty());
    EXPECT_EQ(j.events.back(), "view deleted");
    EXPECT_EQ(j.threads.back(), window_thread) << "the window's views go on its own thread";
}

TEST(Application, CloseButtonOfANotClosableWindowDoesNothing) {
    journal j;
    driver d;
    d.start([&] {
        return run_program(
            [&] { (new test_window("fixed", j, answer::accept, B_NOT_CLOSABLE))->Show(); });
    });
    ASSERT_TRUE(d.wait_for_window("fixed"));
    d.close("fixed");
    ASSERT_TRUE(d.wait_idle("fixed"));
    EXPECT_EQ(j.quit_requests, 0);
    EXPECT_TRUE(d.has_window("fixed"));
}

TEST(Application, BeAppIsClearedWhenTheApplicationGoes) {
    {
        driver d;
        d.start([] {
            BApplication app("application/x-vnd.test");
            app.PostMessage(B_QUIT_REQUESTED);
            app.Run();
            return 0;
        });
        EXPECT_EQ(d.wait_exit(), 0);
    }
    EXPECT_EQ(be_app, nullptr);
}

TEST(ApplicationDeathTest, WithoutADisplayTheProgramSaysSoAndExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            driver d;
            d.display().refuse_open("no display here");
            BApplication app("application/x-vnd.test");
            app.Run();
        },
        testing::ExitedWithCode(1), "^[^\n]*: cannot open a display: no display here\n$");
}

}  // namespace
