// Tests of a zoom film's frames: their regions from the view to --to, with the sizes of MPFR's
// correctly rounded power.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tools/film.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"

namespace {

// The size of the range from `low` to `high` a share `t` of the way to `to_low` to `to_high`:
// its size times q^t, q the ratio of the two sizes and q^t rounded correctly by MPFR.
double expected_size(double low, double high, double to_low, double to_high, double t) {
    mpfr_t q;
    mpfr_t share;
    mpfr_inits2(53, q, share, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(q, (to_high - to_low) / (high - low), MPFR_RNDN);
    mpfr_set_d(share, t, MPFR_RNDN);
    mpfr_pow(q, q, share, MPFR_RNDN);
    const double power = mpfr_get_d(q, MPFR_RNDN);
    mpfr_clears(q, share, static_cast<mpfr_ptr>(nullptr));
    return (high - low) * power;
}

// The centre of that range, frame `i` of `frames` apart from the centres' equal steps, exactly
// (to 256 bits) and then rounded to the nearest double.
double exact_centre(double low, double high, double to_low, double to_high, int i, int frames) {
    mpfr_t from;
    mpfr_t to;
    mpfr_inits2(256, from, to, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(from, low, MPFR_RNDN);
    mpfr_add_d(from, from, high, MPFR_RNDN);
    mpfr_div_2ui(from, from, 1, MPFR_RNDN);
    mpfr_set_d(to, to_low, MPFR_RNDN);
    mpfr_add_d(to, to, to_high, MPFR_RNDN);
    mpfr_div_2ui(to, to, 1, MPFR_RNDN);
    mpfr_sub(to, to, from, MPFR_RNDN);
    mpfr_mul_si(to, to, i, MPFR_RNDN);
    mpfr_div_si(to, to, frames - 1, MPFR_RNDN);
    mpfr_add(from, from, to, MPFR_RNDN);
    const double centre = mpfr_get_d(from, MPFR_RNDN);
    mpfr_clears(from, to, static_cast<mpfr_ptr>(nullptr));
    return centre;
}

// Whether the frame's ends are centre -/+ size / 2 for a centre within a few rounding steps of
// `centre`: the arithmetic of doubles may miss the exact centre by that much, but not the size.
bool ends_around(double frame_low, double frame_high, double centre, double size) {
    constexpr int steps = 8;
    double c = centre;
    for (int k = 0; k < steps; ++k) c = std::nextafter(c, -HUGE_VAL);
    for (int k = 0; k <= 2 * steps; ++k, c = std::nextafter(c, HUGE_VAL))
        if (c - size / 2 == frame_low && c + size / 2 == frame_high) return true;
    return false;
}

struct film_case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const film_case &c, std::ostream *out) { *out << c.name; }

class FilmFrames : public testing::TestWithParam<film_case> {};

TEST_P(FilmFrames, RunFromTheViewToTheTargetWithCorrectlyRoundedSizes) {
    std::vector<std::string> args = GetParam().args;
    args.push_back("frame-%03d.png");
    const parse_outcome p = parse_render_options(args, 1);
    ASSERT_EQ(p.error, "");
    const render_options &film = p.options;
    const lyap_view &view = film.view;
    const rate_region &to = film.to;
    const bool zooming_in = to.a_max - to.a_min < view.a_max - view.a_min;

    // Frame 0 is the view, also when it is the only frame; the last of several is --to.
    const lyap_view first = frame_options(film, 0).view;
    EXPECT_EQ(first, view);
    if (film.frames > 1) {
        const lyap_view last = frame_options(film, film.frames - 1).view;
        EXPECT_EQ(last.a_min, to.a_min);
        EXPECT_EQ(last.a_max, to.a_max);
        EXPECT_EQ(last.b_min, to.b_min);
        EXPECT_EQ(last.b_max, to.b_max);
    }

    lyap_view previous = first;
    for (int i = 1; i < film.frames; ++i) {
        const render_options frame = frame_options(film, i);
        EXPECT_EQ(frame.output, "frame-" +
                                    std::string(i < 10    ? "00"
                                                : i < 100 ? "0"
                                                          : "") +
                                    std::to_string(i) + ".png");
        const lyap_view &v = frame.view;
        if (i < film.frames - 1) {
            const double t = static_cast<double>(i) / (film.frames - 1);
            EXPECT_TRUE(ends_around(
                v.a_min, v.a_max,
                exact_centre(view.a_min, view.a_max, to.a_min, to.a_max, i, film.frames),
                expected_size(view.a_min, view.a_max, to.a_min, to.a_max, t)))
                << "frame " << i << ": a " << v.a_min << ":" << v.a_max;
            EXPECT_TRUE(ends_around(
                v.b_min, v.b_max,
                exact_centre(view.b_min, view.b_max, to.b_min, to.b_max, i, film.frames),
                expected_size(view.b_min, view.b_max, to.b_min, to.b_max, t)))
                << "frame " << i << ": b " << v.b_min << ":" << v.b_max;
        }
        const double size = v.a_max - v.a_min;
        const double previous_size = previous.a_max - previous.a_min;
        EXPECT_TRUE(zooming_in ? size < previous_size : size > previous_size) << "frame " << i;
        EXPECT_LT(v.a_min, v.a_max) << "frame " << i;
        EXPECT_LT(v.b_min, v.b_max) << "frame " << i;
        previous = v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Films, FilmFrames,
    testing::Values(film_case{"in", {"--frames", "40", "--to", "3.4:4,2.5:3.4"}},
                    film_case{"deep",
                              {"--iterations", "128", "--frames", "300", "--to",
                               "3.8400001:3.8400002,3.8300001:3.8300002"}},
                    film_case{"one_frame", {"--frames", "1", "--to", "3.4:4,2.5:3.4"}},
                    film_case{"to_a_corner", {"--frames", "2", "--to", "2:2.5,3.5:4"}},
                    film_case{"out",
                              {"--a", "3.8:3.81", "--b", "3.8:3.81", "--frames", "25", "--to",
                               "1:4,1:4"}},
                    film_case{"far",
                              {"--a", "3.8:3.8000000000001", "--b", "3.8:3.8000000000001",
                               "--frames", "97", "--to", "0.5:7.5,0.25:7.75"}}),
    [](const testing::TestParamInfo<film_case> &info) { return std::string(info.param.name); });

// Films whose frames the doubles can or cannot hold: a region beyond the largest double, sizes
// whose ratio is, or a tiny region far from the other, whose frames between collapse.
TEST(FilmLimits, AFilmWithAFrameNoImageCanKeepIsRefused) {
    struct limit_case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string too_far =
        ", not a range an image can keep: the view and --to lie too far apart in place or size";
    const limit_case cases[] = {
        {{"--a", "-1e308:1e308", "--frames", "3", "--to", "2:4,2:4"},
         "--frames: frame 1 would have a from -nan to -nan" + too_far},
        {{"--frames", "3", "--to", "2:4,-1e308:1e308"},
         "--frames: frame 1 would have b from -inf to inf" + too_far},
        {{"--a", "0:5e-324", "--frames", "3", "--to", "0:1e300,2:4"},
         "--frames: frame 1 would have a from -inf to inf" + too_far},
        {{"--a", "-1.7e308:1.7e308", "--frames", "5", "--to", "1.6e308:1.7e308,2:4"},
         "--frames: frame 1 would have a from -nan to -nan" + too_far},
        {{"--a", "1e15:1000000000000000.125", "--frames", "3", "--to", "0:1e-300,2:4"},
         "--frames: frame 1 would have a from 5e+14 to 5e+14" + too_far},
        // As far as the doubles go and no further.
        {{"--a", "-1e300:1e300", "--b", "-1e307:1e307", "--frames", "50", "--to", "2:4,2:4"}, ""},
        {{"--a", "-1e-300:1e-300", "--frames", "50", "--to", "-1e-10:1e-10,-1e300:1e300"}, ""},
        {{"--frames", "99", "--to", "3.8:3.800000000000001,3.8:3.800000000000001"}, ""},
    };
    for (const limit_case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("frame-%d.png");
        const parse_outcome p = parse_render_options(args, 1);
        ASSERT_EQ(p.error, "") << testing::PrintToString(c.args);
        EXPECT_EQ(film_error(p.options, 0, p.options.frames), c.error)
            << testing::PrintToString(c.args);
        if (c.error.empty()) {
            for (int i = 0; i < p.options.frames; ++i) {
                const lyap_view v = frame_options(p.options, i).view;
                EXPECT_TRUE(std::isfinite(v.a_min) && std::isfinite(v.a_max) && v.a_min < v.a_max)
                    << "frame " << i << ": " << v.a_min << ":" << v.a_max;
                EXPECT_TRUE(std::isfinite(v.b_min) && std::isfinite(v.b_max) && v.b_min < v.b_max)
                    << "frame " << i << ": " << v.b_min << ":" << v.b_max;
            }
        } else {
            // Only the frames asked for count: the first is the view itself.
            EXPECT_EQ(film_error(p.options, 0, 1), "") << testing::PrintToString(c.args);
        }
    }
}

}  // namespace
