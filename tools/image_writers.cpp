// PNG: the header, the palette and the text chunks through libpng's full interface, the image
// data compressed on several threads by png_image_data. PGM: a P5 header followed by the bytes.
#include "tools/image_writers.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace {

// libpng's own output calls say only "Write Error"; these keep the system's reason for the
// message.
void write_to_stream(png_structp png, png_bytep data, std::size_t length) {
    auto *out = static_cast<std::FILE *>(png_get_io_ptr(png));
    // With an item size of 1, fwrite returns the bytes written, so a partial write counts as a
    // failure. errno is saved before png_error, which does not return.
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

// Writes the header and text chunks, or returns false with `failure` set. `failure` and
// `chunks` live in the caller, and no local here changes after setjmp, so the jump back finds
// every value as it was and skips no destructor.
bool begin_png(png_structp png, png_infop info, std::FILE *out, int width, int height,
               int colour_type, png_colorp palette, int palette_size, png_text *chunks,
               int chunk_count) {
    // png_error jumps back to here with a nonzero value. The jump target holds only while this
    // function is running, so png_end has to set its own.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, out, write_to_stream, flush_stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette_size > 0) {
        png_set_PLTE(png, info, palette, palette_size);
    }
    if (chunk_count > 0) {
        png_set_text(png, info, chunks, chunk_count);
    }
    // Writes the signature and the chunks set above, which is why the palette and text must be set
    // before it and land ahead of the image data.
    png_write_info(png, info);
    return true;
}

// Writes the closing chunk by hand: png_write_end would refuse, because the image data goes to the
// stream through png_image_data and libpng has seen none of it.
bool png_end(png_structp png) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

}  // namespace

// Failures are kept in error_ rather than thrown, and each later call tests it first. For a PGM
// png_ stays null, and the other methods tell the formats apart by that.
image_row_writer::image_row_writer(std::FILE *out, bool png, pixel_layout layout, int width,
                                   int height, const std::vector<png_text_entry> &text,
                                   const rgb_palette *palette, int threads)
    : out_(out), width_(width), bytes_per_pixel_(layout == pixel_layout::rgb ? 3 : 1) {
    if (!png) {
        if (std::fprintf(out, "P5\n%d %d\n255\n", width, height) < 0) {
            fail_pgm();
        }
        return;
    }
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure_, on_png_error, on_png_warning);
    info_ = png_ == nullptr ? nullptr : png_create_info_struct(png_);
    // Covers a failure of either creation. error_ has to be set here, since a null png_ without an
    // error would pass for a PGM.
    if (info_ == nullptr) {
        png_destroy_write_struct(&png_, nullptr);
        png_ = nullptr;
        error_ = "PNG: out of memory";
        return;
    }
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The chunks borrow the strings of `text`, which last through begin_png; the casts are
        // there because png_text has no const pointers.
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char *>(text[i].first.c_str());
        chunks[i].text = const_cast<char *>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    // An 8-bit index reaches 256 colours, so a palette of 257 is dropped and the image is written
    // as plain RGB. Grey images take no palette.
    if (layout != pixel_layout::rgb || (palette != nullptr && palette->size() > 256)) {
        palette = nullptr;
    }
    std::vector<png_color> colours;
    if (palette != nullptr) {
        for (const auto &[red, green, blue] : *palette) {
            colours.push_back({red, green, blue});
        }
    }
    const int colour_type = palette != nullptr            ? PNG_COLOR_TYPE_PALETTE
                            : layout == pixel_layout::rgb ? PNG_COLOR_TYPE_RGB
                                                          : PNG_COLOR_TYPE_GRAY;
    // With no palette `colours` is empty, and its size of 0 makes begin_png leave the palette
    // chunk out.
    if (!begin_png(png_, info_, out, width, height, colour_type, colours.data(),
                   static_cast<int>(colours.size()), chunks.data(),
                   static_cast<int>(chunks.size()))) {
        fail_png();
        return;
    }
    // Made only once the header is out, as it writes to the same stream. Rows still come in as 3
    // bytes per RGB pixel when there is a palette.
    data_ = std::make_unique<png_image_data>(out, width, bytes_per_pixel_, palette, threads);
    // Only the pointer is kept, so the caller's palette must last as long as palette() is used.
    palette_ = palette;
}

image_row_writer::~image_row_writer() {
    if (png_ != nullptr) {
        png_destroy_write_struct(&png_, &info_);
    }
}

void image_row_writer::fail_png() {
    // The system's reason, saved by the stream callbacks, is preferred; libpng's own message
    // serves when there was none.
    error_ = std::string("PNG: ") +
             (failure_.system_error != 0 ? std::strerror(failure_.system_error) : failure_.message);
}

// Reads errno, so it must be called straight after the output call that failed.
void image_row_writer::fail_pgm() { error_ = std::string("PGM: ") + std::strerror(errno); }

bool image_row_writer::write_row(const unsigned char *row) {
    // The first error stays: later rows are refused without touching the stream, and data_, which
    // is null after a failed header, is never reached.
    if (!error_.empty()) {
        return false;
    }
    if (png_ == nullptr) {
        const std::size_t size = static_cast<std::size_t>(width_) * bytes_per_pixel_;
        if (std::fwrite(row, 1, size, out_) != size) {
            fail_pgm();
        }
    } else if (!data_->add_row(row)) {
        error_ = data_->error();
    }
    return error_.empty();
}

bool image_row_writer::write_segment(const unsigned char *deflated, std::size_t size,
                                     unsigned long adler, std::size_t filtered_bytes,
                                     const unsigned char *last_row) {
    if (!error_.empty()) {
        return false;
    }
    if (png_ == nullptr) {
        error_ = "PGM: a PNG segment given";
    } else if (!data_->add_segment(deflated, size, adler, filtered_bytes, last_row)) {
        error_ = data_->error();
    }
    return error_.empty();
}

bool image_row_writer::finish() {
    // A PGM has no trailer, so nothing is written for it here and the stream is not flushed.
    if (!error_.empty() || png_ == nullptr) {
        return error_.empty();
    }
    // The image data must be complete before the closing chunk, which is skipped if finishing the
    // data fails.
    if (!data_->finish()) {
        error_ = data_->error();
    } else if (!png_end(png_)) {
        fail_png();
    }
    return error_.empty();
}

std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height,
                           const std::vector<png_text_entry> &text) {
    image_row_writer writer(out, true, pixel_layout::grey, width, height, text);
    for (int y = 0; y < height; ++y) {
        // A failed header shows up here too, at the first row. The cast keeps the offset from
        // overflowing an int: row 49999 of a 50000-wide image starts at 2499950000.
        if (!writer.write_row(grey + static_cast<std::size_t>(y) * width)) {
            return writer.error();
        }
    }
    // The result can be ignored, because error() is empty exactly when finish succeeded.
    writer.finish();
    return writer.error();
}
