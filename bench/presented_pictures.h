// What the program's timing benchmarks share about the pictures a window presents: whether two
// show the same image, and milliseconds of a clock's durations.
#pragma once

#include <chrono>

#include "platform/testing/driver.h"

namespace presented_pictures {

using clock_type = std::chrono::steady_clock;
using platform::testing::picture;

// Rows of the view above this hold the status texts, which every drawing moves along.
inline constexpr int first_compared_row = 64;

// Whether two pictures show the same image below the view's top and its status texts.
inline bool same_image(const picture &a, const picture &b, int top) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = top + first_compared_row; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

inline double ms(clock_type::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace presented_pictures
