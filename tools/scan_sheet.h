// The scan's contact sheet: the best candidates side by side, each labelled with its rank,
// sequence and region.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/render_options.h"

// One picture of the sheet: the options that render it (their view, their palette) and its label.
struct sheet_picture {
    render_options options;
    int rank = 0;
    double score = 0.0;
};

// The sheet's size for `count` pictures of width x height: as many columns as the square root of
// the count rounded up, each picture with two lines of label below it.
struct sheet_size {
    int width = 0;
    int height = 0;
};
sheet_size contact_sheet_size(int count, int width, int height);

// Renders each picture at width x height in its palette's colours, one picture to each of
// `threads` threads as it comes free, and writes the sheet to `out` as an RGB PNG, with a text
// chunk "Kestrova scan" listing each picture's rank, score, sequence and region a line. Returns
// an empty string or what went wrong with the writing. Throws std::system_error if the system
// refuses a thread.
std::string write_contact_sheet(std::FILE *out, const std::vector<sheet_picture> &pictures,
                                int width, int height, int threads);
