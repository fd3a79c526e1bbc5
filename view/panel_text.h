// The numbers the control panel shows, as text: the region, the zoom, the rates under the pointer,
// the time of the last image and the sliders' values. Pure functions, so that their rules can be
// checked on their own.
#pragma once

#include <chrono>
#include <string>

// The shortest decimal form of a rate that lies within tolerance of it, up to the 17 significant
// digits that give the double itself back. Plain decimals from 1e-4 to 1e15, powers of ten
// beyond.
std::string rate_text(double rate, double tolerance);

// "a from 2 to 4": each end within a thousandth of the range's width of its value, so that the
// two ends always read apart, however narrow the range.
std::string range_text(char axis, double from, double to);

// "zoom 2.5e+06×": how much narrower the region is than the start-up view's, the geometric mean
// of its two axes, to three significant digits.
std::string zoom_text(double a_width, double b_width);

// "pointer a 3.005, b 2.51": the rates of a pixel, each within half a pixel's step of its value.
std::string pointer_text(double a, double b, double a_step, double b_step);

// "last image 12 ms": milliseconds below a second, tenths of them below 10, then seconds.
std::string computation_time_text(std::chrono::nanoseconds took);

// The zoom line once a zoom has been refused because the pixels would no longer get rates of
// their own: "zoom 5.9e+10×, the deepest: pixels would share rates".
std::string zoom_limit_text(double a_width, double b_width);

// A parameter's value in plain decimals to four significant digits, with at least least_decimals
// of them, zeros beyond those dropped: "0.575", "1.00", "300", "0.00000128". A value too small
// for eight decimals reads "< 0.00000001"; one of 1e7 or more in the form "1.23e+07".
std::string parameter_text(double value, int least_decimals);

// The sliders' values: Morph and c with at least hundredths, First X with at least thousandths (a
// position's steps), Contrast with as many as its four significant digits take.
std::string morph_text(double morph);
std::string first_x_text(double first_x);
std::string c_text(double c);
std::string contrast_text(double contrast);
