// PNG through libpng's full interface, for its text chunks, and PGM as a P5 header followed by
// the bytes.
#include "tools/image_writers.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "tools/png_failure.h"

namespace {

// libpng's own output calls say only "Write Error"; these keep the system's reason for the
// message.
void write_to_stream(png_structp png, png_bytep data, std::size_t length) {
    auto *out = static_cast<std::FILE *>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, out) != length) {
        static_cast<png_failure *>(png_get_error_ptr(png))->system_error = errno;
        png_error(png, "Write Error");
    }
}

void flush_stream(png_structp png) {
    if (std::fflush(static_cast<std::FILE *>(png_get_io_ptr(png))) != 0) {
        static_cast<png_failure *>(png_get_error_ptr(png))->system_error = errno;
        png_error(png, "Write Error");
    }
}

// Encodes the image after its text chunks, or returns false with `failure` set. `failure` and
// `chunks` live in the caller, and no local here changes after setjmp, so the jump back finds
// every value as it was and skips no destructor.
bool encode_png(std::FILE *out, const unsigned char *pixels, int width, int height, int colour_type,
                int bytes_per_pixel, png_text *chunks, int chunk_count, png_failure &failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof(failure.message), "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, write_to_stream, flush_stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (chunk_count > 0) {
        png_set_text(png, info, chunks, chunk_count);
    }
    png_write_info(png, info);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(y) * row_bytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string write_png(std::FILE *out, const unsigned char *pixels, int width, int height,
                      int colour_type, int bytes_per_pixel,
                      const std::vector<png_text_entry> &text) {
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char *>(text[i].first.c_str());
        chunks[i].text = const_cast<char *>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    png_failure failure;
    if (!encode_png(out, pixels, width, height, colour_type, bytes_per_pixel, chunks.data(),
                    static_cast<int>(chunks.size()), failure)) {
        return std::string("PNG: ") +
               (failure.system_error != 0 ? std::strerror(failure.system_error) : failure.message);
    }
    return {};
}

}  // namespace

std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height,
                           const std::vector<png_text_entry> &text) {
    return write_png(out, grey, width, height, PNG_COLOR_TYPE_GRAY, 1, text);
}

std::string write_png_rgb(std::FILE *out, const unsigned char *rgb, int width, int height,
                          const std::vector<png_text_entry> &text) {
    return write_png(out, rgb, width, height, PNG_COLOR_TYPE_RGB, 3, text);
}

std::string write_pgm(std::FILE *out, const unsigned char *grey, int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * height;
    if (std::fprintf(out, "P5\n%d %d\n255\n", width, height) < 0 ||
        std::fwrite(grey, 1, size, out) != size) {
        return std::string("PGM: ") + std::strerror(errno);
    }
    return {};
}
