// The command line of kestrova: the image's size, Fit to Window, an image to open, help and
// version.
#pragma once

#include <string>
#include <vector>

struct program_options {
    int width = 384;
    int height = 384;
    bool fit = false;   // Fit to Window from the start
    std::string image;  // a PNG whose view to show at the start, or empty
    bool help = false;
    bool version = false;
    // Empty when the arguments were good; otherwise one line naming what is wrong.
    std::string error;
};

// The smallest and largest side of the image --size takes.
inline constexpr int min_image_side = 64;
inline constexpr int max_image_side = 4096;

// Parses the arguments after the program's name.
program_options parse_program_options(const std::vector<std::string> &args);

// The text of --help.
std::string program_usage();
