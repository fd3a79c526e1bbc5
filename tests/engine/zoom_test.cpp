// Tests of the region zoom: zooming in on a rubber-band rectangle and zooming out about the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"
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

// Whether the passes of `workers` workers over the record give each column, and each row, a rate
// other than its neighbour's: the rates as each pass adds them up from its own set-up.
bool pass_rates_distinct(const JFRACTAL &record, int workers) {
    std::vector<double> rows(static_cast<std::size_t>(record.height));
    std::vector<double> columns;
    for (int first_row = 0; first_row < workers; ++first_row) {
        JFRACTAL pass(record);
        const lyap_pass::steps s = lyap_pass::begin(pass, first_row);
        double b = pass.row_b;
        for (int row = first_row; row < pass.height; row += workers) {
            rows[static_cast<std::size_t>(row)] = b;
            b += s.dy * workers;
        }
        if (first_row > 0) continue;
        double a = pass.a_min;
        for (int column = 0; column < pass.width; ++column, a += s.dx) columns.push_back(a);
    }
    for (const std::vector<double> *rates : {&rows, &columns}) {
        for (std::size_t i = 1; i < rates->size(); ++i) {
            if ((*rates)[i] == (*rates)[i - 1]) return false;
        }
    }
    return true;
}

bool passes_distinct(const JFRACTAL &record) {
    for (const int workers : {1, 3, 16, max_workers})
        if (!pass_rates_distinct(record, workers)) return false;
    return true;
}

// Regions either side of the limit: a narrower span than one that resolves, about the same
// centre, no longer does.
TEST_F(Zoom, RegionsResolveWhileTheirPixelsGetDistinctRates) {
    struct region_case {
        const char *what;
        double a_min, a_max, b_min, b_max;
        bool resolves;
    };
    const double ulp_3 = std::nextafter(3.0, 4.0) - 3.0;
    const region_case cases[] = {
        {"the start-up view", 2.0, 4.0, 2.0, 4.0, true},
        {"a collapsed a range", 3.0, 3.0, 2.0, 4.0, false},
        {"a collapsed b range", 2.0, 4.0, 3.0, 3.0, false},
        {"half a double's step a column", 3.0, 3.0 + 192 * ulp_3, 2.0, 4.0, false},
        {"a double's step a column", 3.0, 3.0 + 384 * ulp_3, 2.0, 4.0, true},
        {"half a double's step a row", 2.0, 4.0, 3.0, 3.0 + 192 * ulp_3, false},
        {"a span of a millionth of a millionth", 3.0, 3.0 + 1e-12, 3.0, 3.0 + 1e-12, true},
        {"reversed by the clamp at 8", 9.0, 10.0, 2.0, 4.0, true},
        {"clamped below the floor", -1.0, 1e-307, 2.0, 4.0, false},
        {"an infinite span, clamped", 2.0, 4.0, -1e308, 1e308, true},
    };
    for (const region_case &c : cases) {
        EXPECT_EQ(master.resolves(c.a_min, c.a_max, c.b_min, c.b_max), c.resolves) << c.what;
    }
}

// The narrowest resolving span about a centre, found by halving, gives distinct rates in the
// passes of one, several and the most workers, and is not far from a double's step.
TEST_F(Zoom, TheLimitHoldsForEveryWorkerCountAndIsNearADoublesStep) {
    for (const double centre : {1e-300, 0.75, 3.0, 7.9}) {
        SCOPED_TRACE(centre);
        double half = 1.0;
        while (master.resolves(centre - half / 2, centre + half / 2, centre - half / 2,
                               centre + half / 2))
            half /= 2;
        JFRACTAL narrowest(master);
        narrowest.a_min = narrowest.b_min = centre - half;
        narrowest.a_max = narrowest.b_max = centre + half;
        EXPECT_TRUE(passes_distinct(narrowest));
        const double ulp = std::nextafter(centre, 8.0) - centre;
        EXPECT_LT(2 * half / 384, 4 * ulp) << "a zoom stops at a few doubles a pixel";
    }
}

