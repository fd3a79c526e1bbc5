// Reading screenshots, comparing pictures and keeping them as PNG files.
#include "tests/e2e/kestrova/rgb_image.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace kestrova_e2e {
namespace {

// Bands may overlap and come in any order; one that contains the row is enough. An empty list
// skips nothing.
bool skipped_row(const row_bands &skipped, int y) {
    return std::any_of(skipped.begin(), skipped.end(),
                       [y](const row_band &band) { return band.contains(y); });
}

// Reads the next header number of a PPM, skipping white space and comments.
std::optional<long> header_number(const std::string &bytes, std::size_t &at) {
    // A comment is skipped up to its newline, which the next turn then takes as white space, so
    // comments and blanks may alternate freely.
    while (at < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (c == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isspace(c)) {
            ++at;
        } else {
            break;
        }
    }
    // Digits are taken while the value is below 1000000, so the largest result is 9999999 (999999
    // * 10 + 9). That fits an int, which from_ppm converts to, and a long string of digits cannot
    // overflow.
    long value = 0;
    const std::size_t start = at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) &&
           value < 1000000)
        value = value * 10 + (bytes[at++] - '0');
    // Nothing was read: the text ended or something other than a digit stands here. This differs
    // from a genuine 0, which is returned as a value.
    if (at == start) return std::nullopt;
    return value;
}

}  // namespace

std::optional<rgb_image> rgb_image::from_ppm(const std::string &bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return std::nullopt;
    std::size_t at = 2;
    // The three calls share `at`, each resuming where the last one stopped, so their order must
    // follow the header: "P6 384 384 255" gives width, height, maxval.
    const auto width = header_number(bytes, at);
    const auto height = header_number(bytes, at);
    const auto maxval = header_number(bytes, at);
    if (!width || !height || !maxval || *maxval != 255 || *width < 1 || *height < 1)
        return std::nullopt;
    // Exactly one byte is stepped over, not a run of white space, because the first sample may
    // itself have the value of a blank or newline.
    ++at;  // the single white-space byte before the samples
    rgb_image image(static_cast<int>(*width), static_cast<int>(*height));
    if (bytes.size() - at < image.pixels_.size() * 3) return std::nullopt;
    // Samples are stored row by row from the top, the same order as pixels_, so one running offset
    // serves. Bytes after the last pixel are ignored.
    for (rgb &p : image.pixels_) {
        p.red = static_cast<std::uint8_t>(bytes[at]);
        p.green = static_cast<std::uint8_t>(bytes[at + 1]);
        p.blue = static_cast<std::uint8_t>(bytes[at + 2]);
        at += 3;
    }
    return image;
}

// Coordinates are not checked. A column beyond the right edge would index into the following row,
// giving wrong pixels rather than an error.
rgb_image rgb_image::crop(int x, int y, int width, int height) const {
    rgb_image part(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            part.set(column, row, at(x + column, y + row));
    return part;
}

long rgb_image::differences(const rgb_image &other, const row_bands &skipped) const {
    long count = 0;
    for (int y = 0; y < height_; ++y) {
        if (skipped_row(skipped, y)) continue;
        // The comparison adds 0 or 1, so a pixel counts once whether one channel differs or all
        // three.
        for (int x = 0; x < width_; ++x) count += at(x, y) != other.at(x, y);
    }
    return count;
}

std::string rgb_image::describe_differences(const rgb_image &expected,
                                            const row_bands &skipped) const {
    // The total comes from a full pass of its own, since the listing below stops after eight
    // pixels.
    std::string text = std::to_string(differences(expected, skipped)) + " pixels differ";
    int shown = 0;
    for (int y = 0; y < height_ && shown < 8; ++y) {
        if (skipped_row(skipped, y)) continue;
        for (int x = 0; x < width_ && shown < 8; ++x) {
            const rgb seen = at(x, y);
            const rgb want = expected.at(x, y);
            if (seen == want) continue;
            // The longest item, with two eleven-character coordinates and six three-digit samples,
            // takes 55 characters and the terminator.
            char item[96];
            // The first item follows a colon and later ones a semicolon: "2 pixels differ: (3,0)
            // 0,0,0 not 255,0,0; (4,0) ...".
            std::snprintf(item, sizeof item, "%s (%d,%d) %d,%d,%d not %d,%d,%d", shown ? ";" : ":",
                          x, y, seen.red, seen.green, seen.blue, want.red, want.green, want.blue);
            text += item;
            ++shown;
        }
    }
    return text;
}

std::optional<rgb_image> rgb_image::from_png(const std::string &bytes) {
    png_image png{};
    // libpng's simplified API needs the version set before reading begins.
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
        return std::nullopt;
    // Beginning the read fills in the file's own format; replacing it afterwards asks libpng to
    // convert to three bytes per pixel.
    png.format = PNG_FORMAT_RGB;
    rgb_image image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means rows without padding, which is how pixels_ is laid out. With no
    // background given, transparent parts are blended onto the buffer, which the constructor left
    // black.
    if (png_image_finish_read(&png, nullptr, image.pixels_.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

bool rgb_image::write_png(const std::string &path) const {
    // The owner closes the file on each return path, including those taken after a libpng error.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"),
                                                          &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // An error in any libpng call below jumps back here, where the structures are freed and false
    // is returned. The null test comes first because png_jmpbuf must not be given a null pointer.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The header has to be set before this call and written before the rows; exactly height_ rows
    // must follow before png_write_end.
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
        // The cast drops const just to fit the pointer type; libpng reads the row without changing
        // it.
        auto *row = reinterpret_cast<png_bytep>(const_cast<rgb *>(&pixels_[index(0, y)]));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace kestrova_e2e
