// The frames of a zoom film move each range's centre by equal steps and multiply its size by
// equal factors.
#include "tools/film.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <tuple>

#include "engine/correct_log_fixed.h"
#include "tools/number_text.h"

namespace {

namespace fixed = correct_log_fixed;

// q^t for a positive finite q other than 1 and t in (0, 1), computed in the fixed point of the
// correctly rounded logarithm (240 fractional bits) and rounded once, so that its bits depend on
// no C library: exp(t ln q) with ln q and exp by their series. docs/algorithm.md bounds the error.
double fixed_power(double q, double t) {
    // q = z 2^k with z = m 2^-53 in [1/2, 1).
    const auto [m, e] = fixed::split_double(q);
    const int k = e - 1022;
    const fixed::signed_number log_q = fixed::add(
        fixed::signed_number{true, fixed::log_magnitude(m)},
        fixed::signed_number{
            k < 0, fixed::multiply_small(fixed::ln2, static_cast<std::uint64_t>(k < 0 ? -k : k))});

    // t = t_m 2^(t_e - 1075), exactly in fixed point: t_m shifted to bit t_e - 835, which lies in
    // 171 .. 187 since t is at least 1 / 99998 and below 1.
    const std::uint64_t t_bits = std::bit_cast<std::uint64_t>(t);
    const std::uint64_t t_m = (t_bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int t_shift = static_cast<int>(t_bits >> 52) - 835;
    assert(t_shift >= 0 && t_shift + 53 <= fixed::fraction_bits &&
           "a frame's share lies in (0, 1)");
    fixed::number t_fixed{};
    t_fixed[t_shift / 64] = t_m << (t_shift % 64);
    if (t_shift % 64 > 11) {
        t_fixed[t_shift / 64 + 1] = t_m >> (64 - t_shift % 64);
    }
    fixed::signed_number y{log_q.negative, fixed::multiply(log_q.magnitude, t_fixed)};

    // y = j ln 2 + r with r in [0, ln 2); j from the double nearest y, corrected by whole ln 2.
    const double y_double = fixed::to_double(y.negative, y.magnitude);
    int j = static_cast<int>(std::floor(y_double / std::numbers::ln2));
    fixed::signed_number r = fixed::add(
        y,
        fixed::signed_number{
            j >= 0, fixed::multiply_small(fixed::ln2, static_cast<std::uint64_t>(j < 0 ? -j : j))});
    while (r.negative && !fixed::is_zero(r.magnitude)) {
        r = fixed::add(r, fixed::signed_number{false, fixed::ln2});
        --j;
    }
    while (!fixed::less(r.magnitude, fixed::ln2)) {
        r.magnitude = fixed::subtract(r.magnitude, fixed::ln2);
        ++j;
    }

    // e^r = 1 + r + r^2/2 + ..., in [1, 2), until the terms truncate to 0.
    fixed::number one{};
    one[fixed::fraction_bits / 64] = std::uint64_t{1} << (fixed::fraction_bits % 64);
    fixed::number sum = one;
    fixed::number term = one;
    for (std::uint64_t n = 1;; ++n) {
        term = fixed::divide_small(fixed::multiply(term, r.magnitude), n);
        if (fixed::is_zero(term)) {
            break;
        }
        sum = fixed::add(sum, term);
    }
    return std::ldexp(fixed::to_double(false, sum), j);
}

// q^t for t in (0, 1). The ranges are ordered, so q, a ratio of sizes, is positive, or 0, infinite
// or not a number where a size overflowed, and then q^t is q, as it is for q = 1.
double power(double q, double t) {
    assert(!(q < 0.0) && "the sizes of ordered ranges are never negative");
    if (!(q > 0.0 && q < std::numeric_limits<double>::infinity()) || q == 1.0) {
        return q;
    }
    return fixed_power(q, t);
}

// The range from `low` to `high` after a share `t` (0 to 1) of the way to `to_low` to `to_high`.
void move_range(double &low, double &high, double to_low, double to_high, double t) {
    const double centre = (low + high) / 2 + t * ((to_low + to_high) / 2 - (low + high) / 2);
    const double size = (high - low) * power((to_high - to_low) / (high - low), t);
    low = centre - size / 2;
    high = centre + size / 2;
}

}  // namespace

std::string film_error(const render_options &film, int first, int end) {
    for (int i = first; i < end; ++i) {
        const lyap_view view = frame_options(film, i).view;
        for (const auto &[rate, low, high] :
             {std::tuple{'a', view.a_min, view.a_max}, std::tuple{'b', view.b_min, view.b_max}}) {
            if (!(std::isfinite(low) && std::isfinite(high) && low < high)) {
                return "--frames: frame " + std::to_string(i) + " would have " + rate + " from " +
                       number_text(low) + " to " + number_text(high) +
                       ", not a range an image can keep: the view and --to lie too far apart in "
                       "place or size";
            }
        }
    }
    return {};
}

std::string frame_file(const std::string &name, int i) {
    const std::size_t at = name.find('%');
    const std::size_t end = name.find('d', at);
    const int digits = end == at + 1 ? 0 : name[at + 2] - '0';
    char number[16];
    std::snprintf(number, sizeof(number), "%0*d", digits, i);
    return name.substr(0, at) + number + name.substr(end + 1);
}

render_options frame_options(const render_options &film, int i) {
    render_options frame = film;
    lyap_view &view = frame.view;
    if (film.space == space_output::picture) {
        // A turntable: the camera goes round the box once, frame 0 at the view's azimuth.
        frame.picture.azimuth = film.picture.azimuth + 360.0 * i / film.frames;
    } else if (i == film.frames - 1 && i > 0) {
        if (film.to_given) {
            view.a_min = film.to.a_min;
            view.a_max = film.to.a_max;
            view.b_min = film.to.b_min;
            view.b_max = film.to.b_max;
        }
        if (film.c_to_given) {
            view.c = film.c_to;
        }
    } else if (i > 0) {
        const double t = static_cast<double>(i) / (film.frames - 1);
        if (film.to_given) {
            move_range(view.a_min, view.a_max, film.to.a_min, film.to.a_max, t);
            move_range(view.b_min, view.b_max, film.to.b_min, film.to.b_max, t);
        }
        if (film.c_to_given) {
            view.c = film.view.c + t * (film.c_to - film.view.c);
        }
    }
    frame.output = frame_file(film.output, i);
    if (!film.exponents.empty()) {
        frame.exponents = frame_file(film.exponents, i);
    }
    return frame;
}
