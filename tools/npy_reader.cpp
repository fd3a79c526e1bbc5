// The .npy header is the magic string, the version, the header's length (two bytes in version 1,
// four after) and a Python dictionary of the array's dtype, order and shape.
#include "tools/npy_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/quoting.h"

namespace {

// The value after `'key':` in a dictionary written without spaces, up to the next comma outside
// parentheses; empty if the key is not there once.
std::string entry(const std::string &dictionary, const std::string &key) {
    const std::string quoted_key = "'" + key + "':";
    const std::size_t at = dictionary.find(quoted_key);
    if (at == std::string::npos || dictionary.find(quoted_key, at + 1) != std::string::npos) {
        return {};
    }
    std::size_t end = at + quoted_key.size();
    int depth = 0;
    for (; end < dictionary.size(); ++end) {
        const char c = dictionary[end];
        // Counting parentheses keeps a comma inside a shape from ending it: in 'shape':(3,4),} the
        // comma after 3 is at depth 1 and the one after the closing parenthesis at depth 0, so the
        // value is (3,4).
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && (c == ',' || c == '}')) {
            break;
        }
    }
    return dictionary.substr(at + quoted_key.size(), end - at - quoted_key.size());
}

// The dimensions of a shape such as "(3,4)" or "(5,)"; empty if it is not one.
std::vector<long long> dimensions(const std::string &shape) {
    if (shape.size() < 2 || shape.front() != '(' || shape.back() != ')') {
        return {};
    }
    std::vector<long long> sizes;
    std::string digits;
    // The loop skips the opening parenthesis but takes in the closing one, which stores the last
    // number just as a comma stores the others.
    for (std::size_t i = 1; i < shape.size(); ++i) {
        const char c = shape[i];
        // Twelve digits at most keep std::stoll within range; a thirteenth falls through to the
        // refusal below.
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 12) {
            digits += c;
        } else if ((c == ',' || c == ')') && !digits.empty()) {
            sizes.push_back(std::stoll(digits));
            digits.clear();
        } else if (!(c == ')' && i + 1 == shape.size() && !sizes.empty())) {
            // An empty dimension as in "(3,,4)", a sign or a bare "()" ends here. In "(5,)" the
            // closing parenthesis finds no digits waiting but 5 already stored, and passes.
            return {};
        }
    }
    return sizes;
}

}  // namespace

// The checks follow the file's layout: prefix, header, then total size. The first that fails sets
// error_ and returns, and read_row() then refuses every call.
npy_reader::npy_reader(const std::string &path, int columns, int rows)
    : name_(quoted(path, quoted_name_limit)), columns_(columns) {
    static_assert(std::endian::native == std::endian::little,
                  "the array is read as the machine holds its doubles");
    // Opened without waiting, so that a FIFO with no writer is refused rather than waited for.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error_ = "cannot read " + name_ + ": " + std::strerror(errno);
        return;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        error_ = name_ + " is not a file (its size must be known to check it)";
        return;
    }
    // From here the stream holds the descriptor, so the later returns do not close it themselves.
    file_.reset(fdopen(descriptor, "rb"));
    if (!file_) {
        close(descriptor);
        error_ = "cannot read " + name_ + ": " + std::strerror(errno);
        return;
    }
    // Twelve bytes cover the longer prefix; version 1 needs only ten of them.
    unsigned char start[12] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, file_.get());
    if (got < 10 || std::memcmp(start, "\x93NUMPY", 6) != 0 || start[6] < 1 || start[6] > 3) {
        error_ = name_ + " is not a NumPy .npy array";
        return;
    }
    const bool long_length = start[6] >= 2;
    const std::size_t prefix = long_length ? 12 : 10;
    // The length is little-endian: bytes 0x76 0x00 give 118. The top byte is widened to unsigned
    // first, so that its shift cannot reach a sign bit.
    const std::uint32_t length =
        long_length ? start[8] | start[9] << 8 | start[10] << 16 | std::uint32_t{start[11]} << 24
                    : start[8] | start[9] << 8;
    // A header is at most a few hundred bytes; numpy itself refuses far shorter than this.
    if (got < prefix || length > 65536) {
        error_ = name_ + " is not a NumPy .npy array";
        return;
    }
    std::string header(length, '\0');
    // The first read may have gone two bytes into a version 1 header, so the stream is set back to
    // where the header begins.
    if (std::fseek(file_.get(), static_cast<long>(prefix), SEEK_SET) != 0 ||
        std::fread(header.data(), 1, length, file_.get()) != length) {
        error_ = name_ + " is not a NumPy .npy array: its header is cut short";
        return;
    }
    // This also drops the padding and the final newline, so that the closing brace comes last and
    // entry() finds its keys without spaces.
    std::erase_if(header, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (header.size() < 2 || header.front() != '{' || header.back() != '}') {
        error_ = name_ + " is not a NumPy .npy array: its header is not a dictionary";
        return;
    }
    const std::string descr = entry(header, "descr");
    // The quotes are part of the value entry() returns, so they are compared too.
    if (descr != "'<f8'") {
        const bool text = descr.size() >= 2 && descr.front() == '\'' && descr.back() == '\'';
        error_ =
            name_ + " holds " +
            (descr.empty() ? "no dtype"
                           : "dtype " + quoted(text ? descr.substr(1, descr.size() - 2) : descr)) +
            ", not float64 ('<f8') exponents";
        return;
    }
    if (entry(header, "fortran_order") != "False") {
        error_ = name_ + " is not in C order, row after row";
        return;
    }
    const std::vector<long long> shape = dimensions(entry(header, "shape"));
    // The shape lists rows first, though the constructor takes columns first.
    if (shape.size() != 2 || shape[0] != rows || shape[1] != columns) {
        error_ = name_ + " holds an array of shape " + quoted(entry(header, "shape")) +
                 ", not the image's " + std::to_string(rows) + " rows of " +
                 std::to_string(columns) + " exponents";
        return;
    }
    data_start_ = static_cast<long>(prefix + length);
    // Widening rows first keeps the product out of int. With data from byte 128, 3 rows of 4 need
    // 128 + 3 * 4 * 8 = 224 bytes.
    const long long expected =
        data_start_ + static_cast<long long>(rows) * columns * static_cast<long>(sizeof(double));
    if (status.st_size != expected) {
        error_ = name_ + " holds " + std::to_string(status.st_size - data_start_) +
                 " bytes of exponents where its shape needs " +
                 std::to_string(expected - data_start_);
        return;
    }
    // No row counted from 0 equals -1, so the first read_row() seeks.
    next_row_ = -1;
}

bool npy_reader::read_row(int row, double *values) {
    if (!error_.empty()) {
        return false;
    }
    // Rows read in order need no seek, as the last read left the stream at the next one. Otherwise
    // row 2 of 4 columns, with data from byte 128, is at 128 + 2 * 4 * 8 = 192.
    if (row != next_row_) {
        const long at = data_start_ + static_cast<long>(row) * columns_ * sizeof(double);
        if (std::fseek(file_.get(), at, SEEK_SET) != 0) {
            error_ = "cannot read " + name_ + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::fread(values, sizeof(double), columns_, file_.get()) !=
        static_cast<std::size_t>(columns_)) {
        error_ = "cannot read " + name_ + ": " +
                 (std::ferror(file_.get()) ? std::strerror(errno) : "it ended early");
        return false;
    }
    // Set only after a whole row, so that it names the row at which the stream stands.
    next_row_ = row + 1;
    return true;
}
