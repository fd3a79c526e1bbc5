// SIGINT, SIGTERM and SIGHUP end the program as closing its main window does: the handler only
// marks the stop and wakes a thread through a pipe, which asks the program to quit.
#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "tools/output_file.h"

namespace {

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

// What the pipe carries: a signal came, or the listener is to end.
constexpr char signal_came = 's';
constexpr char listener_ends = 'e';

std::atomic<int> signals_received{0};
// The pipe's ends; the handler writes to the second.
int wake_pipe[2] = {-1, -1};
struct sigaction previous[3];
bool installed[3] = {false, false, false};

static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_stop_signal(int signal_number) {
    if (signals_received.fetch_add(1) > 0) remove_temporaries_and_exit(signal_number);
    const int saved = errno;
    const char c = signal_came;
    // A full pipe means the listener has been woken already.
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &c, 1);
    errno = saved;
}

}  // namespace

stop_signals::stop_signals(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
    signals_received = 0;
    if (pipe2(wake_pipe, O_CLOEXEC) != 0) return;
    fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);
    listener_ = std::thread([this] {
        for (;;) {
            char c = 0;
            const ssize_t got = read(wake_pipe[0], &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got != 1 || c == listener_ends) return;
            on_stop_();
        }
    });
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        if (sigaction(handled[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = sigaction(handled[i], &action, nullptr) == 0;
    }
}

stop_signals::~stop_signals() {
    for (int i = 0; i < 3; ++i) {
        if (installed[i]) sigaction(handled[i], &previous[i], nullptr);
        installed[i] = false;
    }
    if (!listener_.joinable()) return;
    const char c = listener_ends;
    while (write(wake_pipe[1], &c, 1) != 1 && errno == EINTR) {
    }
    listener_.join();
    close(wake_pipe[0]);
    close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
}

bool stop_signals::stopping() { return signals_received.load() > 0; }
