// The control panel's numbers as text: the rules the known views in the app's tests do not reach.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "view/panel_text.h"

namespace {

TEST(panel_text, a_rate_takes_the_fewest_digits_within_its_tolerance) {
    struct rate_case {
        double rate;
        double tolerance;
        const char *text;
    };
    const rate_case cases[] = {
        {4.0, 0.002, "4"},
        {3.4, 0.0006, "3.4"},
        {2.5208333333333335, 0.0005, "2.521"},
        // No tolerance: the digits that read back as the double itself.
        {0.1, 0.0, "0.1"},
        {3.8212345678901443, 0.0, "3.8212345678901443"},
        // Powers of ten below 1e-4 and from 1e15.
        {1e-307, 1e-310, "1e-307"},
        {1.25e-5, 1e-8, "1.25e-05"},
        {0.000125, 1e-8, "0.000125"},
        {2.5e15, 1e12, "2.5e+15"},
        {-3.25, 0.01, "-3.25"},
    };
    for (const rate_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rate_text(c.rate, c.tolerance), c.text);
    }
}

TEST(panel_text, the_ends_of_a_range_always_read_apart) {
    EXPECT_EQ(range_text('a', 2, 4), "a from 2 to 4");
    EXPECT_EQ(range_text('b', 4, 2), "b from 4 to 2");
    EXPECT_EQ(range_text('a', 1, 1.0000000000000002), "a from 1 to 1.0000000000000002");
    EXPECT_EQ(zoom_text(2, 2), "zoom 1\u00d7");
    EXPECT_EQ(zoom_text(-8e-7, 8e-7), "zoom 2.5e+06\u00d7");
}

TEST(panel_text, computation_times_and_slider_values) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    EXPECT_EQ(computation_time_text(microseconds(420)), "last image 0.4 ms");
    EXPECT_EQ(computation_time_text(microseconds(12400)), "last image 12 ms");
    EXPECT_EQ(computation_time_text(milliseconds(1234)), "last image 1.23 s");
    EXPECT_EQ(computation_time_text(milliseconds(123456)), "last image 123 s");
    EXPECT_EQ(morph_text(1.0), "1.00");
    EXPECT_EQ(first_x_text(0.505), "0.505");
    EXPECT_EQ(contrast_text(128.0 * 1.01 * 1.01 * 1.01 * 1.01), "133.2");
}

// The value in use, also between two positions' values: four significant digits in plain
// decimals, never fewer decimals than a position's step has.
TEST(panel_text, parameter_values_in_use) {
    struct value_case {
        std::string (*text)(double);
        double value;
        const char *shown;
    };
    const value_case cases[] = {
        {contrast_text, 300.0, "300"},
        {contrast_text, 302.58, "302.6"},
        {contrast_text, 2048.0, "2048"},
        {contrast_text, 12345.0, "12345"},
        {contrast_text, 0.0, "0"},
        {contrast_text, 1.28e-6, "0.00000128"},
        {contrast_text, 2e-12, "< 0.00000001"},
        {contrast_text, 3e9, "3e+09"},
        {first_x_text, 0.5 + 0.25 * 0.1 + 0.5 * 0.2, "0.625"},
        {first_x_text, 0.5, "0.500"},
        {first_x_text, 0.57531, "0.5753"},
        {first_x_text, -0.25, "-0.250"},
        {first_x_text, -3e-12, "> -0.00000001"},
        {morph_text, 1.0, "1.00"},
        {morph_text, 1.2345, "1.234"},
        {morph_text, 0.0, "0.00"},
    };
    for (const value_case &c : cases) EXPECT_EQ(c.text(c.value), c.shown) << c.value;
}

}  // namespace
