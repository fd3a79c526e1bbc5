// Running the built kestrova-render in a scratch directory, as a person runs it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// Far longer than any render of the tests takes, even sanitized.
constexpr auto render_bound = std::chrono::minutes(5);

// kestrova-render with `args`, started in `directory`, its output and errors captured.
kestrova_test::launch_options render_launch(const std::vector<std::string> &args,
                                            const std::filesystem::path &directory);

// Runs kestrova-render with `args`, in `directory`, and waits for it.
kestrova_test::run_result run_render(const std::vector<std::string> &args,
                                     const std::filesystem::path &directory);

// A fresh empty directory, removed with everything in it at the end of its scope.
class scratch_directory {
  public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::vector<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

// The contents of a file, or an empty string if it cannot be read.
std::string read_file(const std::filesystem::path &file);
