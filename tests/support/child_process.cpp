// Starting, feeding, waiting for and ending the tests' child processes.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <thread>

// Starts a child with fork, moves bytes through up to three pipes and records its wait status. The
// constructor prepares arguments and environment first, then sets up descriptors and limits in the
// child, while the parent keeps only its own pipe ends. finish() pumps those pipes until they
// close or time runs out, then waits for the child or kills it; stop() ends one that still runs.
// Both rely on status_: once it is set the pid has been reaped and may be reused, so it is neither
// waited for nor signalled again.
extern char **environ;

namespace kestrova_test {
namespace {

using steady = std::chrono::steady_clock;

constexpr auto grace = std::chrono::seconds(5);
constexpr auto wait_step = std::chrono::milliseconds(2);

// Everything the child needs, prepared before fork: after it only async-signal-safe calls.
struct prepared_launch {
    std::vector<std::string> strings;
    // These point into the buffers of strings, so strings must not grow or change once they are
    // filled.
    std::vector<char *> argv;
    std::vector<char *> envp;
    cpu_set_t cpus;
    bool set_cpus = false;
    std::vector<std::pair<int, rlimit>> limits;

    explicit prepared_launch(const launch_options &options) {
        std::map<std::string, std::string> env;
        // Keyed by name with the whole entry as value: "LANG=C" is kept under "LANG", so an
        // override replaces it rather than adding a duplicate.
        for (char **e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            env[entry.substr(0, entry.find('='))] = entry;
        }
        for (const std::string &entry : options.environment) {
            const std::string::size_type equals = entry.find('=');
            if (equals == std::string::npos)
                env.erase(entry);
            else
                env[entry.substr(0, equals)] = entry;
        }
        strings = options.args;
        for (const auto &[name, entry] : env) strings.push_back(entry);
        // Pointers are taken only after the last push_back, since growth could move the text. With
        // two arguments, indexes 0 and 1 go to argv and the rest to envp.
        for (std::size_t i = 0; i < strings.size(); ++i) {
            char *s = strings[i].data();
            (i < options.args.size() ? argv : envp).push_back(s);
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        CPU_ZERO(&cpus);
        for (int cpu : options.cpus) CPU_SET(cpu, &cpus);
        set_cpus = !options.cpus.empty();
        for (const resource_limit &limit : options.limits)
            limits.push_back({limit.resource, rlimit{limit.value, limit.value}});
    }
};

// The two ends of a pipe, or -1 where there is none.
struct pipe_ends {
    int read = -1;
    int write = -1;

