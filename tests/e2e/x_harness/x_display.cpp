// Starting Xvfb on a free display with openbox, and running X tools against it.
#include "tests/e2e/x_harness/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

namespace kestrova_e2e {
namespace {

using kestrova_test::child_process;
using kestrova_test::launch_options;
using kestrova_test::output;
using kestrova_test::run_result;
using steady = std::chrono::steady_clock;

// Generous: a loaded machine is slow to start a server, but never this slow.
constexpr auto start_bound = std::chrono::seconds(30);

}  // namespace

std::string x_display::missing_tools() {
    std::string missing;
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"}) {
        if (kestrova_test::on_path(tool)) continue;
        if (!missing.empty()) missing += ' ';
        missing += tool;
    }
    return missing;
}

x_display::x_display(const std::string &work_dir, const std::string &openbox_config,
                     const std::string &screen) {
    // Now and then, with other servers starting and ending beside it, a server reports a
    // display that its clients then cannot open; a new server gets another one.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        error_.clear();
        if (start_server(work_dir, screen) && start_window_manager(work_dir, openbox_config) &&
            prime_keyboard())
            return;
        window_manager_.reset();
        server_.reset();
    }
}

x_display::~x_display() {
    window_manager_.reset();
    server_.reset();
}

std::vector<std::string> x_display::client_environment() const { return {"DISPLAY=" + name_}; }

run_result x_display::run(const std::vector<std::string> &args) const {
    launch_options tool;
    tool.args = args;
    tool.environment = client_environment();
    return kestrova_test::run(tool);
}

bool x_display::start_server(const std::string &work_dir, const std::string &screen) {
    // Xvfb picks a free display number itself and writes it, with a line feed, to fd 3.
    int number_pipe[2];
    if (pipe2(number_pipe, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe for Xvfb's display number";
        return false;
    }
    launch_options server;
    server.args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    server.out = server.err = output::log_file;
    server.log_file = work_dir + "/xvfb.log";
    server.fd3 = number_pipe[1];
    server_ = std::make_unique<child_process>(server);
    close(number_pipe[1]);

    std::string number;
    const auto deadline = steady::now() + start_bound;
    while (number.find('\n') == std::string::npos && steady::now() < deadline) {
        pollfd readable{number_pipe[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t got = read(number_pipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(number_pipe[0]);
    if (!server_->started() || number.find('\n') == std::string::npos) {
        error_ = "Xvfb reported no display number (its log: " + server.log_file + ")";
        return false;
    }
    number.resize(number.find('\n'));
    number.insert(number.begin(), ':');
    name_ = std::move(number);
    return true;
}

x_display::held_window_manager::held_window_manager(pid_t pid) : pid_(pid) {
    ::kill(pid_, SIGSTOP);
}

x_display::held_window_manager::~held_window_manager() { ::kill(pid_, SIGCONT); }

x_display::held_window_manager x_display::hold_window_manager() const {
    return held_window_manager(window_manager_->pid());
}

bool x_display::start_window_manager(const std::string &work_dir,
                                     const std::string &openbox_config) {
    // The named settings or the system's defaults, and none of the user's: openbox's per-user
    // directories point into the work directory, which holds no configuration.
    const std::string home = work_dir + "/openbox-home";
    std::filesystem::create_directories(home);
    launch_options manager;
    manager.args = {"openbox", "--sm-disable"};
    if (!openbox_config.empty())
        manager.args.insert(manager.args.end(), {"--config-file", openbox_config});
    manager.environment = client_environment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        manager.environment.push_back(std::string(name) + "=" + home);
    manager.out = manager.err = output::log_file;
    manager.log_file = work_dir + "/openbox.log";
    window_manager_ = std::make_unique<child_process>(manager);

    // openbox is managing windows once it has put its check window on the root.
    const auto deadline = steady::now() + start_bound;
    while (steady::now() < deadline) {
        if (!window_manager_->started() || window_manager_->exited()) {
            error_ = "openbox exited at start (its log: " + manager.log_file + ")";
            return false;
        }
        const run_result check = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        if (check.ok && check.out.find("window id") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "openbox did not start on " + name_;
    return false;
}

// openbox carries out requests in turn: once it shows a desktop more, and then as many as
// before, it has handled all that came before them.
bool x_display::window_manager_caught_up() const {
    const auto desktops = [this] {
        const run_result count = run({"xdotool", "get_num_desktops"});
        return count.ok ? std::atoi(count.out.c_str()) : 0;
    };
    // Waits until openbox shows `wanted` desktops, or any number if `wanted` is 0.
    const auto wait_for_desktops = [&](int wanted) {
        const auto deadline = steady::now() + start_bound;
        while (steady::now() < deadline) {
            const int count = desktops();
            if (wanted == 0 ? count > 0 : count == wanted) return count;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    };
    const int count = wait_for_desktops(0);
    return count != 0 && run({"xdotool", "set_num_desktops", std::to_string(count + 1)}).ok &&
           wait_for_desktops(count + 1) != 0 &&
           run({"xdotool", "set_num_desktops", std::to_string(count)}).ok &&
           wait_for_desktops(count) != 0;
}

// The first key that xdotool sends makes the server switch to its test keyboard and tell every
// client that the keyboard mapping changed; openbox then drops and grabs again its key
// bindings, and a binding pressed meanwhile (Alt+F4) can be lost. So one harmless key goes
// first, and then a request that openbox handles only after that change.
bool x_display::prime_keyboard() {
    if (!run({"xdotool", "key", "shift"}).ok || !window_manager_caught_up()) {
        error_ = "openbox on " + name_ + " did not take the test keyboard";
        return false;
    }
    return true;
}

}  // namespace kestrova_e2e
