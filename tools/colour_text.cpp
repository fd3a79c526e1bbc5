// Printing and reading the parts of a colouring: colours, gradients' stops, mappings and relief.
#include "tools/colour_text.h"

#include <cstddef>

#include "tools/number_text.h"

namespace {

// Any other character gives -1, so a caller must test the sign before it combines digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The position of stop `i` of `count` evenly spaced ones.
double even_position(std::size_t i, std::size_t count) {
    // Both parse_stops and stops_text take their positions from here, which is what lets
    // stops_text compare them exactly: of 5 stops, stop 1 lies at 1 / 4 = 0.25 either way.
    return static_cast<double>(i) / static_cast<double>(count - 1);
}

// `text` cut at each comma.
std::vector<std::string_view> fields(std::string_view text) {
    // Empty fields are kept: "a,,b" gives three parts and an empty text gives one empty part, so
    // the result is never empty and parts.front() is valid. The parts point into the caller's
    // characters and must not outlive them.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::string colour_text(rgb_triple colour) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t byte : {colour.red, colour.green, colour.blue}) {
        // High half first: 60 is 0x3c and prints as "3c".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<rgb_triple> parse_colour(std::string_view text) {
    // The exact length also keeps the indices 1 to 6 below within the text.
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hex_digit(text[1 + 2 * i]);
        const int low = hex_digit(text[2 + 2 * i]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return rgb_triple{bytes[0], bytes[1], bytes[2]};
}

std::optional<std::vector<colour_stop>> parse_stops(std::string_view text) {
    if (text == "none") {
        return std::vector<colour_stop>{};
    }
    const std::vector<std::string_view> parts = fields(text);
    // The count is checked before even_position divides by it less one.
    if (parts.size() < static_cast<std::size_t>(colouring::min_stops) ||
        parts.size() > static_cast<std::size_t>(colouring::max_stops)) {
        return std::nullopt;
    }
    // The first stop settles which form the whole list must have; a later stop in the other form
    // refuses the list.
    const bool placed = parts.front().find('@') != std::string_view::npos;
    std::vector<colour_stop> stops;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t at = parts[i].find('@');
        if ((at != std::string_view::npos) != placed) {
            return std::nullopt;
        }
        // For a bare colour `at` is npos, so substr takes the whole part.
        const auto colour = parse_colour(parts[i].substr(0, at));
        if (!colour) {
            return std::nullopt;
        }
        double position = even_position(i, parts.size());
        if (placed) {
            const auto given = parse_number(parts[i].substr(at + 1));
            // Written as a negated range test so that a NaN is refused too. Only a position below
            // the last one fails, so two stops may share a place and make a sharp edge.
            if (!given || !(*given >= 0.0 && *given <= 1.0) ||
                (!stops.empty() && *given < stops.back().position)) {
                return std::nullopt;
            }
            // -0 is the same place as 0, and prints as it.
            position = *given + 0.0;
        }
        stops.push_back({position, *colour});
    }
    return stops;
}

std::string stops_text(const std::vector<colour_stop> &stops) {
    if (stops.empty()) {
        return "none";
    }
    bool even = true;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // One stop off its even place makes every stop print its position, since parse_stops
        // refuses a mixture.
        even = even && stops[i].position == even_position(i, stops.size());
    }
    std::string text;
    for (const colour_stop &stop : stops) {
        text += (text.empty() ? "" : ",") + colour_text(stop.colour);
        if (!even) {
            text += "@" + number_text(stop.position);
        }
    }
    return text;
}

std::string mapping_text(colour_mapping mapping) {
    switch (mapping) {
        case colour_mapping::exp:
            return "exp";
        case colour_mapping::equalise:
            return "equalise";
        case colour_mapping::linear:
            // Linear leaves the switch for the return below, so the function ends in a return
            // whatever the value.
            break;
    }
    return "linear";
}

std::optional<colour_mapping> parse_mapping(std::string_view text) {
    // Names are compared with what mapping_text prints, so the two directions cannot differ. A new
    // mapping must join this list as well as that switch.
    for (const colour_mapping mapping :
         {colour_mapping::linear, colour_mapping::exp, colour_mapping::equalise}) {
        if (text == mapping_text(mapping)) {
            return mapping;
        }
    }
    return std::nullopt;
}

std::string relief_text(const relief_light &relief) {
    return number_text(relief.azimuth) + "," + number_text(relief.altitude) + "," +
           number_text(relief.strength);
}

std::optional<relief_light> parse_relief(std::string_view text) {
    const std::vector<std::string_view> parts = fields(text);
    // Too few or too many commas are refused here: "315,45" has two parts.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto azimuth = parse_number(parts[0]);
    const auto altitude = parse_number(parts[1]);
    const auto strength = parse_number(parts[2]);
    if (!azimuth || !altitude || !strength) {
        return std::nullopt;
    }
    // Adding 0.0 turns -0 into 0, as for a stop's position, and changes no other number.
    return relief_light{*azimuth + 0.0, *altitude + 0.0, *strength + 0.0};
}
