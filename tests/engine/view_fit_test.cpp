// Fitting a view to a new image size: square pixels, the centre and the rate per pixel kept, and
// the zoom limit held at the new size.
#include "engine/view_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/jfractal.h"

namespace {

struct fit_case {
    const char *name;
    lyap_view view;
    int from_width, from_height, to_width, to_height;
    double step;  // the rate per pixel of both axes after the fit
};

lyap_view region(double a_min, double a_max, double b_min, double b_max) {
    lyap_view v;
    v.a_min = a_min;
    v.a_max = a_max;
    v.b_min = b_min;
    v.b_max = b_max;
    return v;
}

bool resolves_at(const lyap_view &v, int width, int height) {
    JFRACTAL record;
    record.load_view(v);
    record.setsize(nullptr, width, height, 0);
    return record.resolves(v.a_min, v.a_max, v.b_min, v.b_max);
}

TEST(view_fit, a_new_size_keeps_the_centre_and_takes_the_larger_rate_per_pixel_on_both_axes) {
    const fit_case cases[] = {
        {"wider", lyap_view{}, 384, 384, 800, 600, 2.0 / 384},
        {"smaller", lyap_view{}, 384, 384, 100, 300, 2.0 / 384},
        // The start-up region at --size 800x600 has pixels wider than high: the wider step wins.
        {"not_square", lyap_view{}, 800, 600, 800, 600, 2.0 / 600},
        {"deep", region(3.1, 3.1 + 1e-9, 2.5, 2.5 + 2e-9), 400, 400, 1000, 250, 2e-9 / 400},
    };
    for (const fit_case &c : cases) {
        SCOPED_TRACE(c.name);
        const lyap_view &v = c.view;
        const lyap_view fitted = fit_view(v, c.from_width, c.from_height, c.to_width, c.to_height);
        const double a_step = (fitted.a_max - fitted.a_min) / c.to_width;
        const double b_step = (fitted.b_max - fitted.b_min) / c.to_height;
        EXPECT_NEAR(a_step, c.step, c.step * 1e-6);
        EXPECT_NEAR(b_step, c.step, c.step * 1e-6);
        EXPECT_NEAR((fitted.a_min + fitted.a_max) / 2, (v.a_min + v.a_max) / 2, c.step / 2);
        EXPECT_NEAR((fitted.b_min + fitted.b_max) / 2, (v.b_min + v.b_max) / 2, c.step / 2);
        // The skew terms follow the spans, as a zoom's do.
        EXPECT_DOUBLE_EQ(fitted.first_x_skew_x / v.first_x_skew_x,
                         (fitted.a_max - fitted.a_min) / (v.a_max - v.a_min));
        EXPECT_DOUBLE_EQ(fitted.first_x_skew_y / v.first_x_skew_y,
                         (fitted.b_max - fitted.b_min) / (v.b_max - v.b_min));
        // Everything else stays.
        lyap_view rest = fitted;
        rest.a_min = v.a_min, rest.a_max = v.a_max, rest.b_min = v.b_min, rest.b_max = v.b_max;
        rest.first_x_skew_x = v.first_x_skew_x, rest.first_x_skew_y = v.first_x_skew_y;
        rest.morph_skew_x = v.morph_skew_x, rest.morph_skew_y = v.morph_skew_y;
        EXPECT_EQ(rest, v);
    }
}

TEST(view_fit, a_square_view_at_its_own_size_keeps_its_ends_exactly) {
    // Near 3, with a step that does not divide evenly: the ends computed again would round.
    const lyap_view deep = region(3.0 + 1e-11, 3.0 + 1e-11 + 3e-12, 2.7, 2.7 + 3e-12);
    for (const lyap_view &v : {lyap_view{}, deep}) {
        EXPECT_EQ(fit_view(v, 384, 384, 384, 384), v);
    }
    // One axis changed, the other keeps its ends.
    const lyap_view taller = fit_view(lyap_view{}, 384, 384, 384, 500);
    EXPECT_EQ(taller.a_min, 2.0);
    EXPECT_EQ(taller.a_max, 4.0);
}

TEST(view_fit, more_pixels_at_the_deepest_zoom_widen_the_step_until_they_get_rates_of_their_own) {
    // One double's spacing below 4 a pixel, centred a thousand of them below 4: at 400 columns
    // every column has its rate, at 4000 the columns past 4, where doubles are twice as far
    // apart, would share theirs.
    const double ulp = std::nextafter(4.0, 0.0) - std::nextafter(std::nextafter(4.0, 0.0), 0.0);
    const double centre = 4.0 - 1000 * ulp;
    const lyap_view v = region(centre - 200 * ulp, centre + 200 * ulp, 3.0, 3.0 + 400 * ulp);
    ASSERT_TRUE(resolves_at(v, 400, 400));
    lyap_view same_step = v;
    same_step.a_min = centre - 2000 * ulp;
    same_step.a_max = centre + 2000 * ulp;
    ASSERT_FALSE(resolves_at(same_step, 4000, 400));

    const lyap_view fitted = fit_view(v, 400, 400, 4000, 400);
    EXPECT_TRUE(resolves_at(fitted, 4000, 400));
    EXPECT_GT((fitted.a_max - fitted.a_min) / 4000, 1.5 * ulp);
}

}  // namespace