// Zooms into small squares, the spans taken from each pass as the program's are, stop at the
// limit: the last one is refused and changes nothing, and the region still resolves.
TEST_F(Zoom, ZoomsIntoSmallSquaresStopAtTheLimit) {
    JFRACTAL f(master);
    int zooms = 0;
    for (; zooms < 40; ++zooms) {
        lyap_pass::begin(f, 0);
        const JFRACTAL before(f);
        f.zoom_setstart(190, 190);
        if (!f.zoom_setend(195, 195)) {
            EXPECT_EQ(f.a_min, before.a_min);
            EXPECT_EQ(f.a_max, before.a_max);
            EXPECT_EQ(f.b_min, before.b_min);
            EXPECT_EQ(f.b_max, before.b_max);
            EXPECT_EQ(f.first_x, before.first_x);
            EXPECT_EQ(f.first_x_skew_x, before.first_x_skew_x);
            EXPECT_EQ(f.first_x_skew_y, before.first_x_skew_y);
            EXPECT_EQ(f.run_state.load(), pass_running) << "no start-over is asked for";
            break;
        }
        EXPECT_TRUE(f.resolves(f.a_min, f.a_max, f.b_min, f.b_max)) << zooms;
        EXPECT_TRUE(passes_distinct(f)) << zooms;
    }
    EXPECT_GT(zooms, 4) << "about 77 times each, the zooms go below a millionth of a millionth";
    EXPECT_LT(zooms, 40);
}

// A zoom out from a region too narrow to resolve, as older versions saved, widens it until it
// does; from a resolving one it stays a doubling.
TEST_F(Zoom, ZoomOutAlwaysReachesARegionThatResolves) {
    struct narrow_case {
        const char *what;
        double a_min, a_max, b_min, b_max;
    };
    const narrow_case cases[] = {
        {"both ranges collapsed", 2.875, 2.875, 3.25, 3.25},
        {"a collapsed at the floor", 1e-307, 1e-307, 2.0, 4.0},
        {"b a few doubles wide", 2.0, 4.0, 3.0, std::nextafter(std::nextafter(3.0, 4.0), 4.0)},
        {"a collapsed at 8", 8.0, 8.0, 2.0, 4.0},
    };
    for (const narrow_case &c : cases) {
        SCOPED_TRACE(c.what);
        JFRACTAL f(master);
        f.a_min = c.a_min;
        f.a_max = c.a_max;
        f.b_min = c.b_min;
        f.b_max = c.b_max;
        f.zoom_out(0, 0, 2.0);
        EXPECT_TRUE(f.resolves(f.a_min, f.a_max, f.b_min, f.b_max));
        EXPECT_TRUE(passes_distinct(f));
        EXPECT_LE(f.a_min, c.a_min);
        EXPECT_GE(f.a_max, c.a_max);
        EXPECT_LE(f.b_min, c.b_min);
        EXPECT_GE(f.b_max, c.b_max);
    }
}

// A view zooms as the record of it does after a pass over its image: what the record then stores
// is the zoomed view, and a zoom the record refuses leaves the view as it was.
TEST(ViewZoom, ZoomsAViewAsTheRecordOfItZooms) {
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
        {"no start corner", {}, 40, 40, -1, 5, 30, 30, 2.0},
        {"too deep to resolve",
         {.a_min = 3.0, .a_max = 3.0 + 1e-12, .b_min = 3.0, .b_max = 3.0 + 1e-12},
         200,
         200,
         0,
         0,
         2,
         2,
         1.0},
    };
    std::vector<char> image;
    unsigned char palette[256] = {};
    for (const auto &c : cases) {
        image.assign(static_cast<std::size_t>(c.width) * c.height, 0);
        JFRACTAL record;
        record.load_view(c.view);
        record.setsize(image.data(), c.width, c.height, c.width);
        record.lyap(palette, 1, 0);

        JFRACTAL zoomed = record;
        zoomed.zoom_setstart(c.x0, c.y0);
        const bool record_zoomed = zoomed.zoom_setend(c.x1, c.y1);
        lyap_view expected = c.view;
        if (record_zoomed) zoomed.store_view(expected);
        lyap_view view = c.view;
        EXPECT_EQ(zoom_view_in(view, c.width, c.height, c.x0, c.y0, c.x1, c.y1), record_zoomed)
            << c.name;
        EXPECT_EQ(view, expected) << c.name;

        JFRACTAL out = record;
        out.zoom_out(0, 0, c.factor);
        out.store_view(expected);
        view = c.view;
        zoom_view_out(view, c.width, c.height, c.factor);
        EXPECT_EQ(view, expected) << c.name;
    }
}

}  // namespace
