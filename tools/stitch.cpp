// Stitching reads the start of every band, up to its image data, to check it and the set of
// bands before OUTPUT is opened; then every band whole, checked to its end, to copy its rows. A
// band that is a file is opened again for the copy; one that is not (a pipe, as a shell's
// <(...) gives) stays open, and its copy reads again from memory the bytes its check took.
//
// A band that is a file and was written in segments as png_image_data writes them, starting
// where a segment of the whole image starts, gives the whole image its compressed segments as
// they are: the segments of one band but its first and its last are those of the whole image,
// byte for byte, since each segment is compressed on its own and its first row is filtered
// against the row before it, which is in the band. The first is filtered against nothing in the
// band and the last ends the band's stream, so these two are compressed again from their rows.
// Each segment is still checked before it is used: its chunk's CRC, its data inflating on its
// own to its rows exactly and ending on a block boundary, and the band's Adler-32 at its end.
// At the first thing that is not so, libpng reads the band again from its start and its rows
// not yet given go to the whole image as they do from any other band: a damaged band is then
// refused as it is today, with nothing written.
#include "tools/stitch.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/file_pointer.h"
#include "tools/image_writers.h"
#include "tools/output_file.h"
#include "tools/png_image_data.h"
#include "tools/quoting.h"
#include "tools/render_image.h"
#include "tools/view_parameters.h"

namespace {

// Joins the band images of one view into a single image, copying row by row. Each band's text
// chunks go back through the command-line parser to become options, which must agree with the
// PNG's own header; order_bands then demands one common view and one band for each place. The
// first band's options, with the band reset, describe the whole image, and the bands are copied in
// order behind one another. Helpers report trouble as a string, empty for success, and
// stitch_bands pairs it with an exit status.
constexpr int bad_input = 2;
constexpr int write_failed = 1;

struct band_image {
    std::string path;
    // Its view's options, --band aside, in the order the image keeps them.
    std::vector<std::pair<std::string, std::string>> view;
    render_options options;
    // A band that is not a file: the stream, left after its image data has started, and the
    // bytes read from it so far.
    file_pointer kept;
    std::string taken;
};

// Whether a PNG's header is that of the band `band` describes.
bool header_matches(const render_options &band, const png_header &header) {
    const int rows = band_start(band.height, band.band + 1, band.band_count) -
                     band_start(band.height, band.band, band.band_count);
    return header.width == band.width && header.height == rows &&
           header.channels == (band.slots ? 1 : 3) && header.bit_depth == 8 && !header.interlaced;
}

// The options of a band's view without its --band.
std::vector<std::pair<std::string, std::string>> view_of(const stored_view &stored) {
    std::vector<std::pair<std::string, std::string>> view;
    for (const auto &option : stored.options) {
        if (option.first != "--band") {
            view.push_back(option);
        }
    }
    return view;
}

// The band at `path`, checked up to its image data; an error message or an empty string.
std::string load_band(const std::string &path, band_image &band) {
    band.path = path;
    file_pointer in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return cannot_read(path);
    }
    struct stat status {};
    const bool file = fstat(fileno(in.get()), &status) == 0 && S_ISREG(status.st_mode);
    const png_text_outcome head = read_png_text(in.get(), path, file ? nullptr : &band.taken);
    const stored_view stored = view_in_image(head, path);
    if (!stored.error.empty()) {
        return stored.error;
    }
    if (std::string error = stored_band_options(stored, path, band.options); !error.empty()) {
        return error;
    }
    band.view = view_of(stored);
    if (!header_matches(band.options, head.header)) {
        return band_name(path) + " does not have the size of the band its text chunks describe";
    }
    if (!file) {
        band.kept = std::move(in);
    }
    return {};
}

}  // namespace

std::string band_name(const std::string &path) { return quoted(path, quoted_name_limit); }

