// The PLY and STL writers and their temporary files.
#include "space/mesh_writers.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Rounds to a float and stores it low byte first by shifting, so the file is little-endian on any
// machine: 1.0 becomes 00 00 80 3f. Moves at past the four bytes, which lets calls follow one
// another.
void put_float(unsigned char *&at, double value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    for (int n = 0; n < 4; ++n) {
        *at++ = static_cast<unsigned char>(bits >> (8 * n));
    }
}

void put_word(unsigned char *&at, std::uint32_t value) {
    for (int n = 0; n < 4; ++n) {
        *at++ = static_cast<unsigned char>(value >> (8 * n));
    }
}

bool write_all(std::FILE *out, const void *bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, out) == size;
}

std::string write_error(const char *what) {
    return std::string("cannot write the ") + what + ": " + std::strerror(errno);
}

// The largest count that the four-byte field in an STL header can hold.
constexpr std::uint64_t most_indices = 0xffffffffu;

}  // namespace

// A file that could not be opened counts as failed from the start, and write and copy_to test that
// before they touch the null pointer.
spool_file::spool_file() : file_(std::tmpfile()) { failed_ = file_ == nullptr; }

spool_file::~spool_file() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// A failure sticks: later writes do nothing, and the writers' add methods need not report it
// because finish asks failed().
void spool_file::write(const unsigned char *bytes, std::size_t size) {
    if (!failed_ && std::fwrite(bytes, 1, size, file_) != size) {
        failed_ = true;
    }
}

bool spool_file::copy_to(std::FILE *out) {
    // The flush brings out write errors still waiting in the buffer, and C demands a flush or a
    // seek between writing a stream and reading it.
    if (failed_ || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        return false;
    }
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file_);
        if (got > 0 && !write_all(out, buffer.data(), got)) {
            return false;
        }
        // A short read means the end or an error, and only ferror tells them apart. A file that
        // fills the last buffer exactly takes one more read, of 0 bytes.
        if (got < buffer.size()) {
            return std::ferror(file_) == 0;
        }
    }
}

ply_writer::ply_writer(vertex_colour colour) : colour_(std::move(colour)) {}

void ply_writer::add_vertex(const mesh_vertex &vertex) {
    // Six floats take 24 bytes and the colour 3 more. Without a colour function only 24 are
    // written, and finish leaves the colour properties out of the header by the same test.
    unsigned char bytes[27];
    unsigned char *at = bytes;
    for (const double x : vertex.position) {
        put_float(at, x);
    }
    for (const double x : vertex.normal) {
        put_float(at, x);
    }
    if (colour_) {
        for (const unsigned char channel : colour_(vertex)) {
            *at++ = channel;
        }
    }
    vertices_.write(bytes, static_cast<std::size_t>(at - bytes));
    ++vertex_count_;
}

// Faces go to a spool of their own, so a triangle may name vertices that have not been added yet;
// the positions are not needed here.
void ply_writer::add_triangle(const std::array<std::uint32_t, 3> &indices,
                              const std::array<space_point, 3> &) {
    unsigned char bytes[13] = {3};
    unsigned char *at = bytes + 1;
    for (const std::uint32_t index : indices) {
        put_word(at, index);
    }
    faces_.write(bytes, sizeof bytes);
    ++face_count_;
}

bool ply_writer::finish(std::FILE *out) {
    // Tested before anything is written, so a failed temporary file leaves out untouched.
    if (vertices_.failed() || faces_.failed()) {
        error_ = write_error("mesh's temporary file");
        return false;
    }
    // The counts are known only now, which is why the bodies had to wait in spools. The properties
    // must match the bytes of add_vertex in order and size, and vertices come before faces as
    // declared.
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment made by Kestrova\n";
    header += "element vertex " + std::to_string(vertex_count_) + "\n";
    for (const char *property : {"x", "y", "z", "nx", "ny", "nz"}) {
        header += std::string("property float ") + property + "\n";
    }
    if (colour_) {
        header += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    }
    header += "element face " + std::to_string(face_count_) + "\n";
    header += "property list uchar uint vertex_indices\nend_header\n";
    if (!write_all(out, header.data(), header.size()) || !vertices_.copy_to(out) ||
        !faces_.copy_to(out) || std::fflush(out) != 0) {
        error_ = write_error("mesh");
        return false;
    }
    return true;
}

void stl_writer::add_triangle(const std::array<std::uint32_t, 3> &,
                              const std::array<space_point, 3> &positions) {
    const space_point &p = positions[0], &q = positions[1], &r = positions[2];
    const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double &x : n) {
        // A triangle without area has no direction and gets a zero normal, where dividing would
        // give NaN.
        x = length > 0.0 ? x / length : 0.0;
    }
    // Twelve floats take 48 bytes; the last two stay zero as the attribute word.
    unsigned char bytes[50] = {};
    unsigned char *at = bytes;
    for (const double x : n) {
        put_float(at, x);
    }
    for (const space_point &corner : positions) {
        for (const double x : corner) {
            put_float(at, x);
        }
    }
    triangles_.write(bytes, sizeof bytes);
    ++triangle_count_;
}

bool stl_writer::finish(std::FILE *out) {
    if (triangles_.failed()) {
        error_ = write_error("mesh's temporary file");
        return false;
    }
    // Refused before any output, so the cast to 32 bits below cannot lose anything.
    if (triangle_count_ > most_indices) {
        error_ = "the surface has more triangles than an STL file can count";
        return false;
    }
    unsigned char header[84] = {};
    // The title must not start with "solid", the word that opens a text STL. Its 28 characters go
    // in without their terminator, spaces fill up to byte 80, and the count takes the last four.
    const char title[] = "Kestrova surface, binary STL";
    std::memcpy(header, title, sizeof title - 1);
    std::memset(header + sizeof title - 1, ' ', 80 - (sizeof title - 1));
    unsigned char *at = header + 80;
    put_word(at, static_cast<std::uint32_t>(triangle_count_));
    if (!write_all(out, header, sizeof header) || !triangles_.copy_to(out) ||
        std::fflush(out) != 0) {
        error_ = write_error("mesh");
        return false;
    }
    return true;
}
