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

npy_writer::npy_writer(std::FILE *out, int columns, int rows) : out_(out), columns_(columns) {
    if (out_ == nullptr) {
        return;
    }
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" +
                         std::to_string(rows) + ", " + std::to_string(columns) + "), }";
    constexpr std::size_t prefix = 10;  // magic, version and length
    // The 1 is for the newline. A 2 x 3 array has 59 bytes of dictionary: 10 + 59 + 1 = 70 rounds
    // up to 128, leaving 58 spaces and a stored length of 118, low byte first.
    const std::size_t total =
        (prefix + header.size() + 1 + header_alignment - 1) / header_alignment * header_alignment;
    header.append(total - prefix - header.size() - 1, ' ');
    header += '\n';
    const std::size_t length = header.size();
    const unsigned char start[prefix] = {0x93,
                                         'N',
                                         'U',
                                         'M',
                                         'P',
                                         'Y',
                                         1,
                                         0,
                                         static_cast<unsigned char>(length & 0xff),
                                         static_cast<unsigned char>(length >> 8)};
    if (std::fwrite(start, 1, prefix, out_) != prefix ||
        std::fwrite(header.data(), 1, length, out_) != length) {
        fail(error_);
    }
}

bool npy_writer::write_row(const double *values) {
    static_assert(std::endian::native == std::endian::little,
                  "the array is written as the machine holds its doubles");
    // Checking error_ first stops all output after a failure and keeps its first message. Rows
    // aren't counted, so the caller must write as many as the header declares.
    if (error_.empty() &&
        std::fwrite(values, sizeof(double), columns_, out_) != static_cast<std::size_t>(columns_)) {
        fail(error_);
    }
    return error_.empty();
}