std::string stored_band_options(const stored_view &stored, const std::string &path,
                                render_options &options) {
    std::vector<std::string> args;
    for (const auto &[name, value] : stored.options) {
        args.push_back(name);
        if (!value.empty()) {
            args.push_back(value);
        }
    }
    args.push_back("-");
    const parse_outcome parsed = parse_render_options(args, 1, [](const std::string &) {
        return stored_view{{}, "no image here"};
    });
    if (!parsed.error.empty()) {
        return band_name(path) + " holds a bad view parameter: " + parsed.error;
    }
    options = parsed.options;
    return {};
}

std::string cannot_read(const std::string &path) {
    return "cannot read " + band_name(path) + ": " + std::strerror(errno);
}

std::string view_differences(const std::vector<std::pair<std::string, std::string>> &view,
                             const std::vector<std::pair<std::string, std::string>> &other) {
    std::string said;
    for (std::size_t i = 0; i < std::min(view.size(), other.size()); ++i) {
        const auto &[name, value] = view[i];
        const auto &[other_name, other_value] = other[i];
        if (name == other_name && value == other_value) {
            continue;
        }
        said += said.empty() ? "" : ", and ";
        said += name == other_name
                    ? "its " + name + " is " + quoted(value) + ", not " + quoted(other_value)
                    : "it has " + name + ", not " + other_name;
    }
    return said;
}

