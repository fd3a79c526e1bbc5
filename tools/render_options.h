// The options of kestrova-render and their parsing from the command line.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/lyap_view.h"

enum class image_format { png, pgm };

// One view to render and where to put it. The view's defaults are the program's start-up view.
struct render_options {
    lyap_view view;
    int width = 384;
    int height = 384;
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

// What the command line has set so far, for the options' rules.
struct option_target {
    render_options &options;
    bool format_given = false;
};

// How an option's value is read and written. Each kind of value states its limits once: the
// check, the error message and the help text are made from them.
struct value_rule {
    // What a good value is, after "expected": "an even number from 0 to 65536".
    std::string expected;
    // The limits as the help text says them: "even, 0 to 65536".
    std::string limits;
    // Sets the option from its value (empty for an option that takes none); false if the value is
    // bad. Null for --from, which the parser applies itself.
    std::function<bool(option_target &target, const std::string &value)> read;
    // The value in `options`, written as the option takes it; null for options without one.
    std::function<std::string(const render_options &options)> value_of;
};

// One option of kestrova-render, as --help shows it and the parser reads it.
struct render_option {
    std::string name;    // "--size"
    std::string syntax;  // "WxH"; empty for an option that takes no value
    // The help text, lines after the first continuing it: "{limits}" stands for the rule's
    // limits, "{default}" for the value of the default options.
    std::string help;
    // The PNG text chunk that keeps the value, or null.
    const char *keyword;
    value_rule rule;
    // Whether an image leaves the chunk out while the value is the default, and so an image
    // without it means the default: images of views that do not use a parameter newer than the
    // others keep the bytes they had before it came, and images from before it render as they did.
    bool kept_unless_default = false;
};

// Every option, in the order --help lists them and an image's text chunks are written.
const std::vector<render_option> &render_option_table();

// The text of --help.
std::string render_usage();
