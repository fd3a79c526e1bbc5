// Child processes of the real-window tests: long-running ones ended by their pid, and tools run
// to their end with their output captured.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrova_e2e {

// How a child is started. Environment entries are "NAME=value" and override the test's own.
struct launch_options {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    // The processors the child may run on; empty keeps the test's own.
    std::vector<int> cpus;
    // Where standard output and error go; empty means /dev/null.
    std::string log_file;
    // A descriptor of the test's that the child gets as its fd 3, or -1.
    int fd3 = -1;
};

// A started child. Its destructor ends it by its pid (SIGTERM, then SIGKILL) and reaps it. It
// also dies if the test process does.
class child_process {
  public:
    explicit child_process(const launch_options &options);
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;
    ~child_process();

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Whether the child has exited; reaps it if so.
    bool exited();
    // Waits up to `bound` for the child to exit; its wait status, or nothing if it still runs.
    std::optional<int> wait_for_exit(std::chrono::milliseconds bound);

    // Ends the child by its pid: SIGTERM, then SIGKILL after a grace period.
    void stop();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What a tool printed and how it ended.
struct tool_result {
    bool ok = false;  // exited with status 0 in time
    std::string out;
    std::string err;
};

// Runs a tool to its end, killed after `bound`.
tool_result run_tool(const launch_options &options,
                     std::chrono::milliseconds bound = std::chrono::seconds(60));

// Whether an executable of this name is on PATH.
bool on_path(const std::string &name);

// The processors this process may run on, in increasing order.
std::vector<int> allowed_cpus();

}  // namespace kestrova_e2e
