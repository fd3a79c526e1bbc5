// The text chunks of a PNG: the keyword and text pairs kestrova-render writes and reads back.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A PNG tEXt chunk: a keyword and its Latin-1 text.
using png_text_entry = std::pair<std::string, std::string>;

// What a PNG's header says: the width, the height, the channels per pixel, the bits per channel
// and whether the image is interlaced. A palette image counts as the colours it indexes: 8-bit
// RGB, or RGBA if it has transparency, as its rows are handed over.
struct png_header {
    int width = 0;
    int height = 0;
    int channels = 0;
    int bit_depth = 0;
    bool interlaced = false;
};

struct png_text_outcome {
    // The text chunks before the image data (tEXt, zTXt and iTXt alike), in file order, each
    // text whole, NUL bytes included. Text after the image data is not taken: kestrova-render
    // writes its view before it.
    std::vector<png_text_entry> text;
    png_header header;
    // Empty when what was read is sound; otherwise one line saying what is wrong.
    std::string error;
};

// Reads the chunks of the PNG file at `path` up to the start of its image data and returns
// their text, checking each (CRC, order, size) on the way; the image data and what follows it
// are not read. A chunk of the PNG's critical kind that this reader does not know is refused, as
// the PNG rules ask. Memory stays within a few MB whatever the file holds: an image wider or
// higher than 65536 pixels, a chunk or all text together over 256 KiB, or over 4 MiB before the
// image data are refused, as no image kestrova-render writes comes near them.
png_text_outcome read_png_text(const std::string &path);

// The same on a stream open for reading, from where it stands; messages call it `name`. If
// `taken` is not null, it receives every byte read from `in`, so that a stream that cannot be
// read again (a pipe) can be read whole by read_png_image from where this stopped.
png_text_outcome read_png_text(std::FILE *in, const std::string &name,
                               std::string *taken = nullptr);

// What a reader of the image's pixels is given as the file is read: the header, then each row
// in order. Either returns false to stop the read, which then fails.
struct png_row_reader {
    std::function<bool(const png_header &header)> header;
    std::function<bool(const unsigned char *row)> row;
};

// Reads the whole PNG on `in` through to its end, so that a truncated or damaged image is
// refused, handing its pixels to `rows` (an interlaced image hands over no row); the text and
// the limits are those of read_png_text. The bytes `taken` come first, as the stream's start:
// those a read_png_text of the same stream took from it.
png_text_outcome read_png_image(std::FILE *in, const std::string &name, const png_row_reader &rows,
                                std::string_view taken = {});
