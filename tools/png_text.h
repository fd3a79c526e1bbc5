// The text chunks of a PNG: the keyword and text pairs kestrova-render writes and reads back.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A PNG tEXt chunk: a keyword and its Latin-1 text.
using png_text_entry = std::pair<std::string, std::string>;

struct png_text_outcome {
    // The image's text chunks (tEXt, zTXt and iTXt alike, before and after the image data), in
    // file order, each text whole, NUL bytes included.
    std::vector<png_text_entry> text;
    // Empty when the file is a whole, sound PNG; otherwise one line saying what is wrong.
    std::string error;
};

// Reads the PNG file at `path` through to its end, so that a truncated or damaged image is
// refused, and returns its text chunks. The file is read once from start to end, so a pipe will
// do, and in a few MB of memory whatever it holds: an image wider or higher than 65536 pixels, a
// chunk or all text together over 256 KiB are refused, as no image kestrova-render writes comes
// near them.
png_text_outcome read_png_text(const std::string &path);

// The same on a stream open for reading, from where it stands; messages call it `name`.
png_text_outcome read_png_text(std::FILE *in, const std::string &name);

// What a reader of the image's pixels is given as the file is read: the header, then each row
// in order. Either returns false to stop the read, which then fails.
struct png_row_reader {
    // The width, the height, the channels per pixel, the bits per channel and whether the image
    // is interlaced.
    std::function<bool(int width, int height, int channels, int bit_depth, bool interlaced)> header;
    std::function<bool(const unsigned char *row)> row;
};

// read_png_text(in, name), handing the pixels to `rows` on the way; an interlaced image hands
// over no row.
png_text_outcome read_png_text(std::FILE *in, const std::string &name, const png_row_reader &rows);
