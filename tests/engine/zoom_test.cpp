// Tests of the region zoom: zooming in on a rubber-band rectangle and zooming out about the centre.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/jfractal.h"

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

// Each range widens by the factor about its own centre, by its own width: a region wider than tall,
// taller than wide and both at once keep their shape, wherever the click is.
TEST_F(Zoom, ZoomOutWidensANonSquareRegionAboutItsCentre) {
    struct region {
        double a_min, a_max, b_min, b_max;
    };
    struct zoom_out_case {
        region before;
        double factor;
        region after;
    };
    const zoom_out_case cases[] = {
        {{2.5, 3.0, 3.0, 4.0}, 2.0, {2.25, 3.25, 2.5, 4.5}},
        {{0.5, 4.5, 3.25, 3.5}, 2.0, {-1.5, 6.5, 3.125, 3.625}},
        {{3.5, 3.75, 2.0, 3.0}, 4.0, {3.125, 4.125, 0.5, 4.5}},
        {{3.0, 3.0009765625, 2.0, 2.0625}, 2.0, {2.99951171875, 3.00146484375, 1.96875, 2.09375}},
    };
    for (const zoom_out_case &c : cases) {
        for (const auto &[x, y] : {std::pair{0, 0}, std::pair{383, 17}}) {
            JFRACTAL f(master);
            f.a_min = c.before.a_min;
            f.a_max = c.before.a_max;
            f.b_min = c.before.b_min;
            f.b_max = c.before.b_max;
            f.zoom_out(x, y, c.factor);
            SCOPED_TRACE(testing::Message()
                         << "a " << c.before.a_min << " to " << c.before.a_max << ", b "
                         << c.before.b_min << " to " << c.before.b_max << ", factor " << c.factor
                         << ", click at " << x << "," << y);
            EXPECT_EQ(f.a_min, c.after.a_min);
            EXPECT_EQ(f.a_max, c.after.a_max);
            EXPECT_EQ(f.b_min, c.after.b_min);
            EXPECT_EQ(f.b_max, c.after.b_max);
        }
    }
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

}  // namespace
