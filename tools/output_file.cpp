// The temporary-file-then-rename output of kestrova-render, and the removal of its temporary file
// when a signal stops the run.
#include "tools/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/quoting.h"

namespace {

// Levels of symbolic links followed before giving up, as the system does.
constexpr int max_link_depth = 40;
// What a temporary name adds to the target's: a dot before it, and a dot and six letters after.
constexpr std::size_t temporary_extra = 8;

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files a stopping signal removes, each set while it exists: an image's and its
// exponents'. The handler reads them, so they are fixed buffers and lock-free flags.
constexpr int max_pending = 2;
char pending_temporary[max_pending][PATH_MAX];
std::atomic<bool> temporary_pending[max_pending];
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" [[noreturn]] void remove_temporary_and_exit(int signal_number) {
    for (int i = 0; i < max_pending; ++i) {
        if (temporary_pending[i].load(std::memory_order_acquire)) {
            unlink(pending_temporary[i]);
        }
    }
    _exit(128 + signal_number);
}

// Holds back the stopping signals in this thread for its scope, so that a temporary file and its
// record for the handler come and go together.
class signals_held {
  public:
    signals_held() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : stop_signals) {
            sigaddset(&set, s);
        }
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    signals_held(const signals_held &) = delete;
    signals_held &operator=(const signals_held &) = delete;

  private:
    sigset_t previous_;
};

std::string directory_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions an ordinary new file gets under the process's umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Follows symbolic links from `path` to the name they end at, which need not exist. Returns
// false, with errno set, for a loop or a link that cannot be read.
bool follow_links(std::string &path) {
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof(target));
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) == sizeof(target)) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : directory_of(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// Whether an existing regular file is refused as read-only: its mode gives no one write
// permission, which stops root too, since a rename would replace it whatever its mode; or the
// system does not let this process write it.
bool is_read_only(const std::string &path, const struct stat &st) {
    return (st.st_mode & 0222) == 0 ||
           (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

// What an output name leads to, for telling whether two are the same file: an existing file's
// device and inode with no name, or, for a file still to be made, its folder's and its name.
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool operator==(const file_identity &) const = default;
};

bool identify(const std::string &path, file_identity &identity) {
    struct stat st;
    if (path == "-") {
        if (fstat(STDOUT_FILENO, &st) != 0) {
            return false;
        }
        identity = {st.st_dev, st.st_ino, ""};
        return true;
    }
    std::string target = path;
    if (!follow_links(target)) {
        return false;
    }
    if (stat(target.c_str(), &st) == 0) {
        identity = {st.st_dev, st.st_ino, ""};
        return true;
    }
    if (errno != ENOENT || stat(directory_of(target).c_str(), &st) != 0) {
        return false;
    }
    identity = {st.st_dev, st.st_ino, base_name(target)};
    return true;
}

}  // namespace

bool same_output(const std::string &first, const std::string &second) {
    if (first == second) {
        return true;
    }
    file_identity a;
    file_identity b;
    return identify(first, a) && identify(second, b) && a == b;
}

output_file::output_file(const std::string &path, read_only_file read_only)
    : path_(path), target_(path) {
    if (path == "-") {
        // A terminal would show the image's bytes as text, and could take some as commands.
        if (isatty(STDOUT_FILENO)) {
            error_ = "standard output is a terminal: redirect it to a file or a pipe";
            return;
        }
        stream_ = stdout;
        return;
    }
    if (path.empty() || path.back() == '/') {
        error_ = quoted(path, quoted_name_limit) + " is not a file name";
        return;
    }
    if (!follow_links(target_)) {
        fail(errno);
        return;
    }
    struct stat st;
    if (stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            open_temporary(new_file_mode());
        } else {
            fail(errno);
        }
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(EISDIR);
    } else if (S_ISREG(st.st_mode)) {
        if (read_only == read_only_file::refuse && is_read_only(target_, st)) {
            error_ = "cannot write " + quoted(path_, quoted_name_limit) + ": the file is read-only";
            return;
        }
        open_temporary(st.st_mode & 0777);
    } else {
        // A FIFO or a device is written into; replacing it would break what reads from it.
        const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && isatty(fd)) {
            close(fd);
            error_ = "cannot write " + quoted(path_, quoted_name_limit) + ": it is a terminal";
            return;
        }
        stream_ = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (stream_ == nullptr) {
            const int error_number = errno;
            if (fd >= 0) {
                close(fd);
            }
            fail(error_number);
        }
    }
}

void output_file::open_temporary(mode_t mode) {
    std::string stem = base_name(target_);
    if (stem.size() + temporary_extra > NAME_MAX) {
        // Cut at the start of a character, so that a UTF-8 name keeps whole characters.
        std::size_t cut = NAME_MAX - temporary_extra;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    std::string name = directory_of(target_) + "/." + stem + ".XXXXXX";
    if (name.size() >= PATH_MAX) {
        fail(ENAMETOOLONG);
        return;
    }
    const signals_held held;
    int slot = 0;
    while (slot < max_pending && temporary_pending[slot].load(std::memory_order_relaxed)) {
        ++slot;
    }
    if (slot == max_pending) {
        fail(EMFILE);
        return;
    }
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        fail(errno);
        return;
    }
    std::memcpy(pending_temporary[slot], name.c_str(), name.size() + 1);
    temporary_pending[slot].store(true, std::memory_order_release);
    pending_slot_ = slot;
    temporary_ = name;
    fchmod(fd, mode);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        fail(errno);
        close(fd);
        discard();
    }
}

output_file::~output_file() { discard(); }

void output_file::fail(int error_number) {
    error_ =
        "cannot write " + quoted(path_, quoted_name_limit) + ": " + std::strerror(error_number);
}

void output_file::discard() {
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    if (!temporary_.empty()) {
        const signals_held held;
        unlink(temporary_.c_str());
        forget_temporary();
    }
}

void output_file::forget_temporary() {
    if (pending_slot_ >= 0) {
        temporary_pending[pending_slot_].store(false, std::memory_order_release);
        pending_slot_ = -1;
    }
    temporary_.clear();
}

bool output_file::commit() {
    if (stream_ == stdout) {
        stream_ = nullptr;
        if (std::fflush(stdout) != 0) {
            error_ = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // A FIFO or a device has nothing to sync and no temporary to rename.
    const bool direct = temporary_.empty();
    const bool flushed = std::fflush(stream_) == 0 && (direct || fsync(fileno(stream_)) == 0);
    const int flush_error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) {
        fail(flushed ? errno : flush_error);
        discard();
        return false;
    }
    if (direct) {
        return true;
    }
    const signals_held held;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    forget_temporary();
    return true;
}

void remove_temporaries_and_exit(int signal_number) { remove_temporary_and_exit(signal_number); }

void remove_temporary_on_signals() {
    struct sigaction action = {};
    action.sa_handler = remove_temporary_and_exit;
    sigemptyset(&action.sa_mask);
    for (const int s : stop_signals) {
        sigaddset(&action.sa_mask, s);
    }
    for (const int s : stop_signals) {
        struct sigaction previous = {};
        if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(s, &action, nullptr);
        }
    }
}
