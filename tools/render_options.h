// The options of kestrova-render and their parsing from the command line.
#pragma once

#include <functional>
#include <string>
#include <utility>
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

// The view an image holds, as the options that render it again in the order they apply:
// ("--size", "384x384"), ..., and a flag, ("--slots", "") or ("--colours", ""), last.
struct stored_view {
    std::vector<std::pair<std::string, std::string>> options;
    // Empty when the image holds a whole view; otherwise one line saying what is wrong with it.
    std::string error;
};

// Reads the view stored in the image at a path, for --from.
using view_loader = std::function<stored_view(const std::string &path)>;

// Parses the arguments after the program name, in order: `--from IMAGE` applies every option
// stored in IMAGE where it stands, so options before it are replaced and options after it
// change what it stored. `default_threads` is used when no --threads is given or stored. The
// two-argument form reads IMAGE as a PNG written by kestrova-render.
parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads);
parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads,
                                   const view_loader &load);

// The text of --help.
std::string render_usage();
