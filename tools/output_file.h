// An output that appears whole or not at all: a temporary file beside the target, renamed when
// complete.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class output_file {
  public:
    // "-" writes to standard output directly. A symbolic link is followed to the file it names.
    // An existing file that is not a regular one (a FIFO, a device) is written through directly;
    // any other gets a temporary file in its directory, which an existing file's permissions
    // carry over to. A folder, a missing or unwritable directory and a name the system refuses
    // are found here, before anything is written. On failure, is_open() is false and error() says
    // why.
    explicit output_file(const std::string &path);
    ~output_file();
    output_file(const output_file &) = delete;
    output_file &operator=(const output_file &) = delete;

    bool is_open() const { return stream_ != nullptr; }
    std::FILE *stream() const { return stream_; }
    const std::string &error() const { return error_; }

    // Flushes and closes the stream and renames the temporary file to the target. Returns false,
    // with error() set and the temporary removed, if any of it failed.
    bool commit();

  private:
    void open_temporary(mode_t mode);
    void fail(int error_number);
    void discard();
    void forget_temporary();

    std::string path_;
    std::string target_;
    std::string temporary_;
    std::FILE *stream_ = nullptr;
    std::string error_;
    // Which of the handler's records holds the temporary, or -1.
    int pending_slot_ = -1;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the outputs being written, if
// any (an image and its exponents: at most two are open at once), and end the process with
// status 128 + the signal's number. A signal ignored when the process started stays ignored.
void remove_temporary_on_signals();
// What those signals do, for a program that handles them itself: removes the temporary files
// of the outputs being written and ends the process with status 128 + signal_number. Safe in
// a signal handler.
[[noreturn]] void remove_temporaries_and_exit(int signal_number);
