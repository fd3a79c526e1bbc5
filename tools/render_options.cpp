// Parsing kestrova-render's command line into render_options, with one clear message per bad
// argument.
#include "tools/render_options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tools/quoting.h"
#include "tools/view_parameters.h"

namespace {

constexpr int max_side = 16384;
constexpr int max_iterations = 65536;
constexpr int max_threads = 64;

std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A finite real number in the C locale's notation, with nothing after it. A number too small for
// a double is refused rather than read as 0; subnormal doubles, which strtod also flags, are kept.
std::optional<double> parse_real(const std::string &text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || (errno == ERANGE && value == 0.0) ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != suffix[i]) {
            return false;
        }
    }
    return true;
}

class parser {
  public:
    explicit parser(render_options &options) : o(options) {}

    // Applies one option with its value; returns the error, or an empty string.
    std::string apply(const std::string &name, const std::string &value) {
        if (name == "--size") {
            const std::size_t x = value.find('x');
            const auto w = x == std::string::npos ? std::nullopt
                                                  : parse_int(std::string_view(value).substr(0, x));
            const auto h = x == std::string::npos
                               ? std::nullopt
                               : parse_int(std::string_view(value).substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > max_side || *h > max_side) {
                return "--size: expected WxH with W and H from 1 to 16384, got " + quoted(value);
            }
            o.width = *w;
            o.height = *h;
        } else if (name == "--a" || name == "--b") {
            const std::size_t colon = value.find(':');
            const auto lo =
                colon == std::string::npos ? std::nullopt : parse_real(value.substr(0, colon));
            const auto hi =
                colon == std::string::npos ? std::nullopt : parse_real(value.substr(colon + 1));
            if (!lo || !hi || !(*lo < *hi)) {
                return name + ": expected MIN:MAX, two finite numbers with MIN below MAX, got " +
                       quoted(value);
            }
            (name == "--a" ? o.a_min : o.b_min) = *lo;
            (name == "--a" ? o.a_max : o.b_max) = *hi;
        } else if (name == "--iterations") {
            const auto n = parse_int(value);
            if (!n || *n < 0 || *n > max_iterations || *n % 2 != 0) {
                return "--iterations: expected an even number from 0 to 65536, got " +
                       quoted(value);
            }
            o.iterations = *n;
        } else if (name == "--morph" || name == "--first-x") {
            const auto v = parse_real(value);
            if (!v) {
                return name + ": expected a finite number, got " + quoted(value);
            }
            (name == "--morph" ? o.morph : o.first_x) = *v;
        } else if (name == "--contrast") {
            const auto v = parse_real(value);
            if (!v || *v < 0.0) {
                return "--contrast: expected a finite number, not negative, got " + quoted(value);
            }
            o.contrast = *v;
        } else if (name == "--palette") {
            const auto p = parse_int(value);
            if (!p || *p < 0 || *p > 3) {
                return "--palette: expected 0, 1, 2 or 3, got " + quoted(value);
            }
            o.palette = *p;
        } else if (name == "--threads") {
            const auto t = parse_int(value);
            if (!t || *t < 1 || *t > max_threads) {
                return "--threads: expected a number from 1 to 64, got " + quoted(value);
            }
            o.threads = *t;
        } else if (name == "--format") {
            if (value != "png" && value != "pgm") {
                return "--format: expected png or pgm, got " + quoted(value);
            }
            o.format = value == "png" ? image_format::png : image_format::pgm;
            format_given = true;
        }
        return {};
    }

    bool format_given = false;

  private:
    render_options &o;
};

