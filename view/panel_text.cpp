// The control panel's numbers as text, each rule in one place.
#include "view/panel_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/lyap_view.h"

namespace {

// The point is a '.' in any locale, which parameter_text's search relies on; a number too long for
// the buffer gives an empty string.
std::string chars(double value, std::chars_format format, int precision) {
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, format, precision);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// Text that does not parse, or is out of a double's range, reads as 0.
double read_back(const std::string &text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Digits enough for any double to read back as itself.
constexpr int round_trip_digits = 17;

}  // namespace

std::string rate_text(double rate, double tolerance) {
    if (!std::isfinite(rate)) return chars(rate, std::chars_format::general, round_trip_digits);
    const bool plain = rate == 0.0 || (std::fabs(rate) >= 1e-4 && std::fabs(rate) < 1e15);
    // Each step is a digit more; the last one always reads back exactly.
    const int leading = plain && std::fabs(rate) >= 1.0
                            ? static_cast<int>(std::floor(std::log10(std::fabs(rate)))) + 1
                            : 0;
    // The 4 extra decimals make up for zeros after the point, which use up places without adding
    // precision: 0.0001 has three of them.
    const int last = plain ? std::max(round_trip_digits - leading, 0) + 4 : round_trip_digits - 1;
    for (int digits = 0; digits <= last; ++digits) {
        const std::string text =
            chars(rate, plain ? std::chars_format::fixed : std::chars_format::scientific, digits);
        if (std::fabs(read_back(text) - rate) <= tolerance) return text;
    }
    // Reached when the tolerance is NaN, since no comparison with it holds.
    return chars(rate, std::chars_format::general, round_trip_digits);
}

// A thousandth of the span is the tolerance, so the ends gain digits as the region narrows; equal
// ends are written exactly.
std::string range_text(char axis, double from, double to) {
    const double tolerance = std::fabs(to - from) / 1000.0;
    return std::string(1, axis) + " from " + rate_text(from, tolerance) + " to " +
           rate_text(to, tolerance);
}

// The geometric mean of both sides' magnifications against a default view: sides a quarter and a
// ninth as wide give 6.
std::string zoom_text(double a_width, double b_width) {
    const lyap_view start;
    const double factor = std::sqrt((start.a_max - start.a_min) / std::fabs(a_width) *
                                    ((start.b_max - start.b_min) / std::fabs(b_width)));
    return "zoom " + chars(factor, std::chars_format::general, 3) + "\u00d7";
}

// Half a pixel's step is close enough to tell neighbouring pixels apart.
std::string pointer_text(double a, double b, double a_step, double b_step) {
    return "pointer a " + rate_text(a, std::fabs(a_step) / 2) + ", b " +
           rate_text(b, std::fabs(b_step) / 2);
}

std::string computation_time_text(std::chrono::nanoseconds took) {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::string amount;
    // The limits are tested before rounding, so 9.96 ms shows as 10.0 ms.
    if (ms < 10.0)
        amount = chars(ms, std::chars_format::fixed, 1) + " ms";
    else if (ms < 1000.0)
        amount = chars(ms, std::chars_format::fixed, 0) + " ms";
    else if (ms < 100000.0)
        amount = chars(ms / 1000.0, std::chars_format::general, 3) + " s";
    else
        amount = chars(ms / 1000.0, std::chars_format::fixed, 0) + " s";
    return "last image " + amount;
}

// least_decimals must not exceed 8, or the clamp's bounds cross. With 2, 0.5 becomes 0.5000, then
// 0.50.
std::string parameter_text(double value, int least_decimals) {
    constexpr int significant = 4;
    constexpr int most_decimals = 8;
    // Must come before the logarithm, whose result for infinity or NaN does not fit an int.
    if (!std::isfinite(value) || std::fabs(value) >= 1e7)
        return chars(value, std::chars_format::general, significant);
    int decimals = least_decimals;
    if (value != 0.0) {
        const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        decimals = std::clamp(significant - leading, least_decimals, most_decimals);
    }
    std::string text = chars(value, std::chars_format::fixed, decimals);
    // Zeros past the least decimals say nothing; a point with no digits after it goes too.
    const std::size_t point = text.find('.');
    // Without a point the zeros belong to the whole number, as in 100, and must stay.
    if (point != std::string::npos) {
        const std::size_t keep = point + static_cast<std::size_t>(least_decimals);
        while (text.size() - 1 > keep && text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A value that rounds away to zero shows as a bound instead, keeping its sign.
    if (value != 0.0 && read_back(text) == 0.0)
        return std::string(value > 0.0 ? "< " : "> -") + chars(1e-8, std::chars_format::fixed, 8);
    return text;
}

std::string morph_text(double morph) { return parameter_text(morph, 2); }

std::string first_x_text(double first_x) { return parameter_text(first_x, 3); }

std::string c_text(double c) { return parameter_text(c, 2); }

// With no least decimals, 2 shows as 2 and 1.5 as 1.5.
std::string contrast_text(double contrast) { return parameter_text(contrast, 0); }

std::string zoom_limit_text(double a_width, double b_width) {
    return zoom_text(a_width, b_width) + ", the deepest: pixels would share rates";
}
