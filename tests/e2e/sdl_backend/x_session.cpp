// Starting, driving and stopping the private X display of the real-window tests.
#include "tests/e2e/sdl_backend/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace kestrova_test {
namespace {

using steady = std::chrono::steady_clock;

// Generous bounds: a loaded machine may be slow, but nothing here should hang a test run.
constexpr auto start_bound = std::chrono::seconds(30);
constexpr auto tool_bound = std::chrono::seconds(60);
constexpr auto stop_bound = std::chrono::seconds(5);

bool on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

// Starts args[0] with stdin and, unless mapped, stdout and stderr on /dev/null, each
// (parent fd, child fd) pair of fds in place, and the extra "NAME=value" settings in its
// environment. The child dies with this process.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::pair<int, int>> &fds,
            const std::vector<std::string> &settings = {}) {
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &setting : settings) envp.push_back(const_cast<char *>(setting.c_str()));
    for (char **entry = environ; *entry; ++entry) envp.push_back(*entry);
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // In the child only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const auto &[from, to] : fds) {
        if (from == to)
            fcntl(to, F_SETFD, 0);
        else
            dup2(from, to);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// True, with pid forgotten, once the child has ended (and is reaped).
bool reap(pid_t &pid) {
    if (pid <= 0) return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    pid = -1;
    return true;
}

}  // namespace

x_session::~x_session() {
    stop(window_manager_);
    stop(xvfb_);
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

std::string x_session::missing_tools() {
    std::string missing;
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "import", "xwininfo", "xprop"}) {
        if (on_path(tool)) continue;
        if (!missing.empty()) missing += ' ';
        missing += tool;
    }
    return missing;
}

bool x_session::start(const std::string &openbox_config, std::string *error) {
    // Under a heavy load openbox was seen, rarely, to find no display at the number Xvfb had
    // just reported, which answered a moment later; the session then starts over.
    constexpr int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (start_once(openbox_config, error)) {
            error->clear();
            return true;
        }
        stop(window_manager_);
        stop(xvfb_);
    }
    *error = "after " + std::to_string(attempts) + " tries: " + *error;
    return false;
}

bool x_session::start_once(const std::string &openbox_config, std::string *error) {
    // The session's own directory: Xvfb's log, and openbox's configuration, cache and log,
    // apart from the user's and from other sessions running at the same time.
    if (home_.empty()) {
        std::string home_template =
            (std::filesystem::temp_directory_path() / "kestrova-x-session-XXXXXX").string();
        if (!mkdtemp(home_template.data())) {
            *error = "cannot make a directory for the X session";
            return false;
        }
        home_ = home_template;
    }

    // Xvfb picks a free display and writes its number, then a line feed, to fd 3.
    int number_pipe[2];
    if (pipe2(number_pipe, O_CLOEXEC) != 0) {
        *error = "cannot make a pipe";
        return false;
    }
    const int xvfb_log =
        open((home_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    xvfb_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  {{number_pipe[1], 3}, {xvfb_log, 2}});
    ::close(number_pipe[1]);
    ::close(xvfb_log);
    std::string number;
    const auto deadline = steady::now() + start_bound;
    while (number.find('\n') == std::string::npos && steady::now() < deadline) {
        pollfd ready{number_pipe[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t got = read(number_pipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(number_pipe[0]);
    if (xvfb_ < 0 || number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display. " + logs();
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);

    // SDL waits without a bound for each new window to be mapped, which takes a window
    // manager that is up: openbox runs its startup command then, later than it announces
    // itself on the root window.
    window_manager_ =
        spawn({"openbox", "--sm-disable", "--config-file", openbox_config, "--startup",
               "xprop -root -f _KESTROVA_WM_READY 8s -set _KESTROVA_WM_READY yes"},
              {},
              {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/config",
               "XDG_CACHE_HOME=" + home_ + "/cache", "XDG_DATA_HOME=" + home_ + "/data"});
    while (steady::now() < deadline) {
        if (reap(window_manager_)) {
            std::string out;
            const bool answers = run({"xprop", "-root", "_NET_SUPPORTED"}, &out);
            *error = "openbox exited at start on " + display_ + " (Xvfb " +
                     (reap(xvfb_) ? "has exited" : "runs") + ", the display " +
                     (answers ? "answers" : "does not answer") + "). " + logs();
            return false;
        }
        std::string out;
        if (run({"xprop", "-root", "_KESTROVA_WM_READY"}, &out) &&
            out.find("\"yes\"") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "openbox did not start on " + display_ + ". " + logs();
    return false;
}

bool x_session::run(const std::vector<std::string> &args, std::string *out, std::string *error) {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return false;
    }
    const pid_t pid = spawn(args, {{out_pipe[1], 1}, {err_pipe[1], 2}});
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    std::string texts[2];
    pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    const auto deadline = steady::now() + tool_bound;
    int open_streams = 2;
    while (open_streams > 0 && steady::now() < deadline) {
        if (poll(streams, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i].append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(streams[i].fd);
                streams[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (const pollfd &stream : streams)
        if (stream.fd >= 0) ::close(stream.fd);
    bool ended = false;
    int status = 0;
    while (pid > 0 && steady::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        texts[1] += args[0] + " did not finish in time";
    }
    if (out) *out = std::move(texts[0]);
    if (error) *error = std::move(texts[1]);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string x_session::logs() const {
    std::ostringstream text;
    for (const char *name : {"xvfb.log", "cache/openbox/openbox.log"}) {
        std::ifstream log(home_ + "/" + name);
        text << name << ": " << log.rdbuf() << "\n";
    }
    return text.str();
}

void x_session::stop(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = steady::now() + stop_bound;
    while (steady::now() < deadline) {
        if (reap(pid)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace kestrova_test
