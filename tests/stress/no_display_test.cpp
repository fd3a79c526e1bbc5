// The real kestrova where there is no display to open: one clear line on stderr and exit 1,
// soon, rather than a window nobody sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;

struct outcome {
    bool ended = false;
    int status = -1;     // the exit status when it ended by itself
    std::string output;  // standard output and standard error together
};

// Runs the program with this process's environment less the named variables, plus the given
// ones; kills it if it has not ended within the timeout.
outcome run_without(const std::vector<std::string> &removed, const std::vector<std::string> &added,
                    std::chrono::milliseconds timeout) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string &r : removed) drop = drop || name == r;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), added.begin(), added.end());
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char program[] = KESTROVA_BINARY;
    char *argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    outcome result;
    if (spawned != 0) {
        close(pipe_fds[0]);
        result.output = std::string("cannot start: ") + std::strerror(spawned);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool open = true;
    while (open && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
            if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
            open = n > 0;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    while (reaped == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        reaped = waitpid(pid, &status, WNOHANG);
    }
    if (reaped == pid) {
        result.ended = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
}

// An X display that no server serves: Xvfb and desktops number theirs from 0 upwards.
constexpr const char *missing_display = ":64999";

struct no_display_case {
    const char *name;
    bool names_a_display;  // DISPLAY names a display that is not there, rather than none
};

void PrintTo(const no_display_case &c, std::ostream *out) { *out << c.name; }

class no_display : public ::testing::TestWithParam<no_display_case> {};

TEST_P(no_display, says_so_once_and_exits_1) {
    const std::vector<std::string> removed = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::string> added;
    if (GetParam().names_a_display) added.push_back(std::string("DISPLAY=") + missing_display);
    const outcome o = run_without(removed, added, 20s);
    ASSERT_TRUE(o.ended) << "kestrova did not end; it wrote: " << o.output;
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_TRUE(std::regex_match(o.output, std::regex("kestrova: cannot open a display: [^\n]+\n")))
        << "what it wrote: " << o.output;
}

INSTANTIATE_TEST_SUITE_P(cases, no_display,
                         ::testing::Values(no_display_case{"none_set", false},
                                           no_display_case{"one_not_there", true}),
                         [](const ::testing::TestParamInfo<no_display_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