    bool make() {
        int ends[2];
        // Close-on-exec keeps these ends out of programs started by other children, where a stray
        // writing end would hold off end of file.
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
};

void close_if_open(int fd) {
    if (fd >= 0) close(fd);
}

// While this lives, a write into the pipe of a child that has stopped reading fails in this
// thread with EPIPE, rather than ending the test with SIGPIPE.
class broken_pipes_held {
  public:
    broken_pipes_held() {
        sigemptyset(&pipe_only_);
        sigaddset(&pipe_only_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_only_, &saved_);
    }
    ~broken_pipes_held() {
        // SIGPIPE was already blocked before this object, so the mask needs no restoring and a
        // pending signal may be the caller's own.
        if (sigismember(&saved_, SIGPIPE)) return;
        // The signals that failed writes left pending go, so that none arrives once unblocked.
        const timespec now{};
        while (sigtimedwait(&pipe_only_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    broken_pipes_held(const broken_pipes_held &) = delete;
    broken_pipes_held &operator=(const broken_pipes_held &) = delete;

  private:
    sigset_t pipe_only_;
    sigset_t saved_;
};

}  // namespace

child_process::child_process(const launch_options &options)
    : name_(options.args.empty() ? "the child" : options.args[0]),
      input_(options.input.value_or("")) {
    const prepared_launch launch(options);
    pipe_ends in, out, err;
    // Ends that were not made stay -1 and are skipped when closing; pid_ also stays -1, so
    // started() reports the failure.
    if ((options.input && !in.make()) || (options.out == output::capture && !out.make()) ||
        (options.err == output::capture && !err.make())) {
        for (int fd : {in.read, in.write, out.read, out.write, err.read, err.write})
            close_if_open(fd);
        return;
    }
    const bool logged = options.out == output::log_file || options.err == output::log_file;
    const int log =
        logged ? open(options.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
               : -1;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the prctl call sends no death signal, so the changed parent
        // pid is checked afterwards.
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        int input = null;
        if (options.input)
            input = in.read;
        else if (!options.input_file.empty())
            input = open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
        const auto target = [&](output where, int pipe_end) {
            switch (where) {
                case output::capture:
                    return pipe_end;
                case output::log_file:
                    return log;
                default:
                    return null;
            }
        };
        const int out_fd = target(options.out, out.write);
        // Sharing one descriptor puts both streams into the same pipe or file, in the order they
        // were written.
        const int err_fd =
            options.err == output::to_stdout ? out_fd : target(options.err, err.write);
        // A failed open shows up here as a negative descriptor. The copies made by dup2 lose
        // close-on-exec, so 0, 1 and 2 survive the exec.
        if (null < 0 || input < 0 || out_fd < 0 || err_fd < 0 || dup2(input, 0) < 0 ||
            dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
            _exit(127);
        // A function run in place of a program would keep them open, and with the input's
        // writing end its own standard input would never end.
        for (int fd :
             {in.read, in.write, out.read, out.write, err.read, err.write, log, null, input})
            if (fd > 2) close(fd);
        // dup2 onto itself would keep close-on-exec.
        if (options.fd3 == 3) fcntl(3, F_SETFD, 0);
        // This follows the closing loop because a pipe end may itself have been number 3, and
        // closing it later would take this copy away.
        if (options.fd3 >= 0 && options.fd3 != 3) dup2(options.fd3, 3);
        // The input and log files are already open, so their relative paths start from the test's
        // directory, not this one.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
        if (launch.set_cpus) sched_setaffinity(0, sizeof launch.cpus, &launch.cpus);
        for (const auto &[resource, limit] : launch.limits)
            if (setrlimit(resource, &limit) != 0) _exit(127);
        // Ignored signals stay ignored across exec, unlike handlers, which are reset.
        for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
        if (options.function) {
            environ = const_cast<char **>(launch.envp.data());
            _exit(options.function());
        }
        execvpe(launch.argv[0], launch.argv.data(), launch.envp.data());
        _exit(127);
    }
    // If the parent kept a writing end of an output pipe, its own reads would never reach end of
    // file.
    for (int fd : {in.read, out.write, err.write, log}) close_if_open(fd);
    input_fd_ = in.write;
    out_fd_ = out.read;
    err_fd_ = err.read;
    if (pid_ < 0) {
        close_streams();
        return;
    }
    // Closing at once gives the child an immediate end of file, and finish() has nothing to write.
    if (input_.empty()) {
        close_if_open(input_fd_);
        input_fd_ = -1;
    }
    // The child takes its input as it can while finish() reads what it writes.
    if (input_fd_ >= 0) fcntl(input_fd_, F_SETFL, O_NONBLOCK);
}

child_process::~child_process() {
    stop();
    close_streams();
}

void child_process::close_streams() {
    for (int *fd : {&input_fd_, &out_fd_, &err_fd_}) {
        // The -1 lets finish() and then the destructor both call this without closing a number
        // that has since been reused.
        close_if_open(*fd);
        *fd = -1;
    }
}

bool child_process::exited() {
    if (status_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means the child still runs; its pid means it has just been reaped, which can
    // happen only once.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

std::optional<int> child_process::wait_for_exit(std::chrono::milliseconds bound) {
    const auto deadline = steady::now() + bound;
    while (!exited()) {
        // The exit is checked before the clock, so even a zero bound looks once.
        if (steady::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(wait_step);
    }
    return status_;
}

run_result child_process::finish(std::chrono::milliseconds bound) {
    const auto deadline = steady::now() + bound;
    run_result result;
    if (!started()) {
        result.err = name_ + ": could not be started\n";
        return result;
    }
    const broken_pipes_held while_feeding;
    std::size_t written = 0;
    int *fds[3] = {&input_fd_, &out_fd_, &err_fd_};
    std::string *texts[3] = {nullptr, &result.out, &result.err};
    // The loop ends when the pipes do, not when the child exits: a descendant holding a writing
    // end keeps it going until the deadline.
    while ((input_fd_ >= 0 || out_fd_ >= 0 || err_fd_ >= 0) && steady::now() < deadline) {
        // poll ignores negative descriptors and leaves their revents at 0, so closed streams need
        // no special case.
        pollfd streams[3] = {{input_fd_, POLLOUT, 0}, {out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        // The 50 ms limit brings the loop back to check the deadline when no stream is ready.
        if (poll(streams, 3, 50) <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            bool done = false;
            if (i == 0) {
                const ssize_t put =
                    write(input_fd_, input_.data() + written, input_.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                // A short write is resumed: if 65536 of 100000 bytes go in, the next write starts
                // at 65536. Any error but EAGAIN or EINTR, such as EPIPE, just ends the feeding.
                done = (put < 0 && errno != EAGAIN && errno != EINTR) || written == input_.size();
            } else {
                char buffer[1 << 16];
                const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
                if (got > 0) texts[i]->append(buffer, static_cast<std::size_t>(got));
                // After a hangup, read still delivers what is left in the pipe and only then
                // returns 0.
                done = got == 0 || (got < 0 && errno != EINTR);
            }
            if (done) {
                close(*fds[i]);
                *fds[i] = -1;
            }
        }
    }
    close_streams();
    // The bound covers streaming and exit together: with 1000 ms, of which 300 went on the
    // streams, 700 remain. It is clamped at zero if the deadline has passed.
    const auto left = std::max(deadline - steady::now(), steady::duration::zero());
    if (!wait_for_exit(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
        kill_and_reap();
        result.err += name_ + ": did not finish in time\n";
        return result;
    }
    // For a child ended by a signal, status keeps its -1, so ok is false.
    if (WIFEXITED(*status_)) result.status = WEXITSTATUS(*status_);
    if (WIFSIGNALED(*status_)) result.signal = WTERMSIG(*status_);
    result.ok = result.status == 0;
    return result;
}

void child_process::stop() {
    if (pid_ <= 0 || exited()) return;
    kill(pid_, SIGTERM);
    if (wait_for_exit(std::chrono::duration_cast<std::chrono::milliseconds>(grace))) return;
    kill_and_reap();
}

void child_process::kill_and_reap() {
    kill(pid_, SIGKILL);
    int status = 0;
    // This wait has no bound, as SIGKILL cannot be caught or ignored.
    waitpid(pid_, &status, 0);
    status_ = status;
}

run_result run(const launch_options &options, std::chrono::milliseconds bound) {
    child_process child(options);
    return child.finish(bound);
}

bool on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    // For "/usr/bin:/bin", 13 characters long, begin goes 0, 9, 14; the last entry sets it past
    // the size, which ends the loop.
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(begin, end - begin);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        begin = end + 1;
    }
    return false;
}

std::vector<std::string> as_nobody() {
    const passwd *nobody = getpwnam("nobody");
    // An empty result tells the caller that the switch of user is not possible; otherwise the
    // words go in front of the program's own arguments.
    if (nobody == nullptr || !on_path("setpriv")) return {};
    return {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
}

std::vector<int> allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // On failure the list is empty, which launch_options::cpus takes as keeping the test's own
    // processors.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

}  // namespace kestrova_test
