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
#include <tuple>
#include <utility>

#include "engine/colour_ramp.h"
#include "engine/jfractal.h"
#include "tools/quoting.h"
#include "tools/view_parameters.h"

namespace {

constexpr int max_side = 16384;
constexpr int max_iterations = 65536;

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

// The two numbers either side of `separator`, each read by `parse`.
template <typename T, typename Parse>
std::optional<std::pair<T, T>> parse_pair(const std::string &text, char separator, Parse parse) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto first = parse(text.substr(0, at));
    const auto second = parse(text.substr(at + 1));
    if (!first || !second) {
        return std::nullopt;
    }
    return std::pair<T, T>{*first, *second};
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

// The shortest form that reads back as the same double.
std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string from_to(int min, int max) { return std::to_string(min) + " to " + std::to_string(max); }

// "png or pgm", "0, 1, 2 or 3".
std::string one_of(const std::vector<std::string> &choices) {
    std::string text = choices.front();
    for (std::size_t i = 1; i < choices.size(); ++i) {
        text += (i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return text;
}

// The field an option sets: a member of the options' view, or of the options themselves.
template <typename T>
T &field(render_options &o, T lyap_view::*member) {
    return o.view.*member;
}
template <typename T>
const T &field(const render_options &o, T lyap_view::*member) {
    return o.view.*member;
}
template <typename T>
T &field(render_options &o, T render_options::*member) {
    return o.*member;
}
template <typename T>
const T &field(const render_options &o, T render_options::*member) {
    return o.*member;
}

// WxH, each side from 1 to max_side.
value_rule image_size() {
    return {"WxH with W and H from " + from_to(1, max_side), from_to(1, max_side),
            [](option_target &t, const std::string &value) {
                const auto size = parse_pair<int>(value, 'x', [](const std::string &side) {
                    const auto n = parse_int(side);
                    return n && *n >= 1 && *n <= max_side ? n : std::nullopt;
                });
                if (!size) {
                    return false;
                }
                std::tie(t.options.width, t.options.height) = *size;
                return true;
            },
            [](const render_options &o) {
                return std::to_string(o.width) + "x" + std::to_string(o.height);
            }};
}

// MIN:MAX, two finite numbers with MIN below MAX.
value_rule rate_range(double lyap_view::*low, double lyap_view::*high) {
    return {"MIN:MAX, two finite numbers with MIN below MAX", "",
            [=](option_target &t, const std::string &value) {
                const auto range = parse_pair<double>(value, ':', parse_real);
                if (!range || !(range->first < range->second)) {
                    return false;
                }
                std::tie(field(t.options, low), field(t.options, high)) = *range;
                return true;
            },
            [=](const render_options &o) {
                return number(field(o, low)) + ":" + number(field(o, high));
            }};
}

// A whole number from min to max; only even ones if `even`.
template <typename Member>
value_rule whole_number(int min, int max, bool even, Member member) {
    return {std::string(even ? "an even number" : "a number") + " from " + std::to_string(min) +
                " to " + std::to_string(max),
            (even ? "even, " : "") + from_to(min, max),
            [=](option_target &t, const std::string &value) {
                const auto n = parse_int(value);
                if (!n || *n < min || *n > max || (even && *n % 2 != 0)) {
                    return false;
                }
                field(t.options, member) = *n;
                return true;
            },
            [=](const render_options &o) { return std::to_string(field(o, member)); }};
}

// One of the numbers 0 to count - 1, few enough to list.
template <typename Member>
value_rule numbered_choice(int count, Member member) {
    std::vector<std::string> choices;
    for (int i = 0; i < count; ++i) {
        choices.push_back(std::to_string(i));
    }
    value_rule rule = whole_number(0, count - 1, false, member);
    rule.expected = one_of(choices);
    return rule;
}

// A finite number; not a negative one if `non_negative`.
template <typename Member>
value_rule real_number(bool non_negative, Member member) {
    return {std::string("a finite number") + (non_negative ? ", not negative" : ""),
            non_negative ? "not negative" : "",
            [=](option_target &t, const std::string &value) {
                const auto v = parse_real(value);
                if (!v || (non_negative && *v < 0.0)) {
                    return false;
                }
                field(t.options, member) = *v;
                return true;
            },
            [=](const render_options &o) { return number(field(o, member)); }};
}

// A rate sequence, stored in capitals.
value_rule letters_a_and_b() {
    const std::string count = from_to(1, lyap_view::max_sequence_length);
    return {count + " letters A or B", count + " letters A and B",
            [](option_target &t, const std::string &value) {
                std::string capitals = rate_sequence(value);
                if (capitals.empty()) {
                    return false;
                }
                t.options.view.sequence = std::move(capitals);
                return true;
            },
            [](const render_options &o) { return o.view.sequence; }};
}

value_rule output_format() {
    return {one_of({"png", "pgm"}), "",
            [](option_target &t, const std::string &value) {
                if (value != "png" && value != "pgm") {
                    return false;
                }
                t.options.format = value == "png" ? image_format::png : image_format::pgm;
                t.format_given = true;
                return true;
            },
            nullptr};
}

// An option without a value, which sets what `set` sets.
value_rule flag(void (*set)(render_options &)) {
    return {"", "",
            [set](option_target &t, const std::string &) {
                set(t.options);
                return true;
            },
            nullptr};
}

const render_option *find_option(const std::string &name) {
    for (const render_option &option : render_option_table()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Applies one option with its value; returns the error, or an empty string.
std::string apply(option_target &target, const render_option &option, const std::string &value) {
    if (option.rule.read(target, value)) {
        return {};
    }
    return option.name + ": expected " + option.rule.expected + ", got " + quoted(value);
}

// Applies the options stored in an image; returns the error, or an empty string. Only what an
// image can hold is taken from it: valued options and the pixels flags.
std::string apply_stored(option_target &target, const view_loader &load, const std::string &image) {
    const stored_view view = load(image);
    if (!view.error.empty()) {
        return "--from: " + view.error;
    }
    for (const auto &[name, value] : view.options) {
        if (name == "--slots" || name == "--colours") {
            target.options.slots = name == "--slots";
            continue;
        }
        const render_option *option = find_option(name);
        if (option == nullptr || option->syntax.empty() || !option->rule.read) {
            continue;
        }
        const std::string error = apply(target, *option, value);
        if (!error.empty()) {
            return "--from: " + quoted(image, quoted_name_limit) +
                   " holds a bad view parameter: " + error;
        }
    }
    return {};
}

// `text` with every `name` in it replaced by `value`.
std::string replaced(std::string text, const std::string &name, const std::string &value) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

}  // namespace

const std::vector<render_option> &render_option_table() {
    static const std::vector<render_option> table = {
        {"--from", "IMAGE",
         "render the view stored in IMAGE, a PNG written by kestrova-render;\n"
         "options after it change what it stored",
         nullptr, value_rule{}},
        {"--size", "WxH", "image size in pixels, each side {limits} (default {default})",
         "Kestrova size", image_size()},
        {"--a", "MIN:MAX", "rate a across the columns, left to right (default {default})",
         "Kestrova a", rate_range(&lyap_view::a_min, &lyap_view::a_max)},
        {"--b", "MIN:MAX",
         "rate b across the rows, top to bottom (default {default})\n"
         "as in the program, a MIN below 1e-307 becomes 1e-307 and a MAX above 8\n"
         "becomes 8; the other end stays as given, even beyond the clamped one",
         "Kestrova b", rate_range(&lyap_view::b_min, &lyap_view::b_max)},
        {"--iterations", "N", "steps per pixel, {limits} (default {default})",
         "Kestrova iterations", whole_number(0, max_iterations, true, &lyap_view::iterations)},
        {"--sequence", "S",
         "the rates' order, {limits} in either case, repeated:\n"
         "A for a, B for b (default {default})",
         "Kestrova sequence", letters_a_and_b(), true},
        {"--warm-up", "W",
         "steps that only move x before the N measured ones, {limits}\n"
         "(default {default})",
         "Kestrova warm-up", whole_number(0, lyap_view::max_warm_up, false, &lyap_view::warm_up),
         true},
        {"--morph", "M", "Morph (default {default})", "Kestrova morph",
         real_number(false, &lyap_view::morph)},
        {"--first-x", "X", "First X, the start value of the map (default {default})",
         "Kestrova first x", real_number(false, &lyap_view::first_x)},
        {"--contrast", "C", "scale from exponent to palette slot, {limits} (default {default})",
         "Kestrova contrast", real_number(true, &lyap_view::contrast)},
        {"--palette", "P",
         "colour ramp {limits} (default {default}): 0 white to black, 1 black to white,\n"
         "2 red then green, 3 blue to black",
         "Kestrova palette", numbered_choice(ramp_count, &lyap_view::palette)},
        {"--threads", "T",
         "worker threads, {limits} (default: the processors available);\n"
         "the image is what T workers of the program produce",
         "Kestrova threads", whole_number(1, max_workers, false, &render_options::threads)},
        {"--slots", "", "write the exponent slots 0 to 255 as 8-bit grey, not colours", nullptr,
         flag([](render_options &o) { o.slots = true; })},
        {"--colours", "", "write the palette's colours (the default; undoes --slots)", nullptr,
         flag([](render_options &o) { o.slots = false; })},
        {"--format", "png|pgm",
         "png (RGB for palettes, grey for --slots) or binary 8-bit pgm;\n"
         "pgm holds grey only: the slots, or palette 0 or 1\n"
         "(default: from OUTPUT's extension, .png or .pgm; png for -)",
         nullptr, output_format()},
        {"--help", "", "show this text", nullptr, flag([](render_options &o) { o.help = true; })},
        {"--version", "", "show the version", nullptr,
         flag([](render_options &o) { o.version = true; })},
    };
    return table;
}

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads) {
    return parse_render_options(args, default_threads, load_stored_view);
}

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads,
                                   const view_loader &load) {
    parse_outcome outcome;
    render_options &o = outcome.options;
    o.threads = default_threads;
    option_target target{o};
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
        const render_option *option = find_option(name);
        if (option == nullptr) {
            outcome.error = "unknown option " + quoted(name);
            return outcome;
        }
        std::string value;
        if (option->syntax.empty()) {
            if (equals != std::string::npos) {
                outcome.error = name + " takes no value";
                return outcome;
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            outcome.error = name + " needs a value";
            return outcome;
        }
        outcome.error =
            option->rule.read ? apply(target, *option, value) : apply_stored(target, load, value);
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
    if (!target.format_given) {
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
    if (o.format == image_format::pgm && !o.slots && o.view.palette > 1) {
        outcome.error = "--format pgm writes grey images: use --slots or --palette 0 or 1 with it";
        return outcome;
    }
    return outcome;
}

std::string render_usage() {
    constexpr std::size_t help_column = 21;
    const render_options defaults;
    std::string usage = R"(Usage: kestrova-render [options] OUTPUT
Renders a view of the Lyapunov fractal to OUTPUT, a file name or - for standard output.

)";
    for (const render_option &option : render_option_table()) {
        std::string help = replaced(option.help, "{limits}", option.rule.limits);
        if (option.rule.value_of) {
            help = replaced(help, "{default}", option.rule.value_of(defaults));
        }
        std::string line = "  " + option.name;
        if (!option.syntax.empty()) {
            line += " " + option.syntax;
        }
        line.append(line.size() < help_column ? help_column - line.size() : 1, ' ');
        usage += line + replaced(help, "\n", "\n" + std::string(help_column, ' ')) + "\n";
    }
    return usage + R"(
Options may also be written --option=value, and apply in order. A PNG holds every
parameter of its view in text chunks, so --from renders it again byte for byte; it leaves
out a sequence AB and a warm-up 0, as images from before they came have them. A file
OUTPUT is written under a temporary name in its directory and renamed when complete; a
symbolic link is followed to its target, and a FIFO or a device is written into directly.
Exit status: 0 done, 1 the image could not be written (an OUTPUT that is a directory or
in a directory that cannot be written, refused before the render; a failed write; not
enough memory), 2 bad arguments or a bad IMAGE, 129, 130 or 143 stopped by SIGHUP,
SIGINT or SIGTERM.
)";
}
