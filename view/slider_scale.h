// How a slider's position, a whole number from 0 to its range, maps to the parameter it steers:
// the one scale that the computation, the number beside the slider and the slider's placement for
// a view all follow.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Morph runs from 0 to 2, 1 in the middle.
inline double morph_at(double position, std::int32_t range) {
    const double half_range = range / 2;
    return position / half_range;
}

// First X runs from 0 to 1.
inline double first_x_at(double position, std::int32_t range) { return position / range; }

// The rate c runs from 0 to 4, the rates' square; the start-up view's 3 is three quarters along.
inline double c_at(double position, std::int32_t range) { return 4.0 * position / range; }

// Contrast grows with the fourth power of the position, from 0 to 2048, 128 in the middle.
inline double contrast_at(double position, std::int32_t range) {
    const double half_range = range / 2;
    const double x = position / half_range;
    const double square = x * x;
    return 128.0 * (square * square);
}

// The inverses: the position whose value is nearest, rounded to a whole step within the range.
inline double slider_position(double unrounded, std::int32_t range) {
    return std::clamp(std::round(unrounded), 0.0, double(range));
}

inline double morph_position(double morph, std::int32_t range) {
    const double half_range = range / 2;
    return slider_position(morph * half_range, range);
}

inline double first_x_position(double first_x, std::int32_t range) {
    return slider_position(first_x * range, range);
}

inline double c_position(double c, std::int32_t range) {
    return slider_position(c * range / 4.0, range);
}

inline double contrast_position(double contrast, std::int32_t range) {
    const double half_range = range / 2;
    return slider_position(std::sqrt(std::sqrt(std::max(contrast, 0.0) / 128.0)) * half_range,
                           range);
}
