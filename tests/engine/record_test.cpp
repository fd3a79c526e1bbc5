// Tests of the fractal record: defaults, reset, setsize and whole-record copies.
#include <gtest/gtest.h>

#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_view.h"
#include "tests/engine/record_fields.h"

namespace {

// The start-up view as the README and docs/algorithm.md give it, written out here rather than
// taken from lyap_view's initialisers: a and b from 2 to 4, 16 iterations, the sequence AB without
// warm-up, the sliders in the middle (Morph 1, First X 0.5, Contrast 128), and First X moving by
// 0.1 across the region's width and 0.2 down its height, Morph not at all. The palette is not the
// record's: it stays as the caller had it.
void expect_default_parameters(const JFRACTAL &f) {
    lyap_view held;
    held.palette = 3;
    f.store_view(held);
    EXPECT_EQ(held.a_min, 2.0);
    EXPECT_EQ(held.a_max, 4.0);
    EXPECT_EQ(held.b_min, 2.0);
    EXPECT_EQ(held.b_max, 4.0);
    EXPECT_EQ(held.iterations, 16);
    EXPECT_EQ(held.sequence, "AB");
    EXPECT_EQ(held.warm_up, 0);
    EXPECT_EQ(held.morph, 1.0);
    EXPECT_EQ(held.first_x, 0.5);
    EXPECT_EQ(held.contrast, 128.0);
    EXPECT_EQ(held.morph_skew_x, 0.0);
    EXPECT_EQ(held.morph_skew_y, 0.0);
    EXPECT_EQ(held.first_x_skew_x, 0.1);
    EXPECT_EQ(held.first_x_skew_y, 0.2);
    EXPECT_EQ(held.palette, 3);
    EXPECT_EQ(f.sign_mask, lyap_arithmetic::slot_non_positive);
}

// Gives every field a value of its own, so a copy that drops or swaps one is seen.
void fill_distinct(JFRACTAL &f, char *bits) {
    // The fractions are all .5, which a double holds exactly, so copies can be compared with plain
    // equality.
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
    // A marker to be carried by copies; no pass runs on a record filled here.
    f.run_state = 25;
    f.zoom_x0 = 26;
    f.zoom_x1 = 27;
    f.zoom_y0 = 28;
    f.zoom_y1 = 29;
    f.width = 30;
    f.height = 31;
    f.bits = bits;
    f.bytes_per_row = 32;
    f.set_sequence("BBA");
    f.warm_up = 33;
}

TEST(Record, NewRecordHoldsTheDefaultLyapunovView) {
    JFRACTAL f;
    EXPECT_EQ(f.fractal_type, lyapunov_space_type);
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
    // Taken after run_state became 0 and before the reset, so the one field changed by hand below
    // is the only difference allowed.
    JFRACTAL before(f);
    f.reset();
    before.run_state = 1;
    expect_same_fields(f, before);
}

TEST(Record, ResetRestoresTheViewAndKeepsImageCornersAndSpans) {
    char image[16] = {};
    JFRACTAL f;
    f.setsize(image, 4, 4, 4);
    // Set by hand to known values, so the checks at the end show that reset leaves the spans
    // alone.
    f.a_span = 2.0;
    f.b_span = 2.0;
    f.zoom_setstart(1, 1);
    f.zoom_setend(3, 2);
    // From here to warm_up, parameters are moved away from the start-up view, which reset has to
    // bring back.
    f.iterations = 512;
    f.morph = 1.7;
    f.contrast = 40.0;
    f.set_sequence("BBBBBBAAAAAA");
    f.warm_up = 600;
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
    // Row length 10 differs from width 5, so mixing up the two would show; 3 rows of 10 bytes fill
    // the 30-byte image.
    f.setsize(image, 5, 3, 10);
    EXPECT_EQ(f.bits, image);
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.bytes_per_row, 10);
    EXPECT_EQ(f.run_state.load(), 1);
}

// Every parameter of the view goes into the record and comes back out; the palette, which the
// record does not hold, is left as it was.
TEST(Record, ViewGoesInAndComesBackWhole) {
    const lyap_view view{.a_min = 1.5,
                         .a_max = 2.5,
                         .b_min = 3.5,
                         .b_max = 4.5,
                         .iterations = 6,
                         .sequence = "BBABA",
                         .warm_up = 7,
                         .morph = 7.5,
                         .first_x = 8.5,
                         .contrast = 9.5,
                         .palette = 2,
                         .morph_skew_x = 10.5,
                         .morph_skew_y = 11.5,
                         .first_x_skew_x = 12.5,
                         .first_x_skew_y = 13.5};
    JFRACTAL f;
    // Starts as running, so a load_view that requested a start-over would change the value and
    // fail the check.
    f.run_state = pass_running;
    f.load_view(view);
    EXPECT_EQ(f.run_state.load(), pass_running) << "loading a view starts nothing by itself";
    // Begins with default values, so a parameter that store_view skipped would differ from the one
    // in view.
    lyap_view back;
    back.palette = view.palette;
    f.store_view(back);
    EXPECT_EQ(back, view);
}

TEST(Record, CopiesCarryEveryFieldAndTheRunState) {
    char image[4] = {};
    JFRACTAL master;
    fill_distinct(master, image);

    const JFRACTAL constructed(master);
    expect_same_fields(constructed, master);

    // Assignment is tested apart from construction, onto a record that already has defaults: a
    // skipped run_state, for example, would stay 1 instead of becoming 25.
    JFRACTAL assigned;
    assigned = master;
    expect_same_fields(assigned, master);
}

}  // namespace
