// Writers of 8-bit images to an open stream: PNG (grey or RGB, with text chunks) through libpng
// and binary PGM.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/png_text.h"

// Each writes `height` rows of `width` pixels, tightly packed, and returns an empty string or
// what went wrong. The PNG writers put `text` before the image data, in the order given, and
// write nothing that depends on the time or the machine: the same pixels and text give the same
// bytes.
std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height,
                           const std::vector<png_text_entry> &text = {});
std::string write_png_rgb(std::FILE *out, const unsigned char *rgb, int width, int height,
                          const std::vector<png_text_entry> &text = {});
std::string write_pgm(std::FILE *out, const unsigned char *grey, int width, int height);
