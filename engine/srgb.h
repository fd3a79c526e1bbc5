// The sRGB curve between 8-bit values and linear light, from tables of constants, so that the
// colours of a supersampled image and of a colouring are the same bits with any C library.
#pragma once

#include <algorithm>
#include <iterator>

#include "engine/srgb_tables.h"

// The linear light of an sRGB value of 0 to 255, the nearest double to the exact curve.
inline double linear_light(int value) { return srgb_tables::linear_light[value]; }

// The sRGB value of linear light `l`, the exact curve's value rounded to the nearest of 0 to 255
// (a mean on a boundary upward): the number of boundaries between values that l reaches.
inline unsigned char srgb_value(double l) {
    const double *end = std::end(srgb_tables::midpoint_light);
    return static_cast<unsigned char>(std::upper_bound(srgb_tables::midpoint_light, end, l) -
                                      srgb_tables::midpoint_light);
}
