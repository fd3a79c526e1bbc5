// The .npy header is the magic string, the version, the header's length and a Python dictionary
// padded with spaces to a multiple of 64 bytes, ending in a newline.
#include "tools/npy_writer.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace {

// Both shape values are ints, so the text before padding is 59 to 79 bytes and the whole header
// comes to 128 bytes.
constexpr std::size_t header_alignment = 64;

// Reads errno, so it must run straight after the failed call. The fixed prefix keeps the message
// from being empty, which lets an empty error_ mean success.
void fail(std::string &error) { error = std::string("NumPy array: ") + std::strerror(errno); }

}  // namespace

std::string npy_header(const std::vector<std::int64_t> &shape, npy_type type,
                       const std::string &note) {
    std::string dims;
    for (const std::int64_t n : shape) {
        dims += (dims.empty() ? "" : ", ") + std::to_string(n);
    }
    if (shape.size() == 1) {
        dims += ",";
    }
    std::string header = std::string("{'descr': '") + (type == npy_type::float64 ? "<f8" : "<f4") +
                         "', 'fortran_order': False, 'shape': (" + dims + "), }";
    if (!note.empty()) {
        header += " # " + note;
    }
    // Version 1.0 counts the header in two bytes; a longer one, as the note of a view with a long
    // sequence makes, is written as version 2.0, which counts it in four.
    const auto length_after = [&](std::size_t prefix) {
        return (prefix + header.size() + 1 + header_alignment - 1) / header_alignment *
                   header_alignment -
               prefix;
    };
    const std::size_t prefix = length_after(10) <= 0xffff ? 10 : 12;
    const std::size_t length = length_after(prefix);
    std::string start = "\x93NUMPY";
    start += static_cast<char>(prefix == 10 ? 1 : 2);
    start += '\0';
    for (std::size_t byte = 0; byte < prefix - 8; ++byte) {
        start += static_cast<char>(length >> (8 * byte) & 0xff);
    }
    header.append(length - header.size() - 1, ' ');
    return start + header + '\n';
}

npy_writer::npy_writer(std::FILE *out, int columns, int rows)
    : npy_writer(out, {rows, columns}, npy_type::float64) {}

npy_writer::npy_writer(std::FILE *out, const std::vector<std::int64_t> &shape, npy_type type,
                       const std::string &note)
    : out_(out),
      columns_(static_cast<int>(shape.back())),
      type_(type),
      narrowed_(type == npy_type::float32 ? shape.back() : 0) {
    if (out_ == nullptr) {
        return;
    }
    const std::string header = npy_header(shape, type, note);
    if (std::fwrite(header.data(), 1, header.size(), out_) != header.size()) {
        fail(error_);
    }
}

bool npy_writer::write_row(const double *values) {
    static_assert(std::endian::native == std::endian::little,
                  "the array is written as the machine holds its values");
    if (!error_.empty()) {
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(columns_);
    if (type_ == npy_type::float32) {
        for (std::size_t i = 0; i < n; ++i) {
            narrowed_[i] = static_cast<float>(values[i]);
        }
        if (std::fwrite(narrowed_.data(), sizeof(float), n, out_) != n) {
            fail(error_);
        }
    } else if (std::fwrite(values, sizeof(double), n, out_) != n) {
        fail(error_);
    }
    return error_.empty();
}
