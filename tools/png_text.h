// The text chunks of a PNG: the keyword and text pairs kestrova-render writes and reads back.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A PNG tEXt chunk: a keyword and its Latin-1 text.
using png_text_entry = std::pair<std::string, std::string>;

struct png_text_outcome {
    // The image's text chunks (tEXt, zTXt and iTXt alike), in file order.
    std::vector<png_text_entry> text;
    // Empty when the file is a whole, sound PNG; otherwise one line saying what is wrong.
    std::string error;
};

// Reads the PNG file at `path` through to its end, so that a truncated or damaged image is
// refused, and returns its text chunks.
png_text_outcome read_png_text(const std::string &path);