bool takes_value(const std::string &name) {
    for (const char *known : {"--size", "--a", "--b", "--iterations", "--morph", "--first-x",
                              "--contrast", "--palette", "--threads", "--format", "--from"}) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Applies the options stored in an image; returns the error, or an empty string.
std::string apply_stored(parser &p, render_options &o, const view_loader &load,
                         const std::string &image) {
    const stored_view view = load(image);
    if (!view.error.empty()) {
        return "--from: " + view.error;
    }
    for (const auto &[name, value] : view.options) {
        if (name == "--slots" || name == "--colours") {
            o.slots = name == "--slots";
            continue;
        }
        const std::string error = p.apply(name, value);
        if (!error.empty()) {
            return "--from: " + quoted(image, quoted_name_limit) +
                   " holds a bad view parameter: " + error;
        }
    }
    return {};
}

}  // namespace

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads) {
    return parse_render_options(args, default_threads, load_stored_view);
}

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads,
                                   const view_loader &load) {
    parse_outcome outcome;
    render_options &o = outcome.options;
    o.threads = default_threads;
    parser p(o);
    std::vector<std::string> operands;
    bool options_ended = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (options_ended || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--help" || name == "--version" || name == "--slots" || name == "--colours") {
            if (equals != std::string::npos) {
                outcome.error = name + " takes no value";
                return outcome;
            }
            if (name == "--help" || name == "--version") {
                (name == "--help" ? o.help : o.version) = true;
            } else {
                o.slots = name == "--slots";
            }
            continue;
        }
        if (!takes_value(name)) {
            outcome.error = "unknown option " + quoted(name);
            return outcome;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            outcome.error = name + " needs a value";
            return outcome;
        }
        outcome.error = name == "--from" ? apply_stored(p, o, load, value) : p.apply(name, value);
        if (!outcome.error.empty()) {
            return outcome;
        }
    }

    if (o.help || o.version) {
        return outcome;
    }
    if (operands.empty()) {
        outcome.error = "missing OUTPUT (a file name, or - for standard output)";
        return outcome;
    }
    if (operands.size() > 1) {
        outcome.error = "unexpected argument " + quoted(operands[1], quoted_name_limit) +
                        ": only one OUTPUT is written";
        return outcome;
    }
    o.output = operands.front();
    if (!p.format_given) {
        if (o.output == "-" || ends_with_ignoring_case(o.output, ".png")) {
            o.format = image_format::png;
        } else if (ends_with_ignoring_case(o.output, ".pgm")) {
            o.format = image_format::pgm;
        } else {
            outcome.error = "cannot tell the format of OUTPUT " +
                            quoted(o.output, quoted_name_limit) +
                            " from its extension: use --format png or --format pgm";
            return outcome;
        }
    }
    if (o.format == image_format::pgm && !o.slots && o.palette > 1) {
        outcome.error = "--format pgm writes grey images: use --slots or --palette 0 or 1 with it";
        return outcome;
    }
    return outcome;
}

std::string render_usage() {
    return R"(Usage: kestrova-render [options] OUTPUT
Renders a view of the Lyapunov fractal to OUTPUT, a file name or - for standard output.

  --from IMAGE       render the view stored in IMAGE, a PNG written by kestrova-render;
                     options after it change what it stored
  --size WxH         image size in pixels, each side 1 to 16384 (default 384x384)
  --a MIN:MAX        rate a across the columns, left to right (default 2:4)
  --b MIN:MAX        rate b across the rows, top to bottom (default 2:4)
                     as in the program, a MIN below 1e-307 becomes 1e-307 and a MAX above 8
                     becomes 8; the other end stays as given, even beyond the clamped one
  --iterations N     steps per pixel, even, 0 to 65536 (default 16)
  --morph M          Morph (default 1)
  --first-x X        First X, the start value of the map (default 0.5)
  --contrast C       scale from exponent to palette slot, not negative (default 128)
  --palette P        colour ramp 0 to 3 (default 0): 0 white to black, 1 black to white,
                     2 red then green, 3 blue to black
  --threads T        worker threads, 1 to 64 (default: the processors available);
                     the image is what T workers of the program produce
  --slots            write the exponent slots 0 to 255 as 8-bit grey, not colours
  --colours          write the palette's colours (the default; undoes --slots)
  --format png|pgm   png (RGB for palettes, grey for --slots) or binary 8-bit pgm;
                     pgm holds grey only: the slots, or palette 0 or 1
                     (default: from OUTPUT's extension, .png or .pgm; png for -)
  --help             show this text
  --version          show the version

Options may also be written --option=value, and apply in order. A PNG holds every
parameter of its view in text chunks, so --from renders it again byte for byte. A file
OUTPUT is written under a temporary name in its directory and renamed when complete; a
symbolic link is followed to its target, and a FIFO or a device is written into directly.
Exit status: 0 done, 1 the image could not be written (an OUTPUT that is a directory or
in a directory that cannot be written, refused before the render; a failed write; not
enough memory), 2 bad arguments or a bad IMAGE, 129, 130 or 143 stopped by SIGHUP,
SIGINT or SIGTERM.
)";
}
