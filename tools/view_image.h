// A view's image as kestrova-render writes it: the pixels in the chosen form, with the view's
// parameters in the PNG's text chunks.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/render_options.h"

// Writes the exponent slots of the options' view, width x height bytes row by row, to out: grey
// slots with --slots, else the palette's colours, as PNG (text chunks included) or PGM. Returns
// an empty string or what went wrong. The same options and slots give the same bytes, in
// kestrova-render and in the program alike.
std::string write_view_image(const render_options &options, const std::vector<unsigned char> &slots,
                             std::FILE *out);
