// Tests of the region zoom: zooming in on a rubber-band rectangle and zooming out about the centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/render_job.h"
#include "engine/view_zoom.h"

namespace {

// The master after a pass over the default 384 x 384 view: the spans are those of its bounds.
class Zoom : public ::testing::Test {
  protected:
    Zoom() : image(384 * 384) {
        master.setsize(image.data(), 384, 384, 384);
        master.a_span = 2.0;
        master.b_span = 2.0;
        master.run_state = 0;
    }

    std::vector<char> image;
    JFRACTAL master;
};

TEST_F(Zoom, RectangleBecomesTheRegionAndMovesFirstXToItsStartCorner) {
    struct corners {
        int x0, y0, x1, y1;
    };
    // The same rectangle given start-first and end-first.
    for (const corners &c :
         {corners{96, 192, 192, 288}, corners{192, 288, 96, 192}, corners{192, 192, 96, 288}}) {
        JFRACTAL f(master);
        f.zoom_setstart(c.x0, c.y0);
        f.zoom_setend(c.x1, c.y1);
        EXPECT_EQ(f.a_min, 2.5);
        EXPECT_EQ(f.a_max, 3.0);
        EXPECT_EQ(f.b_min, 3.0);
        EXPECT_EQ(f.b_max, 3.5);
        EXPECT_DOUBLE_EQ(f.first_x, 0.625);
        EXPECT_DOUBLE_EQ(f.first_x_skew_x, 0.025);
        EXPECT_DOUBLE_EQ(f.first_x_skew_y, 0.05);
        EXPECT_EQ(f.morph, 1.0);
        EXPECT_EQ(f.morph_skew_x, 0.0);
        EXPECT_EQ(f.morph_skew_y, 0.0);
        EXPECT_EQ(f.zoom_x0, 96);
        EXPECT_EQ(f.zoom_y0, 192);
        EXPECT_EQ(f.zoom_x1, 192);
        EXPECT_EQ(f.zoom_y1, 288);
        EXPECT_EQ(f.run_state.load(), 1);
        EXPECT_EQ(f.a_span, 2.0) << "the spans wait for the next pass";
    }
}

TEST_F(Zoom, MorphFollowsItsSkewTerms) {
    master.morph_skew_x = 0.4;
    master.morph_skew_y = -0.8;
    master.zoom_setstart(96, 192);
    master.zoom_setend(192, 288);
    EXPECT_DOUBLE_EQ(master.morph, 1.0 + 0.25 * 0.4 - 0.5 * 0.8);
    EXPECT_DOUBLE_EQ(master.morph_skew_x, 0.1);
    EXPECT_DOUBLE_EQ(master.morph_skew_y, -0.2);
}

TEST_F(Zoom, WholeImageLeavesTheRegionAsItIs) {
    master.zoom_setstart(0, 0);
    master.zoom_setend(384, 384);
    EXPECT_EQ(master.a_min, 2.0);
    EXPECT_EQ(master.a_max, 4.0);
    EXPECT_EQ(master.b_min, 2.0);
    EXPECT_EQ(master.b_max, 4.0);
    EXPECT_EQ(master.first_x, 0.5);
}

TEST_F(Zoom, EndCornerWithoutAStartCornerChangesNothingElse) {
    JFRACTAL before(master);
    master.zoom_setend(200, 100);
    EXPECT_EQ(master.zoom_x1, 200);
    EXPECT_EQ(master.zoom_y1, 100);
    EXPECT_EQ(master.a_min, before.a_min);
    EXPECT_EQ(master.a_max, before.a_max);
    EXPECT_EQ(master.b_min, before.b_min);
    EXPECT_EQ(master.b_max, before.b_max);
    EXPECT_EQ(master.first_x, before.first_x);
    EXPECT_EQ(master.first_x_skew_x, before.first_x_skew_x);
    EXPECT_EQ(master.zoom_x0, before.zoom_x0);
    EXPECT_EQ(master.zoom_y0, before.zoom_y0);
    EXPECT_EQ(master.run_state.load(), 0);
}

// Each zoom out doubles the ranges about their centres wherever the click was; every pass
// clamps what lies below floor_value or above 8.0, until the region is floor_value to 8.0.
TEST_F(Zoom, RepeatedZoomOutIsClampedByEachPass) {
    unsigned char palette[256] = {};
    master.iterations = 2;
    master.zoom_out(5, 300, 2.0);
    EXPECT_EQ(master.a_min, 1.0);
    EXPECT_EQ(master.a_max, 5.0);
    EXPECT_EQ(master.b_min, 1.0);
    EXPECT_EQ(master.b_max, 5.0);
    EXPECT_EQ(master.run_state.load(), 0);
    EXPECT_EQ(master.a_span, 2.0);

    master.zoom_out(0, 0, 2.0);
    EXPECT_EQ(master.a_min, -1.0);
    EXPECT_EQ(master.a_max, 7.0);
    master.lyap(palette, 1, 0);
    EXPECT_EQ(master.a_min, 1e-307);
    EXPECT_EQ(master.a_max, 7.0);
    EXPECT_EQ(master.b_min, 1e-307);
    EXPECT_EQ(master.b_max, 7.0);

    for (int i = 0; i < 3; ++i) {
        master.zoom_out(100, 100, 2.0);
        master.lyap(palette, 1, 0);
    }
    EXPECT_EQ(master.a_min, 1e-307);
    EXPECT_EQ(master.a_max, 8.0);
    EXPECT_EQ(master.b_min, 1e-307);
    EXPECT_EQ(master.b_max, 8.0);
}

// A view's zoom is the record's: the record after its pass over the view, zoomed, stores the
// view that zoomed_in and zoomed_out give from the view and its rates.
TEST(ViewZoom, GivesTheViewTheRecordZoomsTo) {
    const struct {
        const char *name;
        lyap_view view;
        int width, height;
        int x0, y0, x1, y1;
        double factor;
    } cases[] = {
        {"start-up view", {}, 384, 384, 96, 192, 192, 288, 2.0},
        {"corners end first",
         {.morph_skew_x = 0.4, .morph_skew_y = -0.8},
         300,
         200,
         250,
         150,
         10,
         20,
         3.0},
        {"clamped region",
         {.a_min = -2.0, .a_max = 9.5, .b_min = 0.0, .b_max = 3.0},
         64,
         48,
         3,
         40,
         60,
         7,
         0.5},
        {"corners outside the image", {.a_min = 3.0, .a_max = 3.5}, 50, 50, 70, -20, -5, 90, 2.0},
    };
    std::vector<char> image;
    unsigned char palette[256] = {};
    for (const auto &c : cases) {
        image.assign(static_cast<std::size_t>(c.width) * c.height, 0);
        JFRACTAL record;
        record.load_view(c.view);
        record.setsize(image.data(), c.width, c.height, c.width);
        record.lyap(palette, 1, 0);
        const view_rates rates = rates_of(c.view, c.width, c.height);
        JFRACTAL zoomed = record;
        zoomed.zoom_setstart(c.x0, c.y0);
        zoomed.zoom_setend(c.x1, c.y1);
        lyap_view expected = c.view;
        zoomed.store_view(expected);
        EXPECT_EQ(zoomed_in(c.view, rates, c.x0, c.y0, c.x1, c.y1), expected) << c.name;

        JFRACTAL out = record;
        out.zoom_out(0, 0, c.factor);
        out.store_view(expected);
        lyap_view clamped = c.view;
        record.store_view(clamped);
        EXPECT_EQ(zoomed_out(clamped, c.factor), expected) << c.name;
    }
}

}  // namespace
