// Reading a PNG's text chunks through libpng, checking the whole file on the way.
#include "tools/png_text.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/png_failure.h"

namespace {

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// libpng's own reader says only "Read Error"; a short file is the common case and is named.
void read_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto *in = static_cast<std::FILE *>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, in) != length) {
        png_error(png, std::ferror(in) ? std::strerror(errno) : "the file ends too soon");
    }
}

void collect_text(png_structp png, png_infop info, std::vector<png_text_entry> &text) {
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int i = 0; i < count; ++i) {
        text.emplace_back(chunks[i].key, chunks[i].text);
    }
}

// Decodes every row into `row` and gathers the text chunks from before and after the image data,
// or returns false with `failure` set. `failure`, `row` and `text` live in the caller, and no
// local here changes after setjmp, so the jump back finds every value as it was and skips no
// destructor.
bool decode_png(std::FILE *in, std::vector<unsigned char> &row, std::vector<png_text_entry> &text,
                png_failure &failure) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    png_infop end_info = info == nullptr ? nullptr : png_create_info_struct(png);
    if (end_info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(failure.message, sizeof(failure.message), "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, &end_info);
        return false;
    }
    png_set_read_fn(png, in, read_bytes);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
        }
    }
    png_read_end(png, end_info);
    collect_text(png, info, text);
    collect_text(png, end_info, text);
    png_destroy_read_struct(&png, &info, &end_info);
    return true;
}

}  // namespace

png_text_outcome read_png_text(const std::string &path) {
    png_text_outcome outcome;
    const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        outcome.error = "cannot read '" + path + "': " + std::strerror(errno);
        return outcome;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof(signature), in.get()) != sizeof(signature) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        outcome.error = std::ferror(in.get())
                            ? "cannot read '" + path + "': " + std::strerror(errno)
                            : "'" + path + "' is not a PNG image";
        return outcome;
    }
    std::rewind(in.get());
    std::vector<unsigned char> row;
    png_failure failure;
    if (!decode_png(in.get(), row, outcome.text, failure)) {
        outcome.text.clear();
        outcome.error = "'" + path + "' is a damaged PNG image (" + failure.message + ")";
    }
    return outcome;
}
