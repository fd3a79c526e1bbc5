// The command line of kestrova.
#include "app/program_options.h"

#include <charconv>
#include <optional>

#include "tools/quoting.h"

namespace {

// Turns the arguments into a program_options and supplies the text of --help. One pass runs from
// left to right, and the first bad argument puts a line in error and returns at once, so fields
// set before it keep their values and later arguments go unread. A size goes through read_size,
// which has parse_side check both sides before it stores either. Neither help nor version ends the
// pass, so a caller has to look at error as well as at those flags.
std::optional<int> parse_side(const std::string &text) {
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number has to fill the whole text: 384px stops at the p, short of end, and is refused.
    // One too large for an int comes back as an error, not as a wrapped value.
    if (error != std::errc() || stop != end || text.empty() || text[0] == '+' ||
        value < min_image_side || value > max_image_side) {
        return std::nullopt;
    }
    return value;
}

// WxH, each side from min_image_side to max_image_side.
bool read_size(const std::string &text, program_options &options) {
    // The first x splits the text, so 64x64x64 leaves 64x64 as the height, which parse_side
    // refuses.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::optional<int> width = parse_side(text.substr(0, x));
    const std::optional<int> height = parse_side(text.substr(x + 1));
    if (!width || !height) return false;
    options.width = *width;
    options.height = *height;
    return true;
}

}  // namespace

program_options parse_program_options(const std::vector<std::string> &args) {
    program_options options;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // After the first -- every argument counts as an image name, so "-- --fit" opens a file
        // called --fit.
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--help") {
            options.help = true;
        } else if (!options_end && arg == "--fit") {
            options.fit = true;
        } else if (!options_end && arg == "--version") {
            options.version = true;
        } else if (!options_end && (arg == "--size" || arg.starts_with("--size="))) {
            // Both "--size WxH" and "--size=WxH", as kestrova-render takes them.
            const bool joined = arg != "--size";
            // Without this check a --size that comes last would read past the end of args below.
            if (!joined && i + 1 == args.size()) {
                options.error = "--size: expected a value";
                return options;
            }
            // The 7 skips "--size="; in the other form ++i uses up the value, so that the loop
            // does not take it for an image.
            const std::string value = joined ? arg.substr(7) : args[++i];
            if (!read_size(value, options)) {
                options.error = "--size: expected WxH with W and H from " +
                                std::to_string(min_image_side) + " to " +
                                std::to_string(max_image_side) + ", got " + quoted(value);
                return options;
            }
        } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
            // A lone - is one character long, so it passes this branch by and is taken as an image
            // name.
            options.error = "unknown option " + quoted(arg);
            return options;
        } else if (options.image.empty()) {
            options.image = arg;
        } else {
            options.error = "one IMAGE at most, got also " + quoted(arg, quoted_name_limit);
            return options;
        }
    }
    return options;
}

// The limits follow the constants, but the default 384x384 is plain text and has to change
// together with width and height in program_options.
std::string program_usage() {
    return "Usage: kestrova [options] [IMAGE]\n"
           "Explores Lyapunov fractals in a window; IMAGE, a PNG written by kestrova or\n"
           "kestrova-render, is the view it starts with.\n"
           "\n"
           "  --size WxH         the image's size in pixels, and so the window's largest: each\n"
           "                     side " +
           std::to_string(min_image_side) + " to " + std::to_string(max_image_side) +
           " (default 384x384)\n"
           "  --fit              start with Fit to Window: the image follows the window's size\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "An IMAGE that holds no view is refused in an alert, and the start-up view shown.\n"
           "Exit status: 0 quit, 1 no display or no font could be had, 2 bad arguments or an\n"
           "IMAGE that cannot be read.\n";
}
