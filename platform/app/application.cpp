// BApplication: the program's looper on the main thread, which also runs the display.
#include "platform/app/application.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/app/private/access.h"
#include "platform/app/private/looper_state.h"
#include "platform/app/private/looper_threads.h"
#include "platform/app/private/program_name.h"
#include "platform/interface/private/display_server.h"
#include "platform/interface/window.h"

BApplication *be_app = nullptr;

namespace platform {

struct application_state {
    std::string signature;
    std::atomic<bool> quitting{false};  // set by Quit(), acted on by Run()
};

namespace {

display_server &server() { return display_server::instance(); }

// While quitting: windows are told to quit in the order they were made, each once the windows
// made before it are gone, since a window may hold pointers into windows it made (the main
// window reads the controls of its panel). A modal window is told at once: the window that
// made it may be waiting for it. A window with a thread gets the order through its queue, so
// this thread never waits for a window's lock while that window may be waiting for input that
// only this thread delivers. A window without a thread is quit here, under its lock, which
// deletes it. Called again on every turn of the loop until every window has gone.
void quit_windows() {
    bool earlier_remains = false;  // a window made before this one is still there
    for (const auto &link : server().windows()) {
        const bool modal = link->modal_shown_at != 0;
        if (!modal && earlier_remains) continue;
        if (!modal) earlier_remains = true;
        if (link->told_to_quit.exchange(true)) continue;
        if (link->has_thread) {
            link->queue->post_quit_now();
        } else {
            BWindow *window = link->window;
            window->Lock();
            window->Quit();
        }
    }
}

}  // namespace
}  // namespace platform

BApplication::BApplication(const char *signature)
    : BLooper("application"), application_(std::make_unique<platform::application_state>()) {
    application_->signature = signature != nullptr ? signature : "";
    be_app = this;
    platform::display_server &d = platform::server();
    platform::looper_state &s = platform::access::looper(*this);
    s.queue->set_on_post([&d] { d.wake(); });
    d.set_application_queue(s.queue);
}

BApplication::~BApplication() {
    platform::server().set_application_queue(nullptr);
    be_app = nullptr;
}

void BApplication::ReadyToRun() {}

thread_id BApplication::Run() {
    platform::looper_state &s = platform::access::looper(*this);
    s.thread = find_thread(nullptr);
    s.started = true;
    platform::display_server &d = platform::server();
    std::string error;
    if (!d.open(&error)) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", platform::program_name(),
                     error.c_str());
        std::exit(1);
    }
    Lock();
    ReadyToRun();
    Unlock();
    for (;;) {
        platform::queue_entry entry;
        while (s.queue->try_pop(&entry)) {
            Lock();
            switch (entry.type) {
                case platform::queue_entry::kind::message:
                    DispatchMessage(&entry.message);
                    break;
                case platform::queue_entry::kind::task:
                    entry.task();
                    break;
                case platform::queue_entry::kind::quit_now:
                    application_->quitting = true;
                    break;
            }
            Unlock();
        }
        const std::size_t threads = platform::looper_threads::join_finished();
        if (application_->quitting) {
            platform::quit_windows();
            if (d.windows().empty() && threads == 0) break;
        }
        // While quitting, windows end on their own threads without waking the display.
        d.step(application_->quitting ? 10 : 250);
    }
    d.close();
    return s.thread;
}

void BApplication::Quit() {
    platform::looper_state &s = platform::access::looper(*this);
    if (!s.started || s.thread == find_thread(nullptr)) {
        application_->quitting = true;
        return;
    }
    s.queue->post_quit_now();
}

bool BApplication::QuitRequested() { return true; }

void BApplication::DispatchMessage(BMessage *message) {
    if (message->what == B_QUIT_REQUESTED) {
        if (QuitRequested()) Quit();
        return;
    }
    MessageReceived(message);
}

const char *BApplication::Signature() const { return application_->signature.c_str(); }

std::int32_t BApplication::CountWindows() const {
    return static_cast<std::int32_t>(platform::server().windows().size());
}

BWindow *BApplication::WindowAt(std::int32_t index) const {
    const auto windows = platform::server().windows();
    if (index < 0 || static_cast<std::size_t>(index) >= windows.size()) return nullptr;
    return windows[static_cast<std::size_t>(index)]->window;
}
