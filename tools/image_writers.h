// Writers of 8-bit images to an open stream: PNG (grey, RGB or palette, with text chunks) and
// binary PGM, whole or a row at a time.
#pragma once

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/png_failure.h"
#include "tools/png_image_data.h"
#include "tools/png_text.h"

enum class pixel_layout { grey, rgb };

// Writes an image row by row, so that no more than a row of it is held: the header at
// construction, then each of `height` rows of `width` pixels, tightly packed, then finish().
// The PNG puts `text` before the image data, in the order given, and holds nothing that depends
// on the time, the machine or the number of threads that compress it: the same pixels and text
// give the same bytes. The PGM is grey only and holds no text.
class image_row_writer {
  public:
    // `png` false writes PGM. An RGB PNG given a `palette` that holds every colour of its rows is
    // written as a palette image, which decodes to the same pixels. `threads` compress the PNG's
    // image data, 0 as many as the machine has processors.
    image_row_writer(std::FILE *out, bool png, pixel_layout layout, int width, int height,
                     const std::vector<png_text_entry> &text = {},
                     const rgb_palette *palette = nullptr, int threads = 0);
    ~image_row_writer();
    image_row_writer(const image_row_writer &) = delete;
    image_row_writer &operator=(const image_row_writer &) = delete;

    // Each returns false once writing has failed; error() then says what went wrong.
    bool write_row(const unsigned char *row);
    // A PNG's whole segment compressed elsewhere, as png_image_data::add_segment takes it.
    bool write_segment(const unsigned char *deflated, std::size_t size, unsigned long adler,
                       std::size_t filtered_bytes, const unsigned char *last_row);
    bool finish();
    // The palette a PNG is written with, or null if its pixels are written as they are given.
    const rgb_palette *palette() const { return palette_; }
    const std::string &error() const { return error_; }

  private:
    void fail_png();
    void fail_pgm();

    std::FILE *out_;
    int width_;
    int bytes_per_pixel_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_failure failure_;
    std::unique_ptr<png_image_data> data_;
    const rgb_palette *palette_ = nullptr;
    std::string error_;
};

// A whole grey image at once, through image_row_writer; an empty string or what went wrong.
std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height,
                           const std::vector<png_text_entry> &text = {});
