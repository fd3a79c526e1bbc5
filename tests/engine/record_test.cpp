// Tests of the fractal record: defaults, reset, setsize and whole-record copies.
#include <gtest/gtest.h>

#include "engine/jfractal.h"
#include "tests/engine/record_fields.h"

namespace {

void expect_default_parameters(const JFRACTAL &f) {
    EXPECT_EQ(f.iterations, 16);
    EXPECT_EQ(f.a_min, 2.0);
    EXPECT_EQ(f.a_max, 4.0);
    EXPECT_EQ(f.b_min, 2.0);
    EXPECT_EQ(f.b_max, 4.0);
    EXPECT_EQ(f.morph, 1.0);
    EXPECT_EQ(f.morph_skew_x, 0.0);
    EXPECT_EQ(f.morph_skew_y, 0.0);
    EXPECT_EQ(f.first_x, 0.5);
    EXPECT_EQ(f.first_x_skew_x, 0.1);
    EXPECT_EQ(f.first_x_skew_y, 0.2);
    EXPECT_EQ(f.contrast, 128.0);
    EXPECT_EQ(f.sign_mask, 1);
}

// Gives every field a value of its own, so a copy that drops or swaps one is seen.
void fill_distinct(JFRACTAL &f, char *bits) {
    f.floor_value = 1.5;
    f.fractal_type = 2;
    f.iterations = 3;
    f.pixel_a = 4.5;
    f.a_min = 5.5;
    f.a_max = 6.5;
    f.row_b = 7.5;
    f.b_min = 8.5;
    f.b_max = 9.5;
    f.morph = 10.5;
    f.morph_skew_x = 11.5;
    f.morph_skew_y = 12.5;
    f.start_x = 13.5;
    f.first_x = 14.5;
    f.first_x_skew_x = 15.5;
    f.first_x_skew_y = 16.5;
    f.a_span = 17.5;
    f.b_span = 18.5;
    f.contrast = 19.5;
    f.sign_mask = 20;
    f.half_morph = 21.5;
    f.log_offset = 22.5;
    f.half_iterations = 23;
    f.row_log_b = 24.5;
    f.run_state = 25;
    f.zoom_x0 = 26;
    f.zoom_x1 = 27;
    f.zoom_y0 = 28;
    f.zoom_y1 = 29;
    f.width = 30;
    f.height = 31;
    f.bits = bits;
    f.bytes_per_row = 32;
}

TEST(Record, NewRecordHoldsTheDefaultLyapunovView) {
    JFRACTAL f;
    EXPECT_EQ(f.fractal_type, 1);
    EXPECT_EQ(f.floor_value, 1e-307);
    expect_default_parameters(f);
    EXPECT_EQ(f.run_state.load(), 1);
    EXPECT_LT(f.zoom_x0, 0) << "no start corner until zoom_setstart";
}

TEST(Record, ResetOfTypeTwoOnlyAsksForAStartOver) {
    char image[4] = {};
    JFRACTAL f;
    fill_distinct(f, image);
    f.run_state = 0;
    JFRACTAL before(f);
    f.reset();
    before.run_state = 1;
    expect_same_fields(f, before);
}

TEST(Record, ResetRestoresTheViewAndKeepsImageCornersAndSpans) {
    char image[16] = {};
    JFRACTAL f;
    f.setsize(image, 4, 4, 4);
    f.a_span = 2.0;
    f.b_span = 2.0;
    f.zoom_setstart(1, 1);
    f.zoom_setend(3, 2);
    f.iterations = 512;
    f.morph = 1.7;
    f.contrast = 40.0;
    f.run_state = 0;

    f.reset();

    expect_default_parameters(f);
    EXPECT_EQ(f.run_state.load(), 1);
    EXPECT_EQ(f.floor_value, 1e-307);
    EXPECT_EQ(f.bits, image);
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 4);
    EXPECT_EQ(f.bytes_per_row, 4);
    EXPECT_EQ(f.zoom_x0, 1);
    EXPECT_EQ(f.zoom_y0, 1);
    EXPECT_EQ(f.zoom_x1, 3);
    EXPECT_EQ(f.zoom_y1, 2);
    EXPECT_EQ(f.a_span, 2.0);
    EXPECT_EQ(f.b_span, 2.0);
}

TEST(Record, SetsizeDescribesTheImageAndAsksForAStartOver) {
    char image[30] = {};
    JFRACTAL f;
    f.run_state = 3;
    f.setsize(image, 5, 3, 10);
    EXPECT_EQ(f.bits, image);
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.bytes_per_row, 10);
    EXPECT_EQ(f.run_state.load(), 1);
}

TEST(Record, CopiesCarryEveryFieldAndTheRunState) {
    char image[4] = {};
    JFRACTAL master;
    fill_distinct(master, image);

    const JFRACTAL constructed(master);
    expect_same_fields(constructed, master);

    JFRACTAL assigned;
    assigned = master;
    expect_same_fields(assigned, master);
}

}  // namespace
