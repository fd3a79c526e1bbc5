// PNG through libpng's simplified interface, and PGM as a P5 header followed by the bytes.
#include "tools/image_writers.h"

#include <png.h>

#include <cerrno>
#include <cstring>

namespace {

std::string write_png(std::FILE *out, const unsigned char *pixels, int width, int height,
                      png_uint_32 format, int bytes_per_pixel) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    if (!png_image_write_to_stdio(&image, out, 0, pixels, width * bytes_per_pixel, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return "PNG: " + message;
    }
    return {};
}

}  // namespace

std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height) {
    return write_png(out, grey, width, height, PNG_FORMAT_GRAY, 1);
}

std::string write_png_rgb(std::FILE *out, const unsigned char *rgb, int width, int height) {
    return write_png(out, rgb, width, height, PNG_FORMAT_RGB, 3);
}

std::string write_pgm(std::FILE *out, const unsigned char *grey, int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * height;
    if (std::fprintf(out, "P5\n%d %d\n255\n", width, height) < 0 ||
        std::fwrite(grey, 1, size, out) != size) {
        return std::string("PGM: ") + std::strerror(errno);
    }
    return {};
}
