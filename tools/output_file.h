// An output that appears whole or not at all: a temporary file beside the target, renamed when
// complete.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// What an output does with an existing file that is read-only: kestrova-render refuses it, since
// a rename would replace it whatever its mode; the program replaces it once its save panel has
// asked the person, saying that it is read-only.
enum class read_only_file { refuse, replace };

class output_file {
  public:
    // "-" writes to standard output directly. A symbolic link is followed to the file it names.
    // An existing file that is not a regular one (a FIFO, a device) is written through directly;
    // any other gets a temporary file in its directory, which an existing file's permissions
    // carry over to. A folder, a missing or unwritable directory, a name the system refuses, a
    // read-only file (one whose mode gives no one write permission, or not this process), unless
    // told to replace it, and a
    // terminal, standard output among them, are found here, before anything is written. On
    // failure, is_open() is false and error() says why.
    explicit output_file(const std::string &path,
                         read_only_file read_only = read_only_file::refuse);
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

// Whether two output names lead to the same file: "-" is standard output, links are followed, and
// an existing file is known by its device and inode, one still to be made by its folder's and its
// name. Names that cannot be resolved are the same only as the same text.
bool same_output(const std::string &first, const std::string &second);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the outputs being written, if
// any (an image and its exponents: at most two are open at once), and end the process with
// status 128 + the signal's number. A signal ignored when the process started stays ignored.
void remove_temporary_on_signals();
// What those signals do, for a program that handles them itself: removes the temporary files
// of the outputs being written and ends the process with status 128 + signal_number. Safe in
// a signal handler.
[[noreturn]] void remove_temporaries_and_exit(int signal_number);
