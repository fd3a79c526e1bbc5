// The options of kestrova-render and their parsing from the command line.
#pragma once

#include <string>
#include <vector>

enum class image_format { png, pgm };

// One view to render and where to put it. The defaults are the program's start-up view.
struct render_options {
    int width = 384;
    int height = 384;
    double a_min = 2.0;
    double a_max = 4.0;
    double b_min = 2.0;
    double b_max = 4.0;
    int iterations = 16;
    double morph = 1.0;
    double first_x = 0.5;
    double contrast = 128.0;
    int palette = 0;
    int threads = 1;
    bool slots = false;
    image_format format = image_format::png;
    std::string output;
    bool help = false;
    bool version = false;
};

struct parse_outcome {
    render_options options;
    // Empty when the arguments were good; otherwise one line naming the bad option.
    std::string error;
};

// Parses the arguments after the program name. `default_threads` is used when --threads is absent.
parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads);

// The text of --help.
std::string render_usage();
