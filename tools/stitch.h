// --stitch: the whole image made of the band images of one view.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/render_options.h"

struct stitch_outcome {
    // 0, 1 if OUTPUT could not be written, or 2 if the bands are bad or do not make one image.
    int status = 0;
    // One line saying what went wrong, or empty.
    std::string message;
};

// Reads the band images of options.bands, in any order, checks that they are every band of one
// view, each once, and writes the whole image to options.output in options.format, row by row:
// the same bytes as the view rendered in one run.
stitch_outcome stitch_bands(const render_options &options);

// What sets one stored view apart from another, such as "its --threads is '3', not '2'": both
// list the same options in the same order, the option table's.
std::string view_differences(const std::vector<std::pair<std::string, std::string>> &view,
                             const std::vector<std::pair<std::string, std::string>> &other);
