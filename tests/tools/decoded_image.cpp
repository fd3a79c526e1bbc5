/*
 * Decodes PNG bytes held in memory in the two steps of libpng's simplified reader, the header for
 * the sizes and then the pixels, and turns a failure at either step into a failed test and an
 * empty image.
 */
#include "tests/tools/decoded_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

decoded_image decode_png(const std::string &bytes, int channels) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "not a PNG: " << png.message;
        return {};
    }
    // The reader has checked the signature and the header chunk, which holds byte 25.
    decoded_image image{static_cast<int>(png.width),
                        static_cast<int>(png.height),
                        channels,
                        static_cast<unsigned char>(bytes.at(25)),
                        {}};
    png.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE counts the format's channels, so the format is set first.
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "a PNG that cannot be read to its end: " << png.message;
        return {};
    }
    return image;
}
