// Starting, waiting for and ending the child processes of the real-window tests.
#include "tests/e2e/x_harness/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

// Forks children with a prepared argument list and environment, then either holds them as
// long-running processes or runs them to their end while collecting their output. child_process
// and run_tool both start through spawn, which reports a failed fork as a pid of -1. A
// child_process keeps the wait status once its child is reaped, and its later calls answer from
// that instead of touching the pid again. run_tool drains both pipes first and reaps afterwards,
// under one shared deadline.
extern char **environ;

namespace kestrova_e2e {
namespace {

using steady = std::chrono::steady_clock;

constexpr auto grace = std::chrono::seconds(5);

// Everything the child needs, prepared before fork: after it only async-signal-safe calls.
struct prepared_launch {
    // Owns the characters that argv and envp point into, so it must not change once those pointers
    // are taken.
    std::vector<std::string> strings;
    std::vector<char *> argv;
    std::vector<char *> envp;
    cpu_set_t cpus;
    bool set_cpus = false;

    explicit prepared_launch(const launch_options &options) {
        // Keyed by name so that a later entry replaces an inherited one: DISPLAY=:0 from the test
        // and DISPLAY=:5 from the options leave only DISPLAY=:5.
        std::map<std::string, std::string> env;
        for (char **e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            env[entry.substr(0, entry.find('='))] = entry;
        }
        for (const std::string &entry : options.environment)
            env[entry.substr(0, entry.find('='))] = entry;
        strings = options.args;
        for (const auto &[name, entry] : env) strings.push_back(entry);
        // Pointers are taken only after the last push_back, since growing the vector can move the
        // strings. With 2 arguments and 3 settings, indexes 0 and 1 go to argv and 2 to 4 to envp.
        for (std::size_t i = 0; i < strings.size(); ++i) {
            char *s = strings[i].data();
            (i < options.args.size() ? argv : envp).push_back(s);
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        CPU_ZERO(&cpus);
        for (int cpu : options.cpus) CPU_SET(cpu, &cpus);
        set_cpus = !options.cpus.empty();
    }
};

// Forks and execs; `out` and `err` become the child's fds 1 and 2 (-1: /dev/null, or the log
// file if one is named).
pid_t spawn(const launch_options &options, int out, int err) {
    prepared_launch launch(options);
    int log = -1;
    if (!options.log_file.empty())
        log = open(options.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        if (log >= 0) close(log);
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; a changed parent pid shows that
    // it died before.
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    const int sink = log >= 0 ? log : null;
    dup2(null, 0);
    dup2(out >= 0 ? out : sink, 1);
    dup2(err >= 0 ? err : sink, 2);
    // dup2 onto itself would keep close-on-exec.
    if (options.fd3 == 3) fcntl(3, F_SETFD, 0);
    if (options.fd3 >= 0 && options.fd3 != 3) dup2(options.fd3, 3);
    if (launch.set_cpus) sched_setaffinity(0, sizeof launch.cpus, &launch.cpus);
    // The program is looked up on the PATH of the calling process, not on one set in envp. If exec
    // fails, the child still counts as started and exits with 127.
    execvpe(launch.argv[0], launch.argv.data(), launch.envp.data());
    _exit(127);
}

}  // namespace

child_process::child_process(const launch_options &options) : pid_(spawn(options, -1, -1)) {}

child_process::~child_process() { stop(); }

bool child_process::exited() {
    if (status_) return true;
    // A child that never started counts as not exited, so wait_for_exit runs to its bound;
    // started() tells the cases apart.
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

std::optional<int> child_process::wait_for_exit(std::chrono::milliseconds bound) {
    const auto deadline = steady::now() + bound;
    while (!exited()) {
        if (steady::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void child_process::stop() {
    // Checking exited() first keeps signals from a pid that was already reaped and may since
    // belong to another process. It also makes a second call, such as the destructor's, harmless.
    if (pid_ <= 0 || exited()) return;
    kill(pid_, SIGTERM);
    if (wait_for_exit(std::chrono::duration_cast<std::chrono::milliseconds>(grace))) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
}

tool_result run_tool(const launch_options &options, std::chrono::milliseconds bound) {
    tool_result result;
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return result;
    }
    const pid_t pid = spawn(options, out_pipe[1], err_pipe[1]);
    // While the parent holds a write end, its reads would never see end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    const auto deadline = steady::now() + bound;
    pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string *texts[2] = {&result.out, &result.err};
    int open_streams = 2;
    // Both pipes are read together, because a tool blocked on a full one would never finish the
    // other.
    while (open_streams > 0 && steady::now() < deadline) {
        if (poll(streams, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || (streams[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buffer[1 << 16];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(streams[i].fd);
                // poll skips negative descriptors, so the finished stream no longer wakes the
                // loop.
                streams[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (const pollfd &stream : streams)
        if (stream.fd >= 0) close(stream.fd);
    int status = 0;
    bool ended = false;
    // A tool can close its outputs before it exits, so its end is awaited separately with whatever
    // time remains.
    while (pid > 0 && !ended && steady::now() < deadline) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        result.err += options.args[0] + ": did not finish in time\n";
    }
    result.ok = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

bool on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    // For "/usr/bin:/bin", 13 characters long, begin goes 0, 9, 14 and the loop ends. Empty
    // entries are skipped, not taken as the current directory.
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

std::vector<int> allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // On failure the list is empty, which launch_options::cpus treats as no restriction.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

}  // namespace kestrova_e2e
