// Writers of 8-bit images to an open stream: PNG (grey or RGB) through libpng and binary PGM.
#pragma once

#include <cstdio>
#include <string>

// Each writes `height` rows of `width` pixels, tightly packed, and returns an empty string or
// what went wrong.
std::string write_png_grey(std::FILE *out, const unsigned char *grey, int width, int height);
std::string write_png_rgb(std::FILE *out, const unsigned char *rgb, int width, int height);
std::string write_pgm(std::FILE *out, const unsigned char *grey, int width, int height);
