// Reading back an exponent field that --exponents wrote: a NumPy .npy array of float64 rows.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "tools/file_pointer.h"

class npy_reader {
  public:
    // Opens the file at `path` and checks that it holds exactly a `rows` x `columns` array of
    // little-endian float64 in C order, as npy_writer writes it (any .npy version), and nothing
    // after it. On failure, error() says in one line what is wrong, naming the file.
    npy_reader(const std::string &path, int columns, int rows);

    const std::string &error() const { return error_; }

    // Reads row `row` (from 0) into `values`, `columns` of them; false, with error() set, if the
    // file cannot be read.
    bool read_row(int row, double *values);

  private:
    file_pointer file_;
    std::string name_;
    long data_start_ = 0;
    int columns_ = 0;
    int next_row_ = 0;
    std::string error_;
};
