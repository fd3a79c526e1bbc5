// The frames of a zoom film move each range's centre by equal steps and multiply its size by
// equal factors.
#include "tools/film.h"

#include <cmath>
#include <cstdio>

namespace {

// The range from `low` to `high` after a share `t` (0 to 1) of the way to `to_low` to `to_high`.
void move_range(double &low, double &high, double to_low, double to_high, double t) {
    const double centre = (low + high) / 2 + t * ((to_low + to_high) / 2 - (low + high) / 2);
    const double size = (high - low) * std::pow((to_high - to_low) / (high - low), t);
    low = centre - size / 2;
    high = centre + size / 2;
}

}  // namespace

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
    if (i == film.frames - 1 && i > 0) {
        view.a_min = film.to.a_min;
        view.a_max = film.to.a_max;
        view.b_min = film.to.b_min;
        view.b_max = film.to.b_max;
    } else if (i > 0) {
        const double t = static_cast<double>(i) / (film.frames - 1);
        move_range(view.a_min, view.a_max, film.to.a_min, film.to.a_max, t);
        move_range(view.b_min, view.b_max, film.to.b_min, film.to.b_max, t);
    }
    frame.output = frame_file(film.output, i);
    if (!film.exponents.empty()) {
        frame.exponents = frame_file(film.exponents, i);
    }
    return frame;
}
