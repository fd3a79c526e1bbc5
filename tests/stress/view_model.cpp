// What a person has done to the explorer, kept as the parameters its view must end up with.
#include "tests/stress/view_model.h"

#include <algorithm>
#include <utility>

#include "engine/lyap_pass.h"
#include "view/show_bit.h"

// Each action method replays one step on a master record and returns whether it counts as a
// restart; expected() then copies the outcome into render options. Iterations, size and slider
// positions are compared with the last applied values, while palette, zoom-out and type changes
// report a restart even if nothing differs. Zooms call computed() first, so calls must follow the
// order of the actions.
view_model::view_model() {
    record_.fractal_type = 1;
    record_.reset();
}

int view_model::position(slider_bar bar) const { return positions_[static_cast<int>(bar)]; }

void view_model::computed() {
    // What worker 0's pass leaves in the master: the clamped region and its spans.
    record_.setsize(nullptr, width_, height_, width_);
    lyap_pass::begin(record_, 0);
}

bool view_model::set_iterations(int n) {
    if (n == iter_) return false;
    iter_ = n;
    record_.iterations = n;
    return true;
}

bool view_model::set_palette(int p) {
    palette_ = p;
    return true;
}

bool view_model::resize(int width, int height) {
    if (width == width_ && height == height_) return false;
    // The record gets the new size only in computed(), before the next zoom.
    width_ = width;
    height_ = height;
    return true;
}

bool view_model::move_slider(slider_bar bar, int position) {
    int &applied = positions_[static_cast<int>(bar)];
    if (position == applied) return false;
    applied = position;
    // A double, so the divisions keep fractions: position 50 gives morph 0.5 and first_x 0.25.
    const double p = position;
    switch (bar) {
        case slider_bar::morph:
            record_.morph = p / 100;
            break;
        case slider_bar::first_x:
            record_.first_x = p / 200;
            break;
        case slider_bar::contrast: {
            const double x = p / 100;
            const double square = x * x;
            // Fourth power: position 50 gives 8, 100 gives 128 and 200 gives 2048.
            record_.contrast = 128.0 * (square * square);
            break;
        }
    }
    return true;
}

int view_model::limit_h(int x) const { return std::clamp(x, 0, width_ - 1); }
int view_model::limit_v(int y) const { return std::clamp(y, 0, height_ - 1); }

BRect view_model::band(BPoint anchor, BPoint pointer) const {
    const int sx = limit_h(static_cast<int>(anchor.x));
    const int sy = limit_v(static_cast<int>(anchor.y));
    const int dx = static_cast<int>(pointer.x) - sx;
    const int dy = static_cast<int>(pointer.y) - sy;
    // One signed offset serves both axes: from (50, 50) to (80, 30), d is -20 and the band runs up
    // and left. Clamping each side separately can still leave it oblong at an edge.
    const int d = dy > 0 ? std::max(dx, dy) : std::min(dx, dy);
    int left = sx, top = sy, right = limit_h(sx + d), bottom = limit_v(sy + d);
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if ((bottom - top) + (right - left) < 5) return no_selection;
    return BRect(left, top, right, bottom);
}

bool view_model::drag(BPoint anchor, BPoint pointer) {
    const BRect b = band(anchor, pointer);
    // Tested before computed(), so a refused drag leaves the record untouched. A band 10 wide and
    // 3 high passes band() but stops here.
    if (b.bottom - b.top < 4) return false;
    computed();
    // The view hands the band's corners to the master as they are.
    record_.zoom_setstart(static_cast<int>(b.left), static_cast<int>(b.top));
    record_.zoom_setend(static_cast<int>(b.right), static_cast<int>(b.bottom));
    return true;
}

bool view_model::zoom_out() {
    computed();
    record_.zoom_out(0, 0, 2.0);
    return true;
}

bool view_model::lyapunov_space() {
    record_.fractal_type = 1;
    record_.reset();
    // Later calls compare against these values; size and palette_ are kept.
    iter_ = 16;
    std::fill(std::begin(positions_), std::end(positions_), 100);
    return true;
}

render_options view_model::expected() const {
    render_options o;
    o.width = width_;
    o.height = height_;
    o.a_min = record_.a_min;
    o.a_max = record_.a_max;
    o.b_min = record_.b_min;
    o.b_max = record_.b_max;
    o.iterations = record_.iterations;
    o.morph = record_.morph;
    o.first_x = record_.first_x;
    o.contrast = record_.contrast;
    o.palette = palette_;
    return o;
}
