// An output that appears whole or not at all: a temporary file beside the target, renamed when
// complete.
#pragma once

#include <cstdio>
#include <string>

class output_file {
  public:
    // "-" writes to standard output directly; any other path gets a temporary file in its
    // directory. On failure, is_open() is false and error() says why.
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
    void discard();

    std::string path_;
    std::string temporary_;
    std::FILE *stream_ = nullptr;
    std::string error_;
};
