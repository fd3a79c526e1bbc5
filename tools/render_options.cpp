// Parsing kestrova-render's command line into render_options, with one clear message per bad
// argument.
#include "tools/render_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/colour_presets.h"
#include "engine/colour_ramp.h"
#include "engine/jfractal.h"
#include "engine/sequence_text.h"
#include "tools/colour_text.h"
#include "tools/film.h"
#include "tools/number_text.h"
#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/space_render.h"

namespace {

// This bounds image sides, a volume's three sides and the N of I/N alike. With both sides at the
// limit an image has 65536 x 65536 = 4294967296 pixels, more than a 32-bit int holds, so code that
// multiplies sides or scales one by a band number needs a wider type.
constexpr int max_side = 65536;
constexpr int max_iterations = 65536;
// At the largest side and this factor a supersampled side is 65536 x 8 = 524288 samples, which
// still fits an int; raising either limit means checking that product again.
constexpr int max_supersample = 8;
// Frames count from 0, so the highest frame number is 99998 and five digits, as in %05d, hold them
// all.
constexpr int max_frames = 99999;

// Reads a whole decimal int or nothing. std::from_chars skips no leading space and takes no plus
// sign, so " 5" and "+5" are refused, and so is a number too large for an int, through ec. "-5"
// does parse: the callers check the range.
std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr stops at the first character that is not part of the number, so "12x" leaves it short of
    // end and the text is refused instead of being read as 12.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A finite real number in the C locale's notation, with nothing after it. A number too small for
// a double is refused rather than read as 0; subnormal doubles, which strtod also flags, are kept.
std::optional<double> parse_real(const std::string &text) {
    // strtod skips leading white space by itself, so that must be ruled out before the call; the
    // test of end further down only catches what follows the number.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
    // earlier call would be taken for this one's.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // With ERANGE, "1e-400" comes back as 0 and is refused here, while "1e-310" comes back as a
    // nonzero subnormal and passes. An overflow such as "1e999" gives infinity, which isfinite
    // refuses along with a written "inf" or "nan". Comparing end with the text's full size also
    // refuses a NUL byte inside it, where strtod stops.
    if (end != text.c_str() + text.size() || (errno == ERANGE && value == 0.0) ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The two numbers either side of `separator`, each read by `parse`.
template <typename T, typename Parse>
std::optional<std::pair<T, T>> parse_pair(const std::string &text, char separator, Parse parse) {
    // The split is at the first separator, so a second one ends up in the right half, where the
    // number parsers refuse it: "800x600x2" becomes "800" and "600x2". An empty half is refused by
    // the parsers too.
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

// Only the letters of `text` are lowered before the comparison, so `suffix` must be given in lower
// case or it cannot match. "FILM.PNG" ends with ".png" by this test.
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

std::string from_to(int min, int max) { return std::to_string(min) + " to " + std::to_string(max); }

// "png or pgm", "0, 1, 2 or 3".
std::string one_of(const std::vector<std::string> &choices) {
    // The list must not be empty, as the first choice is read unconditionally. A single choice
    // comes back as it is, with no separator.
    std::string text = choices.front();
    for (std::size_t i = 1; i < choices.size(); ++i) {
        text += (i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return text;
}

// The field an option sets: a member of the options' view, or of the options themselves.
template <typename T>
T &field(render_options &o, T lyap_view::*member) {
    // The four overloads let one rule builder serve both structs: the class in the member
    // pointer's type picks the view or the options, and the const pair serves the functions that
    // write a value back out. Members of the nested scan and picture settings have no overload,
    // which is why those have rule builders of their own.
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
    // A rule holds the text of what was expected, for errors, the limits the help quotes, the
    // reader, and the function that writes the value back. The last two must agree on the
    // notation, since render_command_line prints the written text as an argument that this reader
    // has to take again.
    return {"WxH with W and H from " + from_to(1, max_side), from_to(1, max_side),
            [](option_target &t, const std::string &value) {
                // The range test sits inside the parser of one side, so a side out of range fails
                // the pair exactly as a side that is no number does: "0x600" is refused because
                // its first half gives no value. Nothing is stored until both sides are good.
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

// MIN:MAX, two finite numbers, MIN not above MAX.
value_rule rate_range(double lyap_view::*low, double lyap_view::*high) {
    // The two member pointers choose the rate, so --a and --b share this rule. The limits text is
    // empty because the help of these options has no {limits} to fill.
    return {"MIN:MAX, two finite numbers, MIN not above MAX", "",
            [=](option_target &t, const std::string &value) {
                const auto range = parse_pair<double>(value, ':', parse_real);
                // Equal ends pass, so "2:2" is a valid range here. Drawing a box needs the ends
                // strictly apart, and space_error tests that later.
                if (!range || !(range->first <= range->second)) {
                    return false;
                }
                std::tie(field(t.options, low), field(t.options, high)) = *range;
                return true;
            },
            [=](const render_options &o) {
                return number_text(field(o, low)) + ":" + number_text(field(o, high));
            }};
}

// A whole number from min to max; only even ones if `even`.
template <typename Member>
value_rule whole_number(int min, int max, bool even, Member member) {
    // The expected text is for the error message and the shorter limits text for the help.
    // `member` may point into lyap_view or render_options; field() sorts out which.
    return {std::string(even ? "an even number" : "a number") + " from " + std::to_string(min) +
                " to " + std::to_string(max),
            (even ? "even, " : "") + from_to(min, max),
            [=](option_target &t, const std::string &value) {
                const auto n = parse_int(value);
                // Both ends of the range are allowed. With `even` set and a range of 0 to 65536,
                // "7" fails on its remainder, while "0" passes.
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
    // Reading and writing are those of whole_number over 0 to count - 1; only the error's wording
    // is replaced, so with a count of 4 it lists "0, 1, 2 or 3" while the help still gets "0 to 3"
    // as the limits. The count must be at least 1, because one_of reads the first choice.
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
                // parse_real has already refused NaN and the infinities, so the sign is all that
                // is left to test. "-0" passes even where negatives are barred, as it does not
                // compare below 0.
                if (!v || (non_negative && *v < 0.0)) {
                    return false;
                }
                field(t.options, member) = *v;
                return true;
            },
            [=](const render_options &o) { return number_text(field(o, member)); }};
}

// I/N: band I of N, N from 1 to max_side and I from 0 to N - 1.
value_rule band_of_bands() {
    return {"I/N with N from " + from_to(1, max_side) + " and I from 0 to N - 1",
            "N " + from_to(1, max_side) + ", I 0 to N - 1",
            [](option_target &t, const std::string &value) {
                const auto band = parse_pair<int>(value, '/', parse_int);
                if (!band || band->second < 1 || band->second > max_side || band->first < 0 ||
                    band->first >= band->second) {
                    return false;
                }
                std::tie(t.options.band, t.options.band_count) = *band;
                return true;
            },
            [](const render_options &o) {
                return std::to_string(o.band) + "/" + std::to_string(o.band_count);
            }};
}

// A_MIN:A_MAX,B_MIN:B_MAX, two ranges as --a and --b take them.
value_rule target_region() {
    return {"A_MIN:A_MAX,B_MIN:B_MAX, two ranges of finite numbers, each MIN below its MAX", "",
            [](option_target &t, const std::string &value) {
                // The first comma parts the two ranges. A further comma falls into the second one,
                // where parse_real refuses it, so the text must hold exactly two ranges.
                const std::size_t comma = value.find(',');
                if (comma == std::string::npos) {
                    return false;
                }
                const auto a = parse_pair<double>(value.substr(0, comma), ':', parse_real);
                const auto b = parse_pair<double>(value.substr(comma + 1), ':', parse_real);
                // Stricter than --a and --b: equal ends are refused, because a size that shrinks
                // geometrically cannot arrive at a width or height of 0.
                if (!a || !b || !(a->first < a->second) || !(b->first < b->second)) {
                    return false;
                }
                t.options.to = {a->first, a->second, b->first, b->second};
                // The region has no value that could stand for "not given", so a flag records it.
                // The checks of films, volumes and pictures go by this flag and not by the
                // region's numbers.
                t.options.to_given = true;
                return true;
            },
            nullptr};
}

// A file name, for an output besides OUTPUT.
value_rule file_name(std::string render_options::*member) {
    return {"a file name", "",
            [=](option_target &t, const std::string &value) {
                // "-" stands for standard output where OUTPUT is concerned, and a second stream of
                // data has no place there, so here it is refused instead of naming a file called
                // "-".
                if (value.empty() || value == "-") {
                    return false;
                }
                t.options.*member = value;
                return true;
            },
            nullptr};
}

// OUTPUT of --stitch: a file name, or - for standard output.
value_rule stitch_output() {
    return {"OUTPUT, a file name or -", "",
            [](option_target &t, const std::string &value) {
                // Unlike file_name, this takes "-". The option carries the output name itself, so
                // with --stitch the operands are free to be the band images, and an empty name has
                // to be refused here.
                if (value.empty()) {
                    return false;
                }
                t.options.stitch = true;
                t.options.output = value;
                return true;
            },
            nullptr};
}

// C, or C_MIN:C_MAX, the rates of a volume's slices.
value_rule rate_c() {
    return {
        "a finite number, or C_MIN:C_MAX for --volume, two finite numbers, C_MIN not above "
        "C_MAX",
        "",
        [](option_target &t, const std::string &value) {
            // Without a colon the text is a single rate. c_max is set to the same number and
            // c_range is cleared, so a plain --c after an earlier C_MIN:C_MAX undoes the range
            // fully and leaves no stale upper end behind.
            if (value.find(':') == std::string::npos) {
                const auto c = parse_real(value);
                if (!c) {
                    return false;
                }
                t.options.view.c = *c;
                t.options.c_max = *c;
                t.options.c_range = false;
                return true;
            }
            const auto range = parse_pair<double>(value, ':', parse_real);
            if (!range || !(range->first <= range->second)) {
                return false;
            }
            // The view's own c becomes the lower end and the upper end lives in the options. "1:1"
            // is accepted and still counts as a range through c_range, which is what --volume,
            // --render3d and --mesh ask for; the two box options also need the ends to differ.
            std::tie(t.options.view.c, t.options.c_max) = *range;
            t.options.c_range = true;
            return true;
        },
        [](const render_options &o) {
            return number_text(o.view.c) + (o.c_range ? ":" + number_text(o.c_max) : "");
        }};
}

// N1xN2xN3, each from 1 to max_side, or none.
value_rule volume_lattice() {
    const std::string each = from_to(1, max_side);
    return {"N1xN2xN3 with each from " + each + ", or none", "each " + each,
            [](option_target &t, const std::string &value) {
                // A slice count of 0 is how the rest of the code tells that there is no volume, so
                // "none" only clears that and leaves the width and height alone. value_of writes
                // the same word back for 0 slices.
                if (value == "none") {
                    t.options.slices = 0;
                    return true;
                }
                // The last x cuts off the slices and parse_pair cuts the rest at its first x:
                // "40x30x20" gives the plane "40x30" and 20 slices. "40x30" fails because the
                // plane "40" has no x in it, and a fourth number fails because it stays inside the
                // plane's second half.
                const std::size_t second = value.rfind('x');
                const auto side = [](const std::string &text) {
                    const auto n = parse_int(text);
                    return n && *n >= 1 && *n <= max_side ? n : std::nullopt;
                };
                if (second == std::string::npos) {
                    return false;
                }
                const auto plane = parse_pair<int>(value.substr(0, second), 'x', side);
                const auto slices = side(value.substr(second + 1));
                if (!plane || !slices) {
                    return false;
                }
                // The plane is stored in the same width and height that --size sets, so whichever
                // of the two options comes later on the command line decides them.
                std::tie(t.options.width, t.options.height) = *plane;
                t.options.slices = *slices;
                return true;
            },
            [](const render_options &o) {
                return o.slices == 0 ? std::string("none")
                                     : std::to_string(o.width) + "x" + std::to_string(o.height) +
                                           "x" + std::to_string(o.slices);
            }};
}

value_rule volume_value_type() {
    return {one_of({"float32", "float64"}), "",
            [](option_target &t, const std::string &value) {
                if (value != "float32" && value != "float64") {
                    return false;
                }
                // After the test above, a value that is not float32 can only be float64. A third
                // type would need the test, this choice, the expected text and the function that
                // writes the value all changed together.
                t.options.volume_type = value == "float32" ? npy_type::float32 : npy_type::float64;
                return true;
            },
            [](const render_options &o) {
                return std::string(o.volume_type == npy_type::float32 ? "float32" : "float64");
            }};
}

// The rate c of a film's last frame.
value_rule last_c() {
    return {"a finite number", "",
            [](option_target &t, const std::string &value) {
                const auto c = parse_real(value);
                if (!c) {
                    return false;
                }
                // A last rate may be any finite number, the first frame's included, so no value of
                // c_to can mean "not given" and the flag beside it carries that.
                t.options.c_to = *c;
                t.options.c_to_given = true;
                return true;
            },
            nullptr};
}

// A rate sequence as a text (engine/sequence_text.h): the view keeps its letters, in capitals,
// and the text itself where it is not the letters written out.
value_rule sequence_text_rule() {
    const std::string count = from_to(1, lyap_view::max_sequence_length);
    return {count + " letters A, B or C, a shorthand such as (AB)40C or a generator",
            count + " letters",
            [](option_target &t, const std::string &value) {
                // The engine reports where the text went wrong, which says more than the general
                // "expected" wording. The reader therefore leaves its own message in t.refusal,
                // and apply uses that one when it is not empty.
                const sequence_expansion expanded = set_sequence_text(t.options.view, value);
                if (!expanded.ok()) {
                    t.refusal = quoted(value) + " is wrong at offset " +
                                std::to_string(expanded.error_at) + ": " + expanded.error;
                }
                // The rule has two writers: the expanded letters, and after them the text as the
                // user wrote it. render_command_line prefers the second, so a long expansion goes
                // back out as its short form.
                return expanded.ok();
            },
            [](const render_options &o) { return o.view.sequence; },
            [](const render_options &o) { return sequence_as_written(o.view); }};
}

// A preset of the engine's table, by name.
value_rule colouring_preset() {
    // The preset table is walked twice for two texts: the plain names, joined by one_of, for an
    // error, and the grouped lines below for the help.
    std::vector<std::string> names;
    for (const colour_preset &preset : colour_presets()) {
        names.emplace_back(preset.name);
    }
    // The palettes' names on a line of their own, the gradients' on the next.
    std::string palettes;
    std::string gradients;
    for (const colour_preset &preset : colour_presets()) {
        // A palette index of 0 or more marks a preset that picks a palette; a negative one marks a
        // gradient. The reference selects which line the name is added to, and each line keeps the
        // order of the table.
        std::string &line = preset.palette >= 0 ? palettes : gradients;
        line += (line.empty() ? "" : ", ") + std::string(preset.name);
    }
    // This text holds a line break. render_usage indents line breaks only after it has put the
    // limits in, so the second line still lands in the help column.
    const std::string listed = palettes + " (--palette 0 to 3, no gradient),\n" + gradients;
    return {one_of(names), listed,
            [](option_target &t, const std::string &value) {
                const colour_preset *preset = find_colour_preset(value);
                if (preset == nullptr) {
                    return false;
                }
                // A preset writes straight into the view's colouring, so the colour options that
                // follow it on the command line change single parts of it and those before it may
                // be replaced. It has no value to write back: the result is described by the
                // separate options.
                apply_colour_preset(*preset, t.options.view);
                return true;
            },
            nullptr};
}

// A gradient's stops, on the order or the chaos side of the view's colouring.
value_rule gradient_stops(std::vector<colour_stop> colouring::*side) {
    // `side` picks the order or the chaos gradient, so both options share one reader. Each sets
    // its own side alone; that the two sides are filled together is tested later in
    // colouring_error, as the options may come in either order.
    const std::string count = from_to(colouring::min_stops, colouring::max_stops);
    return {count +
                " colours #rrggbb, comma-separated, evenly spaced, or each with its "
                "position from 0 to 1, #rrggbb@0.25, none below the one before; or none",
            count + " stops",
            [=](option_target &t, const std::string &value) {
                auto stops = parse_stops(value);
                if (!stops) {
                    return false;
                }
                // An empty list of stops means that the side has no gradient, which is what the
                // pairing test in colouring_error looks at.
                t.options.view.colours.*side = std::move(*stops);
                return true;
            },
            [=](const render_options &o) { return stops_text(o.view.colours.*side); }};
}

value_rule colour_mapping_name() {
    return {one_of({"linear", "exp", "equalise"}), "",
            [](option_target &t, const std::string &value) {
                const auto mapping = parse_mapping(value);
                if (!mapping) {
                    return false;
                }
                t.options.view.colours.mapping = *mapping;
                return true;
            },
            [](const render_options &o) { return mapping_text(o.view.colours.mapping); }};
}

value_rule cycle_count() {
    const std::string limits = from_to(0, colouring::max_cycles);
    return {"a number from " + limits, limits,
            [](option_target &t, const std::string &value) {
                const auto n = parse_int(value);
                // 0 is in range here. The limit comes from the engine's constant, which also
                // supplies the error text and the help, so the three cannot drift apart.
                if (!n || *n < 0 || *n > colouring::max_cycles) {
                    return false;
                }
                t.options.view.colours.cycles = *n;
                return true;
            },
            [](const render_options &o) { return std::to_string(o.view.colours.cycles); }};
}

value_rule relief_lighting() {
    return {
        "AZIMUTH,ALTITUDE,STRENGTH with AZIMUTH from 0 to 360, ALTITUDE from 0 to 90 and "
        "STRENGTH from 0 to 1",
        "azimuth 0 to 360, altitude 0 to 90, strength 0 to 1",
        [](option_target &t, const std::string &value) {
            const auto relief = parse_relief(value);
            // The ranges are written as negated "inside" tests. A NaN makes each comparison false
            // and so is refused as well, which the opposite form, "below 0 or above 360", would
            // let through. Both ends are allowed: azimuths 0 and 360 pass.
            if (!relief || !(relief->azimuth >= 0.0 && relief->azimuth <= 360.0) ||
                !(relief->altitude >= 0.0 && relief->altitude <= 90.0) ||
                !(relief->strength >= 0.0 && relief->strength <= 1.0)) {
                return false;
            }
            t.options.view.colours.relief = *relief;
            return true;
        },
        [](const render_options &o) { return relief_text(o.view.colours.relief); }};
}

value_rule nan_colour() {
    return {"a colour #rrggbb", "",
            [](option_target &t, const std::string &value) {
                const auto colour = parse_colour(value);
                if (!colour) {
                    return false;
                }
                t.options.view.colours.nan_colour = *colour;
                return true;
            },
            [](const render_options &o) { return colour_text(o.view.colours.nan_colour); }};
}

value_rule output_format() {
    return {one_of({"png", "pgm"}), "",
            [](option_target &t, const std::string &value) {
                // Only these two names can be asked for. The mesh formats PLY and STL are picked
                // by format_error from OUTPUT's extension and are not values of this option.
                if (value != "png" && value != "pgm") {
                    return false;
                }
                t.options.format = value == "png" ? image_format::png : image_format::pgm;
                // The flag belongs to the parse and not to the resulting options: it tells
                // format_error to leave the format alone instead of deriving it from the
                // extension, and lets the mesh, volume and stitched volume checks refuse --format
                // outright.
                t.format_given = true;
                return true;
            },
            nullptr};
}

// A whole number of the scan's settings, from min to max.
value_rule scan_number(int min, int max, int scan_settings::*member) {
    // Does for the nested scan settings what whole_number does for the view and the options; the
    // member pointer's class is different, so field() cannot be used.
    return {"a number from " + from_to(min, max), from_to(min, max),
            [=](option_target &t, const std::string &value) {
                const auto n = parse_int(value);
                if (!n || *n < min || *n > max) {
                    return false;
                }
                t.options.scan.*member = *n;
                return true;
            },
            [=](const render_options &o) { return std::to_string(o.scan.*member); }};
}

// A file name of the scan's settings.
value_rule scan_file(std::string scan_settings::*member) {
    return {"a file name", "",
            [=](option_target &t, const std::string &value) {
                // The same limits as for the other side files: a real name, with neither an empty
                // text nor "-" accepted.
                if (value.empty() || value == "-") {
                    return false;
                }
                t.options.scan.*member = value;
                return true;
            },
            nullptr};
}

// A finite number of the picture's settings.
value_rule picture_number(double picture_settings::*member) {
    return {"a finite number", "",
            [=](option_target &t, const std::string &value) {
                // The number only has to be finite at this point. What the picture's settings
                // allow together is looked at in space_error, when the whole line has been read.
                const auto v = parse_real(value);
                if (!v) {
                    return false;
                }
                t.options.picture.*member = *v;
                return true;
            },
            [=](const render_options &o) { return number_text(o.picture.*member); }};
}

// A whole number of the picture's settings, from min to max.
value_rule picture_count(int picture_settings::*member, int min, int max) {
    return {"a number from " + from_to(min, max), from_to(min, max),
            [=](option_target &t, const std::string &value) {
                // Both ends are allowed. The same min and max feed the error text and the help's
                // {limits}, so a changed limit in the option table shows up in both.
                const auto n = parse_int(value);
                if (!n || *n < min || *n > max) {
                    return false;
                }
                t.options.picture.*member = *n;
                return true;
            },
            [=](const render_options &o) { return std::to_string(o.picture.*member); }};
}

// AZ:EL, the light's direction in degrees.
value_rule light_direction() {
    return {"AZ:EL, two finite numbers of degrees", "",
            [](option_target &t, const std::string &value) {
                // The two angles are independent, so unlike a MIN:MAX range there is no order
                // between them, and "200:30" is as good as "30:200".
                const auto angles = parse_pair<double>(value, ':', parse_real);
                if (!angles) {
                    return false;
                }
                std::tie(t.options.picture.light_azimuth, t.options.picture.light_elevation) =
                    *angles;
                return true;
            },
            [](const render_options &o) {
                return number_text(o.picture.light_azimuth) + ":" +
                       number_text(o.picture.light_elevation);
            }};
}

// An option without a value, which sets what `set` sets.
value_rule flag(void (*set)(render_options &)) {
    // An option without a value shows an empty syntax in the table, and parse_render_options
    // refuses "--name=value" for those before it gets here, so the value can be ignored and the
    // empty expected text is not shown. `set` is a plain function pointer, which the table's
    // lambdas convert to because they capture nothing.
    return {"", "",
            [set](option_target &t, const std::string &) {
                set(t.options);
                return true;
            },
            nullptr};
}

// Applies one option with its value; returns the error, or an empty string.
std::string apply(option_target &target, const render_option &option, const std::string &value) {
    // The reader both checks and stores: when it returns true the options already hold the value.
    if (option.rule.read(target, value)) {
        return {};
    }
    // A message left by the reader itself goes before the general one. exchange empties it while
    // handing it over, so that it cannot be taken for the reason of a later failure.
    if (!target.refusal.empty()) {
        return option.name + ": " + std::exchange(target.refusal, {});
    }
    // The value is quoted with the short limit, so a huge or binary argument still gives one
    // printable line.
    return option.name + ": expected " + option.rule.expected + ", got " + quoted(value);
}

// Applies the options stored in an image; returns the error, or an empty string. Only what an
// image can hold is taken from it: valued options and the pixels flags.
std::string apply_stored(option_target &target, const view_loader &load, const std::string &image) {
    // The loader does the reading of the image; this function only turns the names and texts it
    // returns into options. Because it calls apply directly, the stored options are not added to
    // target.given, and the checks that go by what the user typed do not blame the user for them.
    const stored_view view = load(image);
    if (!view.error.empty()) {
        return "--from: " + view.error;
    }
    for (const auto &[name, value] : view.options) {
        // These two are flags, which the test of the syntax below would skip, so they are handled
        // first. An image can therefore also turn slots off again when it names --colours.
        if (name == "--slots" || name == "--colours") {
            target.options.slots = name == "--slots";
            continue;
        }
        // Also a flag, taken by hand for the same reason.
        if (name == "--render3d") {
            target.options.space = space_output::picture;
            continue;
        }
        const render_option *option = find_render_option(name);
        // Names not in the table, the remaining flags and --from, whose rule has no reader, are
        // passed over without an error. Skipping --from also means that one image cannot send the
        // parser on to load another.
        if (option == nullptr || option->syntax.empty() || !option->rule.read) {
            continue;
        }
        // Stored values go through the same readers and limits as typed ones, so an image cannot
        // bring in a value that the command line would refuse.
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
    // The search goes on behind the inserted value, so a value that contains `name` is not
    // replaced again. render_usage depends on this: it replaces a line break by a line break and
    // spaces, which would otherwise go on for ever. `name` must not be empty, as an empty text is
    // found at each step.
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

// The format of OUTPUT from its extension if --format was not given, and whether it can hold
// the image; an error or an empty string.
std::string format_error(option_target &target) {
    render_options &o = target.options;
    // A mesh is settled first and returns on its own path: its two formats come from the extension
    // alone, "-" has no extension to go by and is refused, and the PGM checks further down do not
    // concern it.
    if (o.space == space_output::mesh) {
        if (target.format_given) {
            return "--mesh writes PLY or STL, as OUTPUT's extension says: --format cannot go with "
                   "it";
        }
        if (ends_with_ignoring_case(o.output, ".ply")) {
            o.format = image_format::ply;
        } else if (ends_with_ignoring_case(o.output, ".stl")) {
            o.format = image_format::stl;
        } else {
            return "--mesh: OUTPUT " + quoted(o.output, quoted_name_limit) +
                   " must end in .ply or .stl, the mesh's format";
        }
        return {};
    }
    // Standard output has no extension, so "-" means PNG. With --format given the extension is not
    // looked at, and "--format pgm x.png" writes a PGM under that name.
    if (!target.format_given) {
        if (o.output == "-" || ends_with_ignoring_case(o.output, ".png")) {
            o.format = image_format::png;
        } else if (ends_with_ignoring_case(o.output, ".pgm")) {
            o.format = image_format::pgm;
        } else {
            return "cannot tell the format of OUTPUT " + quoted(o.output, quoted_name_limit) +
                   " from its extension: use --format png or --format pgm";
        }
    }
    // PGM has one channel, which suits the slots and palettes 0 and 1, the two grey ramps.
    // Stitching is left out of this test because the view comes from its bands and not from these
    // options. A view with gradients passes here and is refused by colouring_error, which can name
    // the real cause.
    if (o.format == image_format::pgm && !o.stitch && !o.slots && o.view.palette > 1 &&
        o.view.colours.is_default()) {
        return "--format pgm writes grey images: use --slots or --palette 0 or 1 with it";
    }
    if (o.format == image_format::pgm && o.space == space_output::picture) {
        return "--render3d draws in colour: use --format png";
    }
    // The place of a band travels in the PNG's text chunks, and --stitch needs it to put the bands
    // in order. "0/1" is the whole image, so it stays allowed.
    if (o.format == image_format::pgm && o.band_count > 1) {
        return "--band writes PNG, which keeps the band's place: use --format png with it";
    }
    return {};
}

// The checks of --stitch: band images and no view of its own.
std::string stitch_error(option_target &target, const std::vector<std::string> &operands) {
    // target.given holds the names the user typed, --stitch itself among them, which is why it
    // appears in the exceptions. --from is refused like the other view options.
    for (const std::string &name : target.given) {
        if (name != "--stitch" && name != "--format" && name != "--quiet") {
            return "--stitch takes the view from its bands: " + name +
                   " cannot go with it, only --format and --quiet";
        }
    }
    if (operands.empty()) {
        return "--stitch needs the band images after its OUTPUT";
    }
    // The bands are kept in the order they were typed. stitches_volume looks at the first of them,
    // so this has to be filled before that is called.
    target.options.bands = operands;
    return {};
}

// The checks of --scan and --scan-merge, and the scan's own defaults for what was not given: the
// whole 0..4 square at 128 x 128 and 256 iterations. An error or an empty string.
std::string scan_error(option_target &target, const std::vector<std::string> &operands) {
    render_options &o = target.options;
    scan_settings &s = o.scan;
    // Looks for the exact name among the typed options. The defaults at the end depend on it: they
    // go by whether an option was typed and not by its value, so an explicit --size equal to the
    // usual default is respected.
    const auto given = [&](const char *name) {
        return std::find(target.given.begin(), target.given.end(), name) != target.given.end();
    };
    if (s.scan && s.merge) {
        return "--scan and --scan-merge cannot go together";
    }
    // These lists say what is allowed, not what is refused, so an option added to the table is
    // refused with a scan until it is entered here. --from is in neither list: a scan takes no
    // stored view.
    const std::vector<std::string> with_both = {
        "--scan", "--scan-merge", "--scan-sheet", "--scan-best", "--size", "--threads", "--quiet"};
    const std::vector<std::string> with_scan = {
        "--scan-length", "--scan-list",  "--scan-grid", "--a",     "--b",
        "--c",           "--iterations", "--warm-up",   "--morph", "--first-x",
        "--contrast",    "--palette",    "--band"};
    for (const std::string &name : target.given) {
        // The second list counts only for --scan. A merge works on finished tables, so it accepts
        // nothing that would choose candidates or change how they are rendered.
        const bool allowed =
            std::find(with_both.begin(), with_both.end(), name) != with_both.end() ||
            (s.scan && std::find(with_scan.begin(), with_scan.end(), name) != with_scan.end());
        if (!allowed) {
            return name + " cannot go with " + (s.scan ? "--scan" : "--scan-merge");
        }
    }
    if (given("--scan-length") && given("--scan-list")) {
        return "--scan-length and --scan-list cannot go together: the candidates are one or the "
               "other";
    }
    // An empty name names no file: it is no OUTPUT and no table.
    if (std::find(operands.begin(), operands.end(), std::string()) != operands.end()) {
        return s.scan ? "--scan needs OUTPUT, the CSV table it writes, not an empty name"
                      : "--scan-merge needs the tables to merge and then OUTPUT, none an empty "
                        "name";
    }
    // Exactly one operand for a scan. With none the first message applies; with two or more,
    // operands[1] exists and is the one reported.
    if (s.scan && operands.size() != 1) {
        return operands.empty() ? "--scan needs OUTPUT, the CSV table it writes"
                                : "unexpected argument " + quoted(operands[1], quoted_name_limit) +
                                      ": --scan writes one OUTPUT";
    }
    // A merge needs at least one table and the output, hence two operands at the least.
    if (s.merge && operands.size() < 2) {
        return "--scan-merge needs the tables to merge and then OUTPUT, the CSV table it writes";
    }
    // The counts tested above make sure that there is a last operand to read here.
    o.output = operands.back();
    if (s.merge) {
        // All operands but the last are inputs: "a.csv b.csv out.csv" merges a.csv and b.csv into
        // out.csv.
        s.tables.assign(operands.begin(), operands.end() - 1);
    }
    // Equal names are caught first, then other spellings of the same file, since the sheet and the
    // table would otherwise overwrite each other.
    if (!s.sheet.empty() && (s.sheet == o.output || same_output(s.sheet, o.output))) {
        return "--scan-sheet: FILE must not be OUTPUT";
    }
    // From here on the scan's own defaults replace those of a single render, but only where the
    // user typed nothing. This has to come after parsing, as --scan may stand anywhere among the
    // other options.
    if (!given("--size")) {
        o.width = o.height = 128;
    }
    if (!given("--a")) {
        o.view.a_min = 0.0;
        o.view.a_max = 4.0;
    }
    if (!given("--b")) {
        o.view.b_min = 0.0;
        o.view.b_max = 4.0;
    }
    if (!given("--iterations")) {
        o.view.iterations = 256;
    }
    return {};
}

// Whether `name` holds exactly one frame number: %d, or %0Nd with N from 1 to 9.
bool holds_frame_number(const std::string &name) {
    // A second % anywhere fails the test, "%%" included, so the name that later goes to frame_file
    // holds one number and no other conversion.
    const std::size_t at = name.find('%');
    if (at == std::string::npos || name.find('%', at + 1) != std::string::npos) {
        return false;
    }
    std::size_t end = at + 1;
    // Traced for "film-%05d.png": after the % comes 0, then a width digit from 1 to 9, then d, so
    // it passes. "%5d" fails because its width has no leading 0, "%00d" because 0 is no width, and
    // "%010d" because a second width digit stands where the d must be.
    if (end < name.size() && name[end] == '0') {
        ++end;
        if (end >= name.size() || name[end] < '1' || name[end] > '9') {
            return false;
        }
        ++end;
    }
    // The bounds test comes first, since a name may end right after the % or after the width.
    return end < name.size() && name[end] == 'd';
}

// Whether the exponents would go to OUTPUT's file, which one of the two would overwrite: named
// alike, or under another spelling (./o.png, a link, a film's %01d beside %d), frame by frame.
std::string exponents_error(const render_options &o) {
    if (o.exponents.empty()) {
        return {};
    }
    if (o.exponents == o.output) {
        return "--exponents: FILE must not be OUTPUT";
    }
    // A single image goes through the loop below as one round in which the names are used as they
    // are. A frame of -1 or lower means that --frame was not given.
    const bool film = o.frames > 0;
    // With --frames 100 --frame 7 only frame 7 is compared, as no other is written; without
    // --frame the loop covers 0 to 99. Two patterns that meet at some frame outside the ones
    // rendered do no harm.
    const int first = !film ? 0 : o.frame >= 0 ? o.frame : 0;
    const int end = !film ? 1 : o.frame >= 0 ? o.frame + 1 : o.frames;
    for (int i = first; i < end; ++i) {
        // The frame numbers are put in before the comparison because patterns that differ as texts
        // can give the same file: "o-%d.png" and "o-%01d.png" both become "o-0.png" for frame 0.
        // view_error has made sure before this call that both names hold a frame number.
        const std::string output = film ? frame_file(o.output, i) : o.output;
        const std::string exponents = film ? frame_file(o.exponents, i) : o.exponents;
        if (output == exponents) {
            return "--exponents: FILE must not be OUTPUT: frame " + std::to_string(i) +
                   " would write both to " + quoted(output, quoted_name_limit);
        }
        // The names differ here, but they may still lead to one file, so the files themselves are
        // compared.
        if (same_output(output, exponents)) {
            return "--exponents: FILE must not be OUTPUT: " + quoted(exponents, quoted_name_limit) +
                   " is the file " + quoted(output, quoted_name_limit) +
                   (film ? " of frame " + std::to_string(i) : std::string());
        }
    }
    return {};
}

// What --colour-from cannot go with; an error or an empty string.
std::string colour_from_error(const render_options &o) {
    if (o.colour_from.empty()) {
        return {};
    }
    // Colouring is not linear: the colour of an averaged exponent is not the average of the
    // samples' colours. The field holds one exponent for each pixel, so the supersampled image
    // cannot be got back from it.
    if (o.supersample > 1) {
        return "--colour-from: FILE holds the means of each pixel's samples, which cannot be "
               "coloured as the samples are: use --supersample 1";
    }
    if (o.frames > 0) {
        return "--colour-from colours one image: it cannot go with --frames";
    }
    if (!o.exponents.empty()) {
        return "--colour-from reads the exponents: --exponents cannot go with it";
    }
    // The field is read row by row while the image is written, so the two must not be the same
    // file under any spelling.
    if (o.colour_from == o.output || same_output(o.colour_from, o.output)) {
        return "--colour-from: FILE must not be OUTPUT";
    }
    return {};
}

// The checks of a colouring against the other options; an error or an empty string. The parts
// that only a gradient uses are refused when given without one, which would change nothing; from
// an image they are taken as they are.
std::string colouring_error(const option_target &target) {
    const render_options &o = target.options;
    const colouring &c = o.view.colours;
    // True when exactly one side has stops. The message names the option that was used first and
    // the one it lacks second. Past this point both gradients are there or neither is.
    if (c.order.empty() != c.chaos.empty()) {
        return std::string(c.order.empty() ? "--chaos-colours" : "--order-colours") +
               " goes with " + (c.order.empty() ? "--order-colours" : "--chaos-colours") +
               ": a colouring has a gradient on each side, or none";
    }
    if (c.is_default() && !o.colour_from.empty()) {
        return "--colour-from colours with gradients: give --order-colours and --chaos-colours "
               "with it";
    }
    if (c.is_default()) {
        // Only what is given after the last --from stands: what came before it is replaced. A
        // value at its default changes nothing, as in the options of a band's stored view.
        const colouring plain;
        const std::pair<const char *, bool> parts[] = {
            {"--mapping", c.mapping != plain.mapping},
            {"--cycles", c.cycles != plain.cycles},
            {"--relief", c.relief != plain.relief},
            {"--nan-colour", c.nan_colour != plain.nan_colour}};
        std::string named;
        // The walk goes backwards from the end and stops at the last --from. As `named` is
        // overwritten at each match, it ends up as the earliest typed option after that --from:
        // with --cycles and then --mapping both changed, the message names --cycles.
        for (auto name = target.given.rbegin(); name != target.given.rend() && *name != "--from";
             ++name) {
            for (const auto &[part, changed] : parts) {
                // Two conditions must hold: the option was typed and its value differs from a
                // plain colouring's. A part that came from the image alone is not among the typed
                // names and so passes without complaint.
                if (changed && *name == part) {
                    named = *name;
                }
            }
        }
        if (!named.empty()) {
            return named +
                   " colours with gradients: give --order-colours and --chaos-colours with it";
        }
        return {};
    }
    // The engine's one check of a whole colouring, which the options' own limits keep to.
    if (const std::string error = colouring_error(c); !error.empty()) {
        return "the colouring: " + error;
    }
    // From here on the view has gradients, so outputs that hold no colour are refused. The format
    // tested below is final by now, because format_error runs before this function.
    if (o.slots) {
        return "--slots writes the slots, which a colouring does not colour: give --colouring "
               "with a palette's name (Palette1 to Palette4) with it";
    }
    if (o.format == image_format::pgm) {
        return "--format pgm writes grey images, and a colouring is in colour: use --format png";
    }
    return colour_from_error(o);
}

// The checks of --volume against the other options, once all are read; an error or an empty
// string. A volume holds exponents at its lattice's points: nothing that makes or colours an
// image's pixels goes with it.
std::string volume_error(const option_target &target) {
    const render_options &o = target.options;
    // Without a volume the only thing to do is to refuse the settings that mean nothing on their
    // own. A range of c is let through for a picture or a mesh, whose box needs it.
    if (o.slices == 0) {
        if (o.c_range && o.space == space_output::none) {
            return "--c: C_MIN:C_MAX is the range of a volume's slices, for --volume; an image "
                   "has one c";
        }
        // An image's stored view names the default, which changes nothing.
        if (o.volume_type != render_options{}.volume_type) {
            return "--exponent-type goes with --volume";
        }
        return {};
    }
    if (o.space == space_output::picture) {
        // Refused with the picture's other checks.
        return {};
    }
    if (!o.c_range) {
        return "--volume needs --c C_MIN:C_MAX, the range of its slices of c";
    }
    // A volume's values belong to points and not to areas, so there are no samples to average.
    if (o.supersample > 1) {
        return "--volume holds the exponents at its lattice's points, which --supersample would "
               "average: use --supersample 1";
    }
    if (o.frames > 0 || o.to_given || o.c_to_given || o.frame >= 0) {
        return "--volume writes one array: it cannot go with --frames, --to, --c-to or --frame";
    }
    if (!o.exponents.empty() || !o.colour_from.empty()) {
        return std::string("--volume writes the exponents to OUTPUT: ") +
               (o.exponents.empty() ? "--colour-from" : "--exponents") + " cannot go with it";
    }
    // What follows concerns the .npy output and its bands. A mesh uses the volume only as its
    // lattice and has its own format, so it leaves here; space_error refuses bands for it.
    if (o.space == space_output::mesh) {
        return {};
    }
    if (target.format_given) {
        return "--format: --volume writes a NumPy array, to an OUTPUT ending in .npy or -";
    }
    if (o.output != "-" && !npy_name(o.output)) {
        return "--volume writes a NumPy array: OUTPUT " + quoted(o.output, quoted_name_limit) +
               " must end in .npy, or be -";
    }
    // --band splits a volume by slices and not by rows, so N is held against the slices. The test
    // against the height in view_error is not reached for a volume, since parse_render_options
    // returns before it.
    if (o.band_count > o.slices) {
        return "--band: " + std::to_string(o.band_count) + " bands of " + std::to_string(o.slices) +
               " slices: N must be at most the volume's slices";
    }
    return {};
}

// The checks of --render3d and --mesh, and of the options that only they take; an error or an
// empty string.
std::string space_error(const option_target &target) {
    const render_options &o = target.options;
    // A value at its default changes nothing, as in the options of a band's stored view.
    const render_options defaults;
    if (o.space == space_output::none) {
        // The names in this list must be in the option table and have a value_of, as the lookup
        // below is used without a test for null. They are the valued options that only a picture
        // or a mesh reads.
        for (const char *name : {"--threshold", "--azimuth", "--elevation", "--distance", "--fov",
                                 "--march-steps", "--light"}) {
            const value_rule &rule = find_render_option(name)->rule;
            // Comparing the written texts lets one loop serve numbers, counts and the light's pair
            // of angles alike.
            if (rule.value_of(o) != rule.value_of(defaults)) {
                return std::string(name) + " goes with --render3d or --mesh";
            }
        }
        // Neither of these has a value_of to compare, so their fields are tested directly.
        if (o.vertex_colours || !o.volume_from.empty()) {
            return std::string(o.vertex_colours ? "--vertex-colours" : "--volume-from") +
                   " goes with --mesh";
        }
        return {};
    }
    const bool picture = o.space == space_output::picture;
    const std::string what = picture ? "--render3d" : "--mesh";
    if (!o.c_range) {
        return what + " needs --c C_MIN:C_MAX, the rates c of its box";
    }
    // The option readers let MIN equal MAX, which gives an image of a single rate but a box
    // without volume. All three axes therefore have to be strictly ordered here.
    if (!(o.view.a_min < o.view.a_max && o.view.b_min < o.view.b_max && o.view.c < o.c_max)) {
        return what + " needs a box: --a, --b and --c with each MIN below its MAX";
    }
    if (o.slots || !o.exponents.empty() || !o.colour_from.empty()) {
        return what +
               " draws no slots or exponents: --slots, --exponents and --colour-from cannot go "
               "with it";
    }
    // The two kinds need opposite things: a picture evaluates the field itself and refuses a
    // lattice, while a mesh cannot do without one. The nested choices in the messages name the
    // first offending option in the order tested.
    if (picture) {
        if (o.slices > 0 || o.vertex_colours || !o.volume_from.empty()) {
            return std::string(o.slices > 0       ? "--volume"
                               : o.vertex_colours ? "--vertex-colours"
                                                  : "--volume-from") +
                   " goes with --mesh: --render3d marches the field itself";
        }
        if (o.to_given || o.c_to_given) {
            return std::string(o.to_given ? "--to" : "--c-to") +
                   " cannot go with --render3d, whose --frames turn the camera round the box";
        }
    } else {
        if (o.slices == 0) {
            return "--mesh needs --volume N1xN2xN3, the lattice its surface is found on";
        }
        if (o.band_count > 1) {
            return "--band cannot go with --mesh, which writes one whole mesh: the volume's bands "
                   "go to .npy files";
        }
        // This relies on format_error having set the format from the extension already; run
        // earlier, it would see the default format and let a .stl pass.
        if (o.vertex_colours && o.format == image_format::stl) {
            return "--vertex-colours: an STL file holds no colours: write a .ply";
        }
        // The volume is the mesh's input, so writing the mesh over it is refused whether the names
        // are equal or merely lead to the same file.
        if (!o.volume_from.empty() &&
            (o.volume_from == o.output || same_output(o.volume_from, o.output))) {
            return "--volume-from: FILE must not be OUTPUT";
        }
    }
    // The last test goes to the code that draws the space, after the conflicts above have been
    // settled; its message only gets the option's name put in front.
    if (const std::string problem = space_problem(o); !problem.empty()) {
        return what + ": " + problem;
    }
    return {};
}

// The checks between options, once all are read; an error or an empty string.
std::string view_error(const render_options &o) {
    // More bands than rows would leave a band empty: with 3 rows in 4 bands, band 0 would run from
    // row 0 to row 1 x 3 / 4 = 0, which is no row at all.
    if (o.band_count > o.height) {
        return "--band: " + std::to_string(o.band_count) + " bands of " + std::to_string(o.height) +
               " rows: N must be at most the image height";
    }
    // 0 frames means a single image, so the settings of a film are refused. When several are
    // given, the message names the first in the order --to, --c-to, --frame.
    if (o.frames == 0) {
        if (o.to_given || o.c_to_given || o.frame >= 0) {
            return std::string(o.to_given     ? "--to"
                               : o.c_to_given ? "--c-to"
                                              : "--frame") +
                   " goes with --frames";
        }
        return exponents_error(o);
    }
    // A film needs something that changes from frame to frame. For a picture that is the camera,
    // which turns without a target being given.
    if (!o.to_given && !o.c_to_given && o.space != space_output::picture) {
        return "--frames needs --to, the region of its last frame, or --c-to, its rate c";
    }
    // The option's own reader only knows the largest film allowed, so the number is held against
    // the actual count here. A frame that was not given is negative and passes.
    if (o.frame >= o.frames) {
        return "--frame: expected a frame of the " + std::to_string(o.frames) + ", 0 to " +
               std::to_string(o.frames - 1) + ", got " + std::to_string(o.frame);
    }
    if (!holds_frame_number(o.output)) {
        return "--frames: OUTPUT " + quoted(o.output, quoted_name_limit) +
               " must hold the frame number once, as %d or %05d: film-%05d.png";
    }
    if (!o.exponents.empty() && !holds_frame_number(o.exponents)) {
        return "--frames: the FILE of --exponents must hold the frame number once, as %d or "
               "%05d";
    }
    // Has to come last: comparing the files frame by frame puts numbers into both names, which the
    // two tests above have shown to be possible.
    return exponents_error(o);
}

}  // namespace

// The one list of options, from which the parser, the help and the printed command line all work.
// It is built on the first call and lives until the program ends, so pointers to its entries stay
// valid.
const std::vector<render_option> &render_option_table() {
    // The order of the entries is the order of the help and of render_command_line's output. An
    // empty syntax marks an option without a value. A null keyword keeps an option out of the
    // printed command line, and the flag after the rule leaves it out while it has its default. An
    // entry's help may use {default} only if its rule has a value_of; otherwise the braces would
    // be printed.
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
        {"--c", "C",
         "rate c of the sequence's C-steps, the same at every pixel (default\n"
         "{default}); clamped as --b's ends are; C_MIN:C_MAX with --volume, and\n"
         "for --render3d's box",
         "Kestrova c", rate_c(), true},
        {"--iterations", "N", "steps per pixel, {limits} (default {default})",
         "Kestrova iterations", whole_number(0, max_iterations, true, &lyap_view::iterations)},
        {"--sequence", "S",
         "the rates' order: {limits}, in either case, repeated, A for a,\n"
         "B for b, C for c (default {default}); or a text that expands to them,\n"
         "with counts and groups, A5B5, (AB)40C, ((AB)3C)2, or generated,\n"
         "thue-morse:N, fibonacci:N or random:SEED:N[:P], N letters, random's\n"
         "A with probability P (0.5 by default) and B otherwise; spaces may\n"
         "stand between items; a PNG keeps the text beside the letters",
         "Kestrova sequence", sequence_text_rule(), true, "Kestrova sequence text"},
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
        {"--colouring", "NAME",
         "a named colouring, which sets all that the options below set (they\n"
         "change it after it):\n{limits}",
         nullptr, colouring_preset()},
        {"--order-colours", "S",
         "the gradient of order, exponents up to 0: {limits}, as #rrggbb evenly\n"
         "spaced, or each as #rrggbb@POSITION, 0 to 1, none below the one before;\n"
         "with --chaos-colours it colours the exponents instead of the palette\n"
         "(default {default}: the palette's slots)",
         "Kestrova order colours", gradient_stops(&colouring::order), true},
        {"--chaos-colours", "S",
         "the gradient of chaos, exponents above 0, as --order-colours (default {default})",
         "Kestrova chaos colours", gradient_stops(&colouring::chaos), true},
        {"--mapping", "M",
         "a gradient's place of |exponent| L (default {default}): linear, L x C / 256\n"
         "up to 1; exp, 1 - e^(-L x C / 128), C the contrast; equalise, the share of\n"
         "a 256 x 256 lattice of the view's samples of that sign at most L (a small\n"
         "render of its own, the same whatever the size, band or --colour-from)",
         "Kestrova mapping", colour_mapping_name(), true},
        {"--cycles", "K",
         "run each gradient K times over its side, {limits} (default {default}: once)",
         "Kestrova cycles", cycle_count(), true},
        {"--relief", "A,H,S",
         "light from azimuth A (degrees clockwise from up) and altitude H on the\n"
         "exponents taken as heights, the shade taking a share S of the colour;\n"
         "{limits} (default {default}: none)",
         "Kestrova relief", relief_lighting(), true},
        {"--nan-colour", "C",
         "the colour #rrggbb of an exponent that is not a number (default {default})",
         "Kestrova NaN colour", nan_colour(), true},
        {"--threads", "T",
         "worker threads, {limits} (default: the processors available);\n"
         "the image is what T workers of the program produce",
         "Kestrova threads", whole_number(1, max_workers, false, &render_options::threads)},
        {"--supersample", "K",
         "each pixel the mean of K x K pixels of the K times larger image, {limits}\n"
         "(default {default}): colours are averaged in linear light, slots as numbers",
         "Kestrova supersample",
         whole_number(1, max_supersample, false, &render_options::supersample), true},
        {"--band", "I/N",
         "write only band I of N horizontal bands, the rows split as evenly as\n"
         "possible ({limits}); a PNG keeps its place, for --stitch",
         "Kestrova band", band_of_bands(), true},
        {"--stitch", "OUTPUT",
         "write to OUTPUT the whole image of the band images given instead of\n"
         "OUTPUT, in any order: every band of one view, each once",
         nullptr, stitch_output()},
        {"--frames", "F",
         "render a film of F frames ({limits}) from the view to the region of\n"
         "--to, the centre moving linearly and the size shrinking geometrically,\n"
         "or through c to --c-to, or both;\n"
         "OUTPUT holds the frame number, from 0, as %d or %05d: film-%05d.png",
         nullptr, whole_number(1, max_frames, false, &render_options::frames)},
        {"--to", "REGION", "the region of the last frame of --frames, as A_MIN:A_MAX,B_MIN:B_MAX",
         nullptr, target_region()},
        {"--c-to", "C",
         "the rate c of the last frame of --frames, c moving linearly: frame i of F\n"
         "at c + i / (F - 1) x (C - c); with or without --to",
         nullptr, last_c()},
        {"--frame", "I", "render only frame I of --frames, from 0", nullptr,
         whole_number(0, max_frames - 1, false, &render_options::frame)},
        {"--exponents", "FILE",
         "also write each pixel's exponent as float64 to FILE, a NumPy .npy array\n"
         "of rows, NaN where the exponent is not a number; the mean of the K x K\n"
         "pixels with --supersample; with --frames, FILE holds the frame number too",
         nullptr, file_name(&render_options::exponents)},
        {"--colour-from", "FILE",
         "colour the exponents in FILE, a .npy array that --exponents wrote for\n"
         "this view at this size, instead of rendering them: the same image, with\n"
         "--band the band's rows of it; needs a gradient, and --supersample 1\n"
         "(equalise still renders its small lattice of samples)",
         nullptr, file_name(&render_options::colour_from)},
        {"--volume", "N1xN2xN3",
         "write the exponent at every point of a lattice of N1 columns of a,\n"
         "N2 rows of b and N3 slices of c ({limits}) to OUTPUT, a NumPy .npy array\n"
         "of shape (N3, N2, N1) in C order, NaN where the exponent is not a number;\n"
         "needs --c C_MIN:C_MAX: slice k at c = C_MIN + dc + ... + dc (k times),\n"
         "dc = (C_MAX - C_MIN) / N3, each slice the exponents of --threads 1 at\n"
         "that c; --band I/N writes slices, for --stitch",
         "Kestrova volume", volume_lattice(), true},
        {"--exponent-type", "T",
         "the type of --volume's values, float32 or float64 (default {default})",
         "Kestrova exponent type", volume_value_type(), true},
        {"--scan", "",
         "rank candidates into OUTPUT, a CSV table: every pattern of A and B up\n"
         "to --scan-length taken once under rotation, or the sequences of\n"
         "--scan-list, over the region (default 0:4 for --a and --b), each\n"
         "rendered at --size (default 128x128) and --iterations (default 256)\n"
         "and scored by its border of order and chaos; --band I/N takes\n"
         "candidates I, I + N, ..., which --scan-merge ranks together",
         nullptr, flag([](render_options &o) { o.scan.scan = true; })},
        {"--scan-length", "L", "the longest pattern of --scan, {limits} (default {default})",
         nullptr, scan_number(1, 20, &scan_settings::length)},
        {"--scan-list", "FILE",
         "the sequences of --scan: one a line, as --sequence takes them, text\n"
         "after # a comment",
         nullptr, scan_file(&scan_settings::list)},
        {"--scan-grid", "G",
         "each sequence of --scan over G x G tiles of the region, {limits}\n"
         "(default {default})",
         nullptr, scan_number(1, 64, &scan_settings::grid)},
        {"--scan-merge", "",
         "rank the rows of the tables TABLE.csv... of --scan into OUTPUT, as one\n"
         "scan of all their candidates: kestrova-render --scan-merge TABLE.csv...\n"
         "OUTPUT",
         nullptr, flag([](render_options &o) { o.scan.merge = true; })},
        {"--scan-sheet", "FILE",
         "also write a contact sheet of the best candidates to FILE, a PNG,\n"
         "each at --size with its rank, sequence and region",
         nullptr, scan_file(&scan_settings::sheet)},
        {"--scan-best", "K", "the candidates on the contact sheet, {limits} (default {default})",
         nullptr, scan_number(1, 256, &scan_settings::best)},
        {"--render3d", "",
         "draw the three-rate space instead: the solid where the exponent lies\n"
         "below --threshold over a from --a, b from --b and c from --c, seen from\n"
         "the camera and lit by the light below, chaos transparent; a PNG of --size,\n"
         "with --supersample, --band and, as a turntable round the box, --frames",
         nullptr, flag([](render_options &o) { o.space = space_output::picture; })},
        {"--mesh", "",
         "write the solid's surface instead, as a closed mesh, to OUTPUT, a binary\n"
         "PLY (.ply) or STL (.stl) file: the volume of --volume over the box,\n"
         "marched by tetrahedra, normals from the field's gradient",
         nullptr, flag([](render_options &o) { o.space = space_output::mesh; })},
        {"--volume-from", "FILE",
         "mesh the exponents in FILE, a float32 or float64 .npy array that --volume\n"
         "wrote for this view, its bands stitched or not, instead of computing them",
         nullptr, file_name(&render_options::volume_from)},
        {"--vertex-colours", "",
         "give a PLY mesh's vertices the colour the view's colouring gives the\n"
         "exponent inside the surface beside them",
         nullptr, flag([](render_options &o) { o.vertex_colours = true; })},
        {"--threshold", "T", "the solid is where the exponent lies below T (default {default})",
         "Kestrova threshold", picture_number(&picture_settings::threshold), true},
        {"--azimuth", "A",
         "the camera's direction from the box's centre, degrees about the c axis\n"
         "from a towards b (default {default})",
         "Kestrova azimuth", picture_number(&picture_settings::azimuth), true},
        {"--elevation", "E", "the camera's height above the a-b plane, degrees (default {default})",
         "Kestrova elevation", picture_number(&picture_settings::elevation), true},
        {"--distance", "D",
         "the camera's distance from the box's centre in half-diagonals of the\n"
         "box, above 0 up to 1e6 (default {default})",
         "Kestrova distance", picture_number(&picture_settings::distance), true},
        {"--fov", "F", "the picture's height in degrees of view, 0 to 180 (default {default})",
         "Kestrova field of view", picture_number(&picture_settings::field_of_view), true},
        {"--march-steps", "N",
         "the march's steps across the box, {limits}: more show thinner sheets of\n"
         "the solid and take longer (default {default})",
         "Kestrova march steps", picture_count(&picture_settings::steps, 1, 65536), true},
        {"--light", "AZ:EL", "the direction towards the light, as the camera's (default {default})",
         "Kestrova light", light_direction(), true},
        {"--quiet", "", "show no progress on a terminal", nullptr,
         flag([](render_options &o) { o.quiet = true; })},
        {"--slots", "", "write the exponent slots 0 to 255 as 8-bit grey, not colours", nullptr,
         flag([](render_options &o) { o.slots = true; })},
        {"--colours", "", "write the palette's colours (the default; undoes --slots)", nullptr,
         flag([](render_options &o) { o.slots = false; })},
        {"--format", "png|pgm",
         "png (a palette's indices, RGB if supersampled, grey for --slots)\n"
         "or binary 8-bit pgm; pgm holds grey only: the slots, or palette 0 or 1\n"
         "(default: from OUTPUT's extension, .png or .pgm; png for -)",
         nullptr, output_format()},
        {"--help", "", "show this text", nullptr, flag([](render_options &o) { o.help = true; })},
        {"--version", "", "show the version", nullptr,
         flag([](render_options &o) { o.version = true; })},
    };
    return table;
}

parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads,
                                   const view_loader &load) {
    // Works in two passes: the loop reads each argument and applies it at once, then the checks
    // between options run, when their order no longer matters. The first error ends the work, and
    // its text is what tells the caller that the options are not to be used.
    parse_outcome outcome;
    render_options &o = outcome.options;
    // Set before the loop, so that --threads or a stored view can still replace it.
    o.threads = default_threads;
    // The target refers to outcome.options and holds no copy, so what the readers and checks write
    // is what the caller receives.
    option_target target{o, false, {}};
    std::vector<std::string> operands;
    bool options_ended = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // An argument is an operand if it comes after "--", is "-" itself, is empty, or does not
        // start with a dash. Empty ones are kept so that the later checks can refuse them with a
        // fitting message.
        if (options_ended || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Only the first = separates, so "--exponents=a=b.npy" gives the value "a=b.npy". Without
        // one, equals is npos and substr returns the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const render_option *option = find_render_option(name);
        if (option == nullptr) {
            outcome.error = "unknown option " + quoted(name);
            return outcome;
        }
        std::string value;
        // Even "--slots=" with nothing behind it is refused: the presence of the = counts, not the
        // text after it.
        if (option->syntax.empty()) {
            if (equals != std::string::npos) {
                outcome.error = name + " takes no value";
                return outcome;
            }
        } else if (equals != std::string::npos) {
            // The text after the = is the value even when it is empty, and the next argument is
            // not used in its place; the option's reader decides about the empty text.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, without a look at its first character, so
            // negative numbers work: in "--morph -1" the -1 is a value and not an unknown option.
            value = args[++i];
        } else {
            outcome.error = name + " needs a value";
            return outcome;
        }
        // Names are recorded in the order typed, repeats included. colouring_error relies on that
        // order to find what came after the last --from.
        target.given.push_back(name);
        // A rule without a reader belongs to --from, the one option whose value stands for a whole
        // set of others. Applying that set here, in its turn, is what lets options after --from
        // change what the image stored.
        outcome.error =
            option->rule.read ? apply(target, *option, value) : apply_stored(target, load, value);
        if (!outcome.error.empty()) {
            return outcome;
        }
    }

    // No OUTPUT is needed to show a text, so the remaining checks are skipped. An error in the
    // options themselves has already been returned by the loop.
    if (o.help || o.version) {
        return outcome;
    }
    // A scan has operands, defaults and conflicts of its own, so it leaves here and none of the
    // image checks below see it.
    if (o.scan.scan || o.scan.merge) {
        outcome.error = scan_error(target, operands);
        return outcome;
    }
    // A scan's option without the scan would otherwise be dropped, and the view rendered instead.
    for (const std::string &name : target.given) {
        // "--scan" alone does not start with "--scan-", so this catches just the options that go
        // with a scan.
        if (name.starts_with("--scan-")) {
            outcome.error =
                name + " goes with --scan" +
                (name == "--scan-sheet" || name == "--scan-best" ? " or --scan-merge" : "");
            return outcome;
        }
    }
    // OUTPUT was given with the option, so the operands are bands here, and this has to come
    // before the check that allows a single operand.
    if (o.stitch) {
        outcome.error = stitch_error(target, operands);
        // The question depends on the bands that stitch_error stores, so it is asked only after
        // that has succeeded. Bands of a volume have a fixed format and skip format_error, which
        // would not know the .npy extension.
        if (outcome.error.empty() && stitches_volume(o)) {
            if (target.format_given) {
                outcome.error = "--format: the bands are a volume's, a NumPy array";
            }
        } else if (outcome.error.empty()) {
            outcome.error = format_error(target);
        }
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
    // Runs before format_error because an OUTPUT in .npy is right for a volume and would be
    // refused there as an unknown extension.
    outcome.error = volume_error(target);
    // A plain volume is finished here, with or without an error, as the rest concerns pixels and
    // colours. A mesh that has a lattice goes on to the checks below.
    if (o.slices > 0 && o.space == space_output::none) {
        return outcome;
    }
    // The order matters: the colouring and space checks read the format that format_error settles.
    // Each step runs only if there is no error yet, so the first message is the one returned.
    if (outcome.error.empty()) {
        outcome.error = format_error(target);
    }
    if (outcome.error.empty()) {
        outcome.error = colouring_error(target);
    }
    if (outcome.error.empty()) {
        outcome.error = space_error(target);
    }
    if (outcome.error.empty()) {
        outcome.error = view_error(o);
    }
    return outcome;
}
// Names must match exactly; shortened forms are not recognised. The result is null for an unknown
// name and otherwise points into the table, so it may be kept.
const render_option *find_render_option(const std::string &name) {
    for (const render_option &option : render_option_table()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

bool npy_name(const std::string &name) { return ends_with_ignoring_case(name, ".npy"); }

bool stitches_volume(const render_options &options) {
    // Standard output has no name to judge by, so then the first band's name decides for the whole
    // set.
    return npy_name(options.output) ||
           (options.output == "-" && !options.bands.empty() && npy_name(options.bands.front()));
}

std::string render_usage() {
    constexpr std::size_t help_column = 21;
    const render_options defaults;
    std::string usage = R"(Usage: kestrova-render [options] OUTPUT
       kestrova-render --stitch OUTPUT BAND.png...
       kestrova-render --volume N1xN2xN3 --c C_MIN:C_MAX [options] OUTPUT.npy
       kestrova-render --stitch OUTPUT.npy BAND.npy...
       kestrova-render --scan [options] OUTPUT.csv
       kestrova-render --scan-merge TABLE.csv... OUTPUT.csv
Renders a view of the Lyapunov fractal to OUTPUT, a file name or - for standard output.

)";
    for (const render_option &option : render_option_table()) {
        // The limits and the default go in before the line breaks are indented further down, so a
        // filled-in text with several lines, such as the list of colourings, is indented too.
        std::string help = replaced(option.help, "{limits}", option.rule.limits);
        if (option.rule.value_of) {
            help = replaced(help, "{default}", option.rule.value_of(defaults));
        }
        std::string line = "  " + option.name;
        if (!option.syntax.empty()) {
            line += " " + option.syntax;
        }
        // Pads the option to the help column: "  --a MIN:MAX" has 13 characters and gets 8 spaces.
        // The comparison is needed because the sizes are unsigned, so for a longer option the
        // subtraction would wrap to a huge count; such an option gets one space.
        line.append(line.size() < help_column ? help_column - line.size() : 1, ' ');
        usage += line + replaced(help, "\n", "\n" + std::string(help_column, ' ')) + "\n";
    }
    return usage + R"(
Options may also be written --option=value, and apply in order. A PNG holds every
parameter of its view in text chunks, so --from renders it again byte for byte; it leaves
out a sequence AB and a warm-up 0, as images from before they came have them. A file
OUTPUT is written under a temporary name in its directory and renamed when complete; a
symbolic link is followed to its target, and a FIFO or a device is written into directly.
Exit status: 0 done, 1 the image could not be written (an OUTPUT that is a directory, in
a directory that cannot be written, read-only or a terminal, refused before the render; a
failed write, a closed pipe among them; a --colour-from or --volume-from FILE that cannot
be read to its end; a volume larger than the room on its disk; not enough memory), 2 bad
arguments, an --exponents FILE that is OUTPUT's file, a bad IMAGE, a --colour-from FILE that
is not a float64 .npy array of the image's shape, a --volume-from FILE that is not the
volume's, bands that do not make one image or one volume, a bad --scan-list line or a table
that --scan-merge cannot take, 129, 130 or 143 stopped by SIGHUP, SIGINT or SIGTERM. On a
terminal, the rows done, their rate and the time left are shown while a render runs (a
volume's slices).
)";
}

namespace {

// word as one word of a POSIX shell's command line: as it is when it holds only characters no
// shell treats specially, else between single quotes.
std::string shell_word(const std::string &word) {
    // An empty word is not plain: left unquoted it would vanish from the command line and shift
    // the arguments after it. The list names what is allowed, so a character missing from it is
    // merely quoted without need.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789+-_.,:/=@%") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted_word = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        quoted_word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted_word + "'";
}

}  // namespace

// Builds a line that parse_render_options can read back: the options in the table's order, then
// the output. "--" goes before an output that starts with a dash, "-" itself included, and the
// parser takes what follows it as an operand.
std::string render_command_line(const render_options &options, const std::string &output) {
    std::string line = "kestrova-render";
    const render_options defaults;
    for (const render_option &option : render_option_table()) {
        // Without a keyword an option is not taken as part of the view, and without a value_of
        // there is no text to print.
        if (option.keyword == nullptr || !option.rule.value_of) {
            continue;
        }
        // The form the user wrote is preferred where a rule has one, which keeps a generated
        // sequence short. Such a text may hold brackets or spaces, so it has to pass through
        // shell_word below.
        const auto &value_of =
            option.rule.written_of ? option.rule.written_of : option.rule.value_of;
        const std::string value = value_of(options);
        // Options without the flag are printed even at their default, so the line keeps its
        // meaning if a default changes. For the others the same function writes both texts, so
        // that like is compared with like.
        if (!option.only_if_changed || value != value_of(defaults)) {
            line += " " + option.name + " " + shell_word(value);
        }
    }
    // An output that starts with a dash would be read as an option.
    return line + " " + (output.starts_with("-") ? "-- " : "") + shell_word(output);
}
