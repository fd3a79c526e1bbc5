// Field-by-field comparison of fractal records.
#include "tests/engine/record_fields.h"

#include <gtest/gtest.h>

// Compares two records one field at a time with non-fatal expectations, so one call reports every
// listed field that differs instead of stopping at the first. A field added to the record goes
// unchecked until it gets its own line here. Doubles are compared with ==, so a field that is not
// a number in both records still fails.
void expect_same_fields(const JFRACTAL &a, const JFRACTAL &b) {
    EXPECT_EQ(a.floor_value, b.floor_value);
    EXPECT_EQ(a.fractal_type, b.fractal_type);
    EXPECT_EQ(a.iterations, b.iterations);
    EXPECT_EQ(a.pixel_a, b.pixel_a);
    EXPECT_EQ(a.a_min, b.a_min);
    EXPECT_EQ(a.a_max, b.a_max);
    EXPECT_EQ(a.row_b, b.row_b);
    EXPECT_EQ(a.b_min, b.b_min);
    EXPECT_EQ(a.b_max, b.b_max);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.morph, b.morph);
    EXPECT_EQ(a.morph_skew_x, b.morph_skew_x);
    EXPECT_EQ(a.morph_skew_y, b.morph_skew_y);
    EXPECT_EQ(a.start_x, b.start_x);
    EXPECT_EQ(a.first_x, b.first_x);
    EXPECT_EQ(a.first_x_skew_x, b.first_x_skew_x);
    EXPECT_EQ(a.first_x_skew_y, b.first_x_skew_y);
    EXPECT_EQ(a.a_span, b.a_span);
    EXPECT_EQ(a.b_span, b.b_span);
    EXPECT_EQ(a.contrast, b.contrast);
    EXPECT_EQ(a.sign_mask, b.sign_mask);
    EXPECT_EQ(a.half_morph, b.half_morph);
    EXPECT_EQ(a.log_offset, b.log_offset);
    EXPECT_EQ(a.half_iterations, b.half_iterations);
    EXPECT_EQ(a.row_log_b, b.row_log_b);
    EXPECT_EQ(a.c_steps, b.c_steps);
    EXPECT_EQ(a.c_log, b.c_log);
    // The two loads are separate, so neither record's state should be changing during the
    // comparison.
    EXPECT_EQ(a.run_state.load(), b.run_state.load());
    EXPECT_EQ(a.zoom_x0, b.zoom_x0);
    EXPECT_EQ(a.zoom_x1, b.zoom_x1);
    EXPECT_EQ(a.zoom_y0, b.zoom_y0);
    EXPECT_EQ(a.zoom_y1, b.zoom_y1);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Compares the addresses, not the pixels: a copied record must point at the same image.
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.bytes_per_row, b.bytes_per_row);
    EXPECT_EQ(a.exponents, b.exponents);
    EXPECT_EQ(a.exponents_per_row, b.exponents_per_row);
    EXPECT_EQ(letters_of(a.sequence), letters_of(b.sequence));
    EXPECT_EQ(a.sequence.period, b.sequence.period);
    EXPECT_EQ(a.warm_up, b.warm_up);
}
