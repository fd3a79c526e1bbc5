// The temporary-file-then-rename output of kestrova-render.
#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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

}  // namespace

output_file::output_file(const std::string &path) : path_(path) {
    if (path == "-") {
        stream_ = stdout;
        return;
    }
    if (path.empty() || path.back() == '/') {
        error_ = "'" + path + "' is not a file name";
        return;
    }
    std::string name = directory_of(path) + "/." + base_name(path) + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error_ = "cannot write '" + path + "': " + std::strerror(errno);
        return;
    }
    temporary_ = buffer.data();
    fchmod(fd, new_file_mode());
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        error_ = "cannot write '" + path + "': " + std::strerror(errno);
        close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

output_file::~output_file() { discard(); }

void output_file::discard() {
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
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
    const bool flushed = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) {
        error_ = "cannot write '" + path_ + "': " + std::strerror(flushed ? errno : flush_error);
        discard();
        return false;
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot write '" + path_ + "': " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}