namespace {

// Chunks larger than this are not segments of an image kestrova-render writes, whose segments
// hold at most a few hundred KiB.
constexpr std::uint32_t max_segment_chunk = 4u << 20;

std::uint32_t get_u32(const unsigned char *from) {
    return static_cast<std::uint32_t>(from[0]) << 24 | static_cast<std::uint32_t>(from[1]) << 16 |
           static_cast<std::uint32_t>(from[2]) << 8 | from[3];
}

struct inflater {
    inflater() {
        if (inflateInit2(&z, -15) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~inflater() { inflateEnd(&z); }
    inflater(const inflater &) = delete;
    inflater &operator=(const inflater &) = delete;
    z_stream z{};
};

// Copies the rows of the band on `in`, a file at its start whose text has been checked, to
// `writer`, whose rows so far are those of the bands before it, as the comment at the top says.
// True if the band was sound to its end; otherwise `rows` says how many of its rows `writer`
// has been given.
bool copy_segments(std::FILE *in, const band_image &band, int first_row, int colour_type,
                   image_row_writer &writer, int &rows) {
    const int width = band.options.width;
    const int height =
        band_start(band.options.height, band.options.band + 1, band.options.band_count) - first_row;
    const rgb_palette *palette = writer.palette();
    const int bytes_per_pixel = colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
    const int segment_rows = png_segment_rows(width);
    const bool aligned = first_row % segment_rows == 0;

    unsigned char signature[8];
    if (std::fread(signature, 1, sizeof(signature), in) != sizeof(signature)) {
        return false;
    }
    inflater inflate_segment;
    std::vector<unsigned char> data;
    std::vector<unsigned char> filtered;
    std::vector<unsigned char> above(row_bytes, 0);
    std::vector<unsigned char> rows_given;
    std::vector<unsigned char> colours;
    unsigned long adler = 1;
    rows = 0;
    int segment = 0;
    bool ended = false;
    for (;;) {
        unsigned char head[8];
        if (std::fread(head, 1, sizeof(head), in) != sizeof(head)) {
            return false;
        }
        const std::uint32_t length = get_u32(head);
        if (length > max_segment_chunk) {
            return false;
        }
        data.resize(length + 4);
        if (std::fread(data.data(), 1, data.size(), in) != data.size()) {
            return false;
        }
        uLong crc = crc32(0, head + 4, 4);
        crc = crc32(crc, data.data(), length);
        if (crc != get_u32(data.data() + length)) {
            return false;
        }
        const std::string type(reinterpret_cast<const char *>(head + 4), 4);
        if (type == "IEND") {
            return ended;
        }
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != colour_type || data[12] != 0) {
                return false;
            }
            continue;
        }
        if (type == "PLTE") {
            if (palette == nullptr || length != 3 * palette->size() ||
                std::memcmp(data.data(), palette->data(), length) != 0) {
                return false;
            }
            continue;
        }
        if (type != "IDAT") {
            // Bit 5 of the first letter, lower case, marks an ancillary chunk; none may come
            // among the segments.
            if (segment > 0 || (head[4] & 0x20) == 0) {
                return false;
            }
            continue;
        }
        if (ended) {
            return false;
        }
        const unsigned char *next = data.data();
        std::size_t left = length;
        if (segment == 0) {
            // A zlib header of a deflate stream without a preset dictionary.
            if (left < 2 || (next[0] & 0x0f) != Z_DEFLATED || (next[0] << 8 | next[1]) % 31 != 0 ||
                (next[1] & 0x20) != 0) {
                return false;
            }
            next += 2;
            left -= 2;
        }
        const int segment_height = std::min(segment_rows, height - rows);
        if (segment_height <= 0) {
            return false;
        }
        const std::size_t expected = static_cast<std::size_t>(segment_height) * (row_bytes + 1);
        filtered.resize(expected + 1);
        z_stream &z = inflate_segment.z;
        if (inflateReset(&z) != Z_OK) {
            return false;
        }
        z.next_in = const_cast<unsigned char *>(next);
        z.avail_in = static_cast<uInt>(left);
        z.next_out = filtered.data();
        z.avail_out = static_cast<uInt>(filtered.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t made = filtered.size() - z.avail_out;
        ended = status == Z_STREAM_END;
        // Not the last: all the chunk taken, ending a block on a byte boundary. The last: the
        // stream ended with its rows, then the Adler-32 alone.
        const bool whole = ended ? rows + segment_height == height && z.avail_in == 4
                                 : status == Z_OK && z.avail_in == 0 && (z.data_type & 0xc7) == 128;
        if (!whole || made != expected) {
            return false;
        }
        for (int y = 0; y < segment_height; ++y) {
            if (filtered[y * (row_bytes + 1)] != 2) {
                return false;
            }
        }
        const unsigned long here = adler32(1, filtered.data(), static_cast<uInt>(expected));
        adler = adler32_combine(adler, here, static_cast<z_off_t>(expected));
        if (ended && get_u32(next + left - 4) != adler) {
            return false;
        }
        // The rows, the UP filter undone: only the last of a segment that is copied, for the
        // next segment's filter.
        const bool copy = aligned && segment > 0 && !ended && segment_height == segment_rows;
        rows_given.clear();
        for (int y = 0; y < segment_height; ++y) {
            const unsigned char *row = filtered.data() + y * (row_bytes + 1) + 1;
            unsigned char largest = 0;
            for (std::size_t i = 0; i < row_bytes; ++i) {
                above[i] = static_cast<unsigned char>(above[i] + row[i]);
                largest = std::max(largest, above[i]);
            }
            if (palette != nullptr && largest >= palette->size()) {
                return false;
            }
            if (!copy || y == segment_height - 1) {
                rows_given.insert(rows_given.end(), above.begin(), above.end());
            }
        }
        // The rows as the writer takes them: a palette image's in their colours.
        if (palette != nullptr) {
            colours.resize(3 * rows_given.size());
            for (std::size_t i = 0; i < rows_given.size(); ++i) {
                std::memcpy(colours.data() + 3 * i, (*palette)[rows_given[i]].data(), 3);
            }
        }
        const unsigned char *given = palette != nullptr ? colours.data() : rows_given.data();
        const std::size_t given_bytes = (palette != nullptr ? 3 : 1) * row_bytes;
        if (copy) {
            if (!writer.write_segment(next, left, here, expected, given)) {
                return false;
            }
        } else {
            for (int y = 0; y < segment_height; ++y) {
                if (!writer.write_row(given + y * given_bytes)) {
                    return false;
                }
            }
        }
        rows += segment_height;
        ++segment;
    }
}

}  // namespace

stitch_outcome stitch_bands(const render_options &o) {
    std::vector<band_image> bands(o.bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const std::string error = load_band(o.bands[i], bands[i]);
        if (!error.empty()) {
            return {bad_input, "--stitch: " + error};
        }
    }
    const std::string error = order_bands(bands, "view");
    if (!error.empty()) {
        return {bad_input, "--stitch: " + error};
    }
    render_options whole = bands.front().options;
    whole.band = 0;
    whole.band_count = 1;
    whole.format = o.format;
    const bool png = o.format == image_format::png;
    if (!png && !whole.view.colours.is_default()) {
        return {bad_input,
                "--stitch: --format pgm writes grey images, and the bands hold a colouring"};
    }
    if (!png && !whole.slots && whole.view.palette > 1) {
        return {bad_input,
                "--stitch: --format pgm writes grey images, and the bands hold palette " +
                    std::to_string(whole.view.palette) + "'s colours"};
    }

    output_file out(o.output);
    if (!out.is_open()) {
        return {write_failed, "OUTPUT: " + out.error()};
    }
    const std::unique_ptr<rgb_palette> palette = image_palette(whole);
    image_row_writer writer(
        out.stream(), png, whole.slots || !png ? pixel_layout::grey : pixel_layout::rgb,
        whole.width, whole.height,
        png ? view_text(whole, KESTROVA_VERSION) : std::vector<png_text_entry>{}, palette.get());
    const bool to_grey = !png && !whole.slots;
    std::vector<unsigned char> grey(to_grey ? whole.width : 0);
    // The kind of PNG the whole image's rows are written as, which a band's must be to give
    // its segments.
    const int colour_type = writer.palette() != nullptr ? PNG_COLOR_TYPE_PALETTE
                            : whole.slots               ? PNG_COLOR_TYPE_GRAY
                                                        : PNG_COLOR_TYPE_RGB;
    for (band_image &band : bands) {
        file_pointer reopened;
        if (!band.kept) {
            reopened.reset(std::fopen(band.path.c_str(), "rb"));
            if (!reopened) {
                return {bad_input, "--stitch: " + cannot_read(band.path)};
            }
        }
        const stitch_outcome changed = {
            bad_input, "--stitch: " + band_name(band.path) + " changed while it was read"};
        int rows_given = 0;
        if (png && reopened) {
            const png_text_outcome head = read_png_text(reopened.get(), band.path);
            const stored_view again = view_in_image(head, band.path);
            if (!again.error.empty()) {
                return {bad_input, "--stitch: " + again.error};
            }
            if (!header_matches(band.options, head.header) || view_of(again) != band.view) {
                return changed;
            }
            const int first_row =
                band_start(whole.height, band.options.band, band.options.band_count);
            if (std::fseek(reopened.get(), 0, SEEK_SET) != 0) {
                return {bad_input, "--stitch: " + cannot_read(band.path)};
            }
            const bool copied =
                copy_segments(reopened.get(), band, first_row, colour_type, writer, rows_given);
            if (!writer.error().empty()) {
                return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
            }
            if (copied) {
                continue;
            }
            if (std::fseek(reopened.get(), 0, SEEK_SET) != 0) {
                return {bad_input, "--stitch: " + cannot_read(band.path)};
            }
        }
        bool matches = true;
        int rows_read = 0;
        png_row_reader copy;
        copy.header = [&](const png_header &header) {
            matches = header_matches(band.options, header);
            return matches;
        };
        copy.row = [&](const unsigned char *row) {
            if (rows_read++ < rows_given) {
                return true;
            }
            if (to_grey) {
                for (int c = 0; c < whole.width; ++c) {
                    grey[c] = row[3 * c];
                }
                row = grey.data();
            }
            return writer.write_row(row);
        };
        const png_text_outcome image = read_png_image(band.kept ? band.kept.get() : reopened.get(),
                                                      band.path, copy, band.taken);
        band.kept.reset();
        band.taken = std::string();
        if (!writer.error().empty()) {
            return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
        }
        const stored_view again = view_in_image(image, band.path);
        if (!again.error.empty()) {
            return {bad_input, "--stitch: " + again.error};
        }
        if (!matches || view_of(again) != band.view) {
            return changed;
        }
    }
    if (!writer.finish()) {
        return {write_failed, "cannot write '" + o.output + "': " + writer.error()};
    }
    if (!out.commit()) {
        return {write_failed, out.error()};
    }
    return {};
}
