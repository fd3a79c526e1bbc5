// NumPy's .npy format, version 1.0, for an array of float64 or float32 written a row at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The type of an array's values, as --exponent-type names it.
enum class npy_type { float64, float32 };

class npy_writer {
  public:
    // Writes the header of a `rows` x `columns` array of little-endian float64 in C order to
    // `out`; a null `out` writes nothing.
    npy_writer(std::FILE *out, int columns, int rows);
    // Writes the header of an array of `shape` (its last dimension the rows' length) of `type` in
    // C order. A `note`, one line, follows the header's dictionary as a Python comment, which
    // NumPy's reader passes over: where a volume's band keeps its place and its view.
    npy_writer(std::FILE *out, const std::vector<std::int64_t> &shape, npy_type type,
               const std::string &note = {});

    // Writes a row of values, each rounded to the array's type; false once writing has failed,
    // error() then says why.
    bool write_row(const double *values);
    const std::string &error() const { return error_; }

  private:
    std::FILE *out_;
    int columns_;
    npy_type type_;
    std::vector<float> narrowed_;
    std::string error_;
};

// The bytes of an .npy header as npy_writer writes it, for a reader to compare with.
std::string npy_header(const std::vector<std::int64_t> &shape, npy_type type,
                       const std::string &note = {});
