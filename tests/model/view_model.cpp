// What a person has done to the explorer, kept as the parameters its view must end up with.
#include "tests/model/view_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/jfractal.h"

namespace {

// Its height is 0, so drag turns it down by the same height test that rejects small bands.
constexpr BRect no_band(-1000, -1000, -1000, -1000);

}  // namespace

// Position 100 gives 1.0 for morph, 0.5 for first_x and 128 for contrast. Contrast grows with the
// fourth power, so position 200 gives 128 * 16 = 2048.
double slider_value(slider_bar bar, int position) {
    const double p = position;
    switch (bar) {
        case slider_bar::morph:
            return p / 100;
        case slider_bar::first_x:
            return p / 200;
        case slider_bar::contrast:
            break;
    }
    const double x = p / 100;
    const double square = x * x;
    return 128.0 * (square * square);
}

// Clamps the region, then takes the spans from the clamped ends, so zoom must call it before using
// them. A range of -1 to 7 becomes 1e-307 to 7. A minimum above 8 is not lowered, which leaves a
// negative span.
void view_model::computed() {
    lyap_view &r = view_;
    constexpr double floor_value = 1e-307;
    if (r.b_min < floor_value) r.b_min = floor_value;
    if (r.a_min < floor_value) r.a_min = floor_value;
    if (r.a_max > 8.0) r.a_max = 8.0;
    if (r.b_max > 8.0) r.b_max = 8.0;
    a_span_ = r.a_max - r.a_min;
    b_span_ = r.b_max - r.b_min;
}

bool view_model::set_iterations(int n) {
    if (n == view_.iterations) return false;
    view_.iterations = n;
    return true;
}

// Unlike the other setters, this returns true even when the palette is already the current one.
bool view_model::set_palette(int p) {
    view_.palette = p;
    return true;
}

bool view_model::set_sequence(const std::string &letters) {
    const std::string capitals = sequence_in_capitals(letters);
    if (capitals.empty() || capitals == view_.sequence) return false;
    view_.sequence = capitals;
    return true;
}

bool view_model::set_warm_up(int steps) {
    if (steps < 0 || steps > lyap_view::max_warm_up || steps == view_.warm_up) return false;
    view_.warm_up = steps;
    return true;
}

// Only the size changes here; the region stays, and later bands are measured against the new size.
bool view_model::resize(int width, int height) {
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    return true;
}

bool view_model::move_slider(slider_bar bar, int position) {
    int &applied = positions_[static_cast<int>(bar)];
    // Positions are compared, not values. After a zoom leaves morph at 0.987 with its slider at
    // 99, a move to 99 returns false and keeps 0.987.
    if (position == applied) return false;
    applied = position;
    const double value = slider_value(bar, position);
    switch (bar) {
        case slider_bar::morph:
            view_.morph = value;
            break;
        case slider_bar::first_x:
            view_.first_x = value;
            break;
        case slider_bar::contrast:
            view_.contrast = value;
            break;
    }
    return true;
}

int view_model::limit_h(int x) const { return std::clamp(x, 0, width_ - 1); }
int view_model::limit_v(int y) const { return std::clamp(y, 0, height_ - 1); }

// The larger offset wins when the pointer is below the anchor, the smaller otherwise. From (100,
// 100), a pointer at (130, 110) gives d = 30 and a far corner at (130, 130); one at (130, 90)
// gives d = -10 and (90, 90). Clamping the far corner to the image can make the band oblong.
BRect view_model::band(BPoint anchor, BPoint pointer) const {
    const int sx = limit_h(static_cast<int>(anchor.x));
    const int sy = limit_v(static_cast<int>(anchor.y));
    const int dx = static_cast<int>(pointer.x) - sx;
    const int dy = static_cast<int>(pointer.y) - sy;
    const int d = dy > 0 ? std::max(dx, dy) : std::min(dx, dy);
    int left = sx, top = sy, right = limit_h(sx + d), bottom = limit_v(sy + d);
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if ((bottom - top) + (right - left) < 5) return no_band;
    return BRect(left, top, right, bottom);
}

