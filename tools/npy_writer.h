// NumPy's .npy format, version 1.0, for a two-dimensional array of float64 written a row at a
// time.
#pragma once

#include <cstdio>
#include <string>

class npy_writer {
  public:
    // Writes the header of a `rows` x `columns` array of little-endian float64 in C order to
    // `out`; a null `out` writes nothing.
    npy_writer(std::FILE *out, int columns, int rows);

    // Writes a row of `columns` values; false once writing has failed, error() then says why.
    bool write_row(const double *values);
    const std::string &error() const { return error_; }

  private:
    std::FILE *out_;
    int columns_;
    std::string error_;
};
