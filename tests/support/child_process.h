// The tests' child processes: a program (or a function of the test) started with its arguments,
// environment, processors, standard streams and limits; run to its end with its output
// captured, or left running and ended by its pid.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova_test {

// Where one of the child's output streams goes.
enum class output {
    discard,    // /dev/null
    capture,    // into the result of finish()
    log_file,   // appended to launch_options::log_file
    to_stdout,  // standard error only: wherever standard output goes
};

// A limit the child starts under, as both its soft and its hard limit.
struct resource_limit {
    int resource;  // RLIMIT_AS, RLIMIT_FSIZE, ...
    rlim_t value;
};

// How a child is started.
struct launch_options {
    // The program and its arguments; a program named without a '/' is looked up on PATH.
    std::vector<std::string> args;
    // Run by the forked child instead of a program, its result the exit status. Only the
    // calling thread goes on in the child, so the test must not hold locks other threads take;
    // the child ends with _exit, so what the function writes goes out with write(2).
    std::function<int()> function;
    // "NAME=value" entries that override the test's own environment; a bare "NAME" removes it.
    std::vector<std::string> environment;
    // The working directory; empty keeps the test's.
    std::string directory;
    // The processors the child may run on; empty keeps the test's own.
    std::vector<int> cpus;
    // Standard input: these bytes through a pipe, which finish() writes; otherwise the file
    // named here, or /dev/null.
    std::optional<std::string> input;
    std::string input_file;
    output out = output::capture;
    output err = output::capture;
    std::string log_file;
    // A descriptor of the test's that the child gets as its fd 3, or -1.
    int fd3 = -1;
    std::vector<resource_limit> limits;
    // Signals the child starts with ignored, as `trap '' SIG` does in a shell: with SIGXFSZ
    // ignored, a write past RLIMIT_FSIZE fails instead of ending the child.
    std::vector<int> ignored_signals;
};

// How a child ended and what it wrote into the captured streams.
struct run_result {
    bool ok = false;  // exited with status 0 within the bound
    int status = -1;  // its exit status, or -1 if a signal ended it or it did not end in time
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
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

    // Writes the input, reads the captured streams to their end and waits for the child to
    // exit; kills it if it has not within `bound`. Until then a child that fills a captured
    // stream's pipe waits for it.
    run_result finish(std::chrono::milliseconds bound);

    // Ends the child by its pid: SIGTERM, then SIGKILL after a grace period.
    void stop();

  private:
    void kill_and_reap();
    void close_streams();

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string name_;
    std::string input_;
    int input_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
};

// Runs a child to its end, killed after `bound`.
run_result run(const launch_options &options,
               std::chrono::milliseconds bound = std::chrono::seconds(60));

// Whether an executable of this name is on PATH.
bool on_path(const std::string &name);

// The words that run a program as the unprivileged user nobody, for a test run as root that
// needs permissions to hold: setpriv and its options, or nothing if this cannot be done.
std::vector<std::string> as_nobody();

// The processors this process may run on, in increasing order.
std::vector<int> allowed_cpus();

}  // namespace kestrova_test