bool view_model::drag(BPoint anchor, BPoint pointer) {
    const BRect b = band(anchor, pointer);
    // A 3 by 3 band passes the test in band, as 3 + 3 is not below 5, but stops here.
    if (b.bottom - b.top < 4) return false;
    return zoom(b);
}

bool view_model::zoom(BRect band) {
    computed();
    // Copied after the clamp, so a refused zoom still leaves the region clamped.
    const lyap_view before = view_;
    // The band's corners as fractions of the image, and its size in those fractions.
    lyap_view &r = view_;
    const double w = width_, h = height_;
    const double p0 = static_cast<int>(band.left) / w, p1 = static_cast<int>(band.right) / w;
    const double q0 = static_cast<int>(band.top) / h, q1 = static_cast<int>(band.bottom) / h;
    const double dp =
        (static_cast<double>(static_cast<int>(band.right)) - static_cast<int>(band.left)) / w;
    const double dq =
        (static_cast<double>(static_cast<int>(band.bottom)) - static_cast<int>(band.top)) / h;
    // Morph and First X move to the start corner along the skew terms they had.
    r.morph = r.morph + p0 * r.morph_skew_x + q0 * r.morph_skew_y;
    // Must come before the skew terms shrink below. With p0 = 0.25, q0 = 0.5 and skews 0.1 and
    // 0.2, 0.5 becomes 0.625.
    r.first_x = r.first_x + p0 * r.first_x_skew_x + q0 * r.first_x_skew_y;
    // Each axis narrows from its old minimum and its span; its skew terms shrink with it.
    r.a_max = r.a_min + p1 * a_span_;
    // The maximum is set first because both ends are measured from the old minimum: 2 to 4 with
    // fractions 0.25 and 0.5 gives 2.5 to 3.
    r.a_min = r.a_min + p0 * a_span_;
    r.morph_skew_x *= dp;
    r.first_x_skew_x *= dp;
    r.b_max = r.b_min + q1 * b_span_;
    r.b_min = r.b_min + q0 * b_span_;
    r.morph_skew_y *= dq;
    r.first_x_skew_y *= dq;
    // How deep a zoom may go is the engine's one rule, checked in its own tests.
    JFRACTAL limit;
    limit.setsize(nullptr, width_, height_, 0);
    // The limit depends on the pixel count as well as the region, hence the size set above.
    // Refusal puts back morph, first_x and the skews too, and the sliders have not moved yet.
    if (!limit.resolves(r.a_min, r.a_max, r.b_min, r.b_max)) {
        view_ = before;
        return false;
    }
    // The Morph and First X sliders follow to the positions nearest the new values.
    positions_[static_cast<int>(slider_bar::morph)] =
        static_cast<int>(std::clamp(std::round(r.morph * 100), 0.0, 200.0));
    // Only the position is rounded and clamped; the view keeps its exact value. A first_x of 0.625
    // puts the slider at 125.
    positions_[static_cast<int>(slider_bar::first_x)] =
        static_cast<int>(std::clamp(std::round(r.first_x * 200), 0.0, 200.0));
    return true;
}

bool view_model::zoom_out() {
    computed();
    // Twice the width and height about the centre.
    lyap_view &r = view_;
    // The pairs hold pointers so that the writes reach the view. A range of 2 to 4 has centre 3
    // and half 2, giving 1 to 5. Ends beyond the limits stay until computed next runs.
    for (auto [low, high] : {std::pair{&r.a_min, &r.a_max}, std::pair{&r.b_min, &r.b_max}}) {
        const double d = *high - *low;
        const double centre = *low + d * 0.5;
        const double half = d * 2.0 * 0.5;
        *low = centre - half;
        *high = centre + half;
    }
    return true;
}

bool view_model::lyapunov_space() {
    // Saved across the reset, which returns the other view parameters to their defaults; the image
    // size is kept outside the view and stays.
    const int palette = view_.palette;
    view_ = lyap_view{};
    view_.palette = palette;
    // Position 100 stands for morph 1.0 and first_x 0.5, the values a fresh view starts with.
    std::fill(std::begin(positions_), std::end(positions_), 100);
    return true;
}

render_options view_model::expected() const {
    render_options o;
    o.view = view_;
    o.width = width_;
    o.height = height_;
    return o;
}
