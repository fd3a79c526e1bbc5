// Navigation: the wheel's zoom about the pointer, the arrow keys' and Space-drag's pans, Plus and
// Minus, the zoom limit, the hand pointer and the preview, each image compared with
// kestrova-render.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/render_job.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/interface_defs.h"
#include "tests/view/view_fixture.h"
#include "view/navigation.h"
#include "view/panel_text.h"
#include "view/pixel_rates.h"
#include "view/render_globals.h"

namespace {

// Sends wheel, key and drag input to the fractal view in its window and checks where the region
// goes and what is painted. A test takes the view with shown(), sends its input through hands, and
// has wait_moved_from return the new view once it is computed. expect_rendered then renders that
// same view afresh and compares it with the bitmap, so reused pixels must equal newly computed
// ones. The wheel, key and sequence tests run this path from tables of parameters. The zoom limit
// and preview tests leave it, since there the view may stay put or is not recomputed.
struct navigation_test : view_test {
    // Waits until the view shows a view other than `before` and has computed it.
    lyap_view wait_moved_from(const lyap_view &before) {
        lyap_view now = before;
        // The change has to be seen before wait_computed: until the input has been handled the
        // view is still idle with the old image, and waiting for the end alone could return at
        // once.
        EXPECT_TRUE(hands.wait_until([&] {
            with_view([&](TShowBit &v) { now = v.current_view(); });
            return now != before;
        }));
        EXPECT_TRUE(wait_computed());
        // Read again after the computation, in case the view moved further between the first
        // change seen and the end.
        with_view([&](TShowBit &v) { now = v.current_view(); });
        return now;
    }
    lyap_view shown() {
        lyap_view view;
        with_view([&](TShowBit &v) { view = v.current_view(); });
        return view;
    }
    // The image is kestrova-render's for the view at the view's size.
    void expect_rendered(const lyap_view &view) {
        // The view brings its iterations and contrast along with its region; the size is the
        // current one, which a wheel case may have changed from 384 x 384.
        render_options options;
        options.view = view;
        options.width = size_x;
        options.height = size_y;
        expect_image(options);
    }
};

struct wheel_case {
    int width, height;  // the image's size
    BPoint where;
    float notches;  // negative away from the person: in
};

// GoogleTest finds this overload by the argument's type and prints a failing case with it instead
// of its raw bytes.
void PrintTo(const wheel_case &c, std::ostream *out) {
    *out << c.notches << " notches at (" << c.where.x << ", " << c.where.y << ") of " << c.width
         << " x " << c.height;
}

struct wheel_test : navigation_test, ::testing::WithParamInterface<wheel_case> {};

TEST_P(wheel_test, keeps_the_rates_under_the_pointer_and_scales_the_spans) {
    const wheel_case c = GetParam();
    // `before` is read after this step, so both views compared below belong to the same image
    // size.
    if (c.width != size_x || c.height != size_y) {
        with_view([&](TShowBit &v) { v.FrameResized(c.width, c.height); });
        ASSERT_TRUE(wait_computed());
    }
    const lyap_view before = shown();
    const int column = static_cast<int>(c.where.x), row = static_cast<int>(c.where.y);
    hands.wheel(view_title, c.where, c.notches);
    const lyap_view after = wait_moved_from(before);

    // Half a step of the new view is the bound: within it, the rates that were under the pointer
    // are still nearer to that pixel than to its neighbours.
    const pixel_rates was = rates_of_pixel(before, size_x, size_y, cpucount, column, row);
    const pixel_rates is = rates_of_pixel(after, size_x, size_y, cpucount, column, row);
    const computed_region region = computed_region_of(after, size_x, size_y);
    EXPECT_LE(std::fabs(is.a - was.a), region.a_step / 2);
    EXPECT_LE(std::fabs(is.b - was.b), region.b_step / 2);
    // Old span over new span. Turning in is negative, so -1 notch gives wheel_zoom_factor itself,
    // and 2.5 notches out give its power -2.5, a ratio below 1.
    const double factor = std::pow(wheel_zoom_factor, -c.notches);
    EXPECT_NEAR((before.a_max - before.a_min) / (after.a_max - after.a_min), factor, 1e-12);
    EXPECT_NEAR((before.b_max - before.b_min) / (after.b_max - after.b_min), factor, 1e-12);
    expect_rendered(after);
}

// The points include opposite corners and, at 300 x 200, the last column (299) and the last row
// (199); the turns include fractions of a notch and several at once.
INSTANTIATE_TEST_SUITE_P(
    points, wheel_test,
    ::testing::Values(wheel_case{384, 384, {0, 0}, -1}, wheel_case{384, 384, {383, 383}, -1},
                      wheel_case{384, 384, {100, 250}, 1}, wheel_case{384, 384, {192, 40}, -0.25f},
                      wheel_case{300, 200, {299, 10}, -3}, wheel_case{300, 200, {37, 199}, 2.5f}));

struct key_case {
    const char *name;
    std::int32_t key;
    std::uint32_t modifiers;
    // Positive values move towards larger a and larger b, so the up arrow is negative. Both are 0
    // for a zoom.
    double across, down;  // the region's move, in its spans
    double zoom;          // the spans' shrinking
};

struct key_test : navigation_test, ::testing::WithParamInterface<key_case> {};

TEST_P(key_test, moves_the_region_by_its_fraction) {
    const key_case c = GetParam();
    const lyap_view before = shown();
    hands.key(view_title, c.key, c.modifiers);
    const lyap_view after = wait_moved_from(before);
    // The start view's spans are 2 and its centre (3, 3).
    if (c.zoom == 1.0) {
        // Whole pixels, from the rates the pass gave them: the fraction within rounding, the
        // step bit for bit.
        EXPECT_NEAR(after.a_min, 2.0 + 2.0 * c.across, 1e-12);
        // The right arrow's 0.125 of a span of 2 moves both ends by 0.25, to 2.25 and 4.25; with
        // Shift they move by 0.125.
        EXPECT_NEAR(after.a_max, 4.0 + 2.0 * c.across, 1e-12);
        EXPECT_NEAR(after.b_min, 2.0 + 2.0 * c.down, 1e-12);
        EXPECT_NEAR(after.b_max, 4.0 + 2.0 * c.down, 1e-12);
        EXPECT_EQ(computed_region_of(after, 384, 384).a_step,
                  computed_region_of(before, 384, 384).a_step);
        if (c.down == 0.0) {
            // A pan across keeps every row and computes only the strip that comes in.
            const int strip = static_cast<int>(std::lround(384 * std::fabs(c.across)));
            with_view([&](TShowBit &v) {
                // Guards the reads of kept below. A failure here leaves the lambda, not the test,
                // so the image is still compared.
                ASSERT_NE(v.kept, nullptr);
                EXPECT_EQ(v.kept->strip_end - v.kept->strip_first, strip);
                // A move right brings new columns in at the right edge: 48 of them for 0.125, from
                // column 336 to 384. A move left brings them in from column 0.
                EXPECT_EQ(v.kept->strip_first, c.across > 0 ? 384 - strip : 0);
                EXPECT_EQ(std::count(v.kept->row_kept.begin(), v.kept->row_kept.end(), true), 384);
            });
        }
    } else {
        // About the centre pixel, (192, 192): its rates stay.
        const pixel_rates was = rates_of_pixel(before, size_x, size_y, cpucount, 192, 192);
        const pixel_rates is = rates_of_pixel(after, size_x, size_y, cpucount, 192, 192);
        const computed_region region = computed_region_of(after, size_x, size_y);
        EXPECT_LE(std::fabs(is.a - was.a), region.a_step / 2);
        EXPECT_LE(std::fabs(is.b - was.b), region.b_step / 2);
        // For Minus, zoom is the reciprocal of the factor, so the expected span is 2 times the
        // factor.
        EXPECT_DOUBLE_EQ(after.a_max - after.a_min, 2.0 / c.zoom);
        EXPECT_DOUBLE_EQ(after.b_max - after.b_min, 2.0 / c.zoom);
    }
    // After a pan this covers the kept pixels and the new strip together, against a render that
    // reuses nothing.
    expect_rendered(after);
}

// A zoom of exactly 1 sends a case down the pan branch. The names become part of the test names,
// so they hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    keys, key_test,
    ::testing::Values(key_case{"right", B_RIGHT_ARROW, 0, 0.125, 0, 1},
                      key_case{"left", B_LEFT_ARROW, 0, -0.125, 0, 1},
                      key_case{"up", B_UP_ARROW, 0, 0, -0.125, 1},
                      key_case{"down", B_DOWN_ARROW, 0, 0, 0.125, 1},
                      key_case{"shift_right", B_RIGHT_ARROW, B_SHIFT_KEY, 0.0625, 0, 1},
                      key_case{"shift_up", B_UP_ARROW, B_SHIFT_KEY, 0, -0.0625, 1},
                      key_case{"plus", '+', B_SHIFT_KEY, 0, 0, wheel_zoom_factor},
                      key_case{"equals", '=', 0, 0, 0, wheel_zoom_factor},
                      key_case{"minus", '-', 0, 0, 0, 1 / wheel_zoom_factor}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(navigation_test, space_drag_moves_the_region_with_the_hand_and_shows_hands) {
    hands.hold_key(view_title, B_SPACE);
    // The open hand shows that the view has taken in the held key, so the press that follows
    // starts a pan and not a selection band.
    EXPECT_TRUE(hands.wait_until([&] { return hands.cursor(view_title) == B_CURSOR_ID_GRAB; }));
    const lyap_view before = shown();
    // 48 pixels right and 96 up: an eighth of the view left and a quarter down.
    hands.press(view_title, BPoint(100, 200));
    EXPECT_TRUE(hands.wait_until([&] { return hands.cursor(view_title) == B_CURSOR_ID_GRABBING; }));
    hands.move(view_title, BPoint(120, 150));
    hands.move(view_title, BPoint(148, 104));
    hands.release(view_title, BPoint(148, 104));
    const lyap_view after = wait_moved_from(before);
    // Space is still down after the button is released, so the open hand returns; the default
    // pointer comes back after the key goes up.
    EXPECT_TRUE(hands.wait_until([&] { return hands.cursor(view_title) == B_CURSOR_ID_GRAB; }));
    hands.release_key(view_title, B_SPACE);
    EXPECT_TRUE(
        hands.wait_until([&] { return hands.cursor(view_title) == B_CURSOR_ID_SYSTEM_DEFAULT; }));
    with_view([&](TShowBit &v) { EXPECT_EQ(v.selection, no_selection) << "no band"; });
    // The image follows the hand, so the region goes the other way: 48 / 384 of the span of 2 is
    // 0.25 less in a, and 96 / 384 of it is 0.5 more in b.
    EXPECT_NEAR(after.a_min, 2.0 - 0.25, 1e-12);
    EXPECT_NEAR(after.a_max, 4.0 - 0.25, 1e-12);
    EXPECT_NEAR(after.b_min, 2.0 + 0.5, 1e-12);
    EXPECT_NEAR(after.b_max, 4.0 + 0.5, 1e-12);
    expect_rendered(after);
}

struct sequence_test : navigation_test, ::testing::WithParamInterface<bool> {};

// With and without the coarse images first, which a step shows when the last computation took
// longer than a frame.
TEST_P(sequence_test, any_sequence_of_steps_ends_in_kestrova_renders_image) {
    const bool coarse_first = GetParam();
    // Whatever the last computation took.
    with_view([&](TShowBit &v) {
        // A threshold of zero is exceeded by a computation of any length, and the largest duration
        // by none, so the choice does not depend on the machine's speed.
        v.coarse_first_after =
            coarse_first ? std::chrono::nanoseconds{} : std::chrono::nanoseconds::max();
    });
    lyap_view view = shown();
    // Must follow each input: it moves `view` on to the new state, which the next step's wait
    // compares against. Steps that kept part of the last image are left out of the coarse check.
    const auto step_done = [&] {
        view = wait_moved_from(view);
        with_view([&](TShowBit &v) {
            if (!v.kept) {
                EXPECT_EQ(v.coarse != nullptr, coarse_first);
            }
        });
    };
    // Zooms and pans alternate, so a pan reuses the result of a zoom and a zoom starts from an
    // image partly made of kept pixels.
    hands.wheel(view_title, BPoint(50, 300), -2);
    step_done();
    hands.key(view_title, B_LEFT_ARROW);
    step_done();
    hands.wheel(view_title, BPoint(333, 7), 0.5f);
    step_done();
    hands.key(view_title, B_DOWN_ARROW, B_SHIFT_KEY);
    step_done();
    hands.key(view_title, '+', B_SHIFT_KEY);
    step_done();
    expect_rendered(view);
    // The exponents are those of a fresh computation too: the gradient colouring paints them.
    with_view([&](TShowBit &v) {
        std::vector<double> expected(static_cast<std::size_t>(size_x));
        const render_job job(view, size_x, size_y);
        // The first, a middle and the last row stand for the whole image.
        for (int row : {0, 191, 383}) {
            job.row_exponents(job.rates().row_b(row, cpucount), expected.data());
            for (int x = 0; x < size_x; ++x) {
                // Rows of exponents lie image_width apart, whatever the current width size_x is.
                const double got = v.exponents[static_cast<std::size_t>(row) * image_width + x];
                // The values must match exactly. NaN is unequal even to itself, so a pair of NaNs
                // needs its own test to count as a match.
                ASSERT_TRUE(got == expected[static_cast<std::size_t>(x)] ||
                            (std::isnan(got) && std::isnan(expected[static_cast<std::size_t>(x)])))
                    << "exponent of row " << row << ", column " << x;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(steps, sequence_test, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "coarse_first" : "exact"; });

TEST_F(navigation_test, the_wheel_stops_at_the_zoom_limit_and_the_panel_says_so) {
    // 40 notches a turn: a few turns reach where neighbouring pixels would share rates.
    lyap_view view = shown();
    bool stopped = false;
    // The bound on turns ends the test even if the limit is not reached; the assertion after the
    // loop then fails.
    for (int turn = 0; turn < 40 && !stopped; ++turn) {
        hands.wheel(view_title, BPoint(123, 77), -40);
        // wait_moved_from would not do here, as a refused zoom leaves the view unchanged. Letting
        // the window go idle first ensures the wheel has been handled before the computation's end
        // is awaited.
        ASSERT_TRUE(hands.wait_idle(view_title));
        ASSERT_TRUE(wait_computed());
        with_view([&](TShowBit &v) {
            stopped = v.zoom_stopped;
            // Keeps the last view reached before the stop, which the refused turn must leave in
            // place.
            if (!stopped) view = v.current_view();
        });
    }
    ASSERT_TRUE(stopped);
    with_view([&](TShowBit &v) {
        EXPECT_EQ(v.current_view(), view) << "a refused zoom changes nothing";
        // The limit and the panel's text are both checked on the computed region, not on the
        // view's own bounds.
        const computed_region region = computed_region_of(view, size_x, size_y);
        EXPECT_TRUE(v.master->resolves(region.a_min, region.a_max, region.b_min, region.b_max));
        EXPECT_EQ(v.shown_status[2],
                  zoom_limit_text(region.a_max - region.a_min, region.b_max - region.b_min));
    });
    expect_rendered(view);
}

TEST_F(navigation_test, the_preview_is_the_last_image_moved_and_scaled) {
    with_view([&](TShowBit &v) {
        const lyap_view from = v.current_view();
        // draw_preview overwrites the bitmap that holds the last image, so the expected pixels
        // have to come from a copy.
        std::vector<unsigned char> was(v.bitmap->BitsLength());
        std::memcpy(was.data(), v.bitmap->Bits(), was.size());
        const std::int32_t bpr = v.bitmap->BytesPerRow();
        // A pan by 48 columns right and 24 rows up, then a zoom in by 2 about the centre.
        lyap_view panned = from;
        pan_view(panned, 384, 384, 48, -24);
        v.draw_preview(from, panned);
        const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
        int wrong = 0;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 384; ++x) {
                // Pixel (x, y) of the preview shows the old pixel (x + 48, y - 24): (0, 24) shows
                // (48, 0). Columns from 336 and rows above 24 have no old pixel and must be 0.
                const bool inside = x + 48 < 384 && y - 24 >= 0;
                const unsigned char expected = inside ? was[(y - 24) * bpr + x + 48] : 0;
                wrong += bits[y * bpr + x] != expected;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the pan's preview not where the pan puts them";
        // Puts the finished image back, so that the zoom's preview starts from it and not from the
        // pan's.
        std::memcpy(v.bitmap->Bits(), was.data(), was.size());
        lyap_view zoomed = from;
        ASSERT_TRUE(zoom_view_about(zoomed, 384, 384, 192, 192, 2.0));
        v.draw_preview(from, zoomed);
        wrong = 0;
        // The centre stays at 192, so new column x shows old column 96 + x / 2, each old pixel
        // twice: columns 0 and 1 show 96, and 383 shows 287. This stays inside the old image, so
        // nothing is blank.
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 384; ++x)
                wrong += bits[y * bpr + x] != was[(96 + y / 2) * bpr + 96 + x / 2];
        EXPECT_EQ(wrong, 0) << "pixels of the zoom's preview not where the zoom puts them";
    });
}

}  // namespace
