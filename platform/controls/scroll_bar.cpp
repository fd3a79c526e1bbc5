// BScrollBar: arrows at both ends, a trough and a knob; its value is a whole number in range.
#include "platform/controls/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/look.h"
#include "platform/kernel/os.h"

namespace {

// The parts of a bar laid along its length. "Along" is x for a horizontal bar and y for a
// vertical one; "across" is the other axis.
struct bar_parts {
    BRect first_arrow;   // left or top
    BRect second_arrow;  // right or bottom
    BRect trough;
    BRect knob;
    float trough_start = 0.0f;  // first pixel of the trough, along
    float travel = 0.0f;        // how far the knob's first pixel can move, in pixels
};

float along(BPoint p, orientation o) { return o == B_HORIZONTAL ? p.x : p.y; }

BRect make_rect(orientation o, float a0, float c0, float a1, float c1) {
    return o == B_HORIZONTAL ? BRect(a0, c0, a1, c1) : BRect(c0, a0, c1, a1);
}

bar_parts lay_out(BRect bounds, orientation o, float min, float max, float value,
                  float proportion) {
    const float length = o == B_HORIZONTAL ? bounds.Width() : bounds.Height();
    const float thickness = o == B_HORIZONTAL ? bounds.Height() : bounds.Width();
    // Square arrows, unless the bar is too short for them and a usable trough.
    const float arrow =
        std::max(1.0f, std::min(thickness + 1.0f, std::floor((length + 1.0f) / 3.0f)));
    bar_parts parts;
    parts.first_arrow = make_rect(o, 0.0f, 0.0f, arrow - 1.0f, thickness);
    parts.second_arrow = make_rect(o, length - arrow + 1.0f, 0.0f, length, thickness);
    parts.trough_start = arrow;
    const float trough_end = length - arrow;
    parts.trough = make_rect(o, arrow, 0.0f, trough_end, thickness);
    const float trough_pixels = trough_end - arrow + 1.0f;
    const float knob_pixels =
        std::clamp(std::round(proportion * trough_pixels),
                   std::min(platform::look::min_knob, trough_pixels), trough_pixels);
    parts.travel = trough_pixels - knob_pixels;
    const float share = max > min ? (value - min) / (max - min) : 0.0f;
    const float first = arrow + std::round(share * parts.travel);
    parts.knob = make_rect(o, first, 1.0f, first + knob_pixels - 1.0f, thickness - 1.0f);
    return parts;
}

// The nearest whole number within [min, max].
float whole_in_range(float v, float min, float max) {
    const float lo = std::ceil(min);
    const float hi = std::max(lo, std::floor(max));
    return std::clamp(std::round(v), lo, hi);
}

// A small triangle pointing away from the trough, centred in an arrow box.
void draw_arrow(BView &view, BRect box, orientation o, bool first) {
    const float cx = std::floor((box.left + box.right) / 2.0f);
    const float cy = std::floor((box.top + box.bottom) / 2.0f);
    const float r = std::max(1.0f, std::floor(std::min(box.Width(), box.Height()) / 4.0f));
    const float d = first ? -1.0f : 1.0f;
    if (o == B_HORIZONTAL) {
        view.FillTriangle(BPoint(cx + d * r, cy), BPoint(cx - d * r, cy - r * 1.5f),
                          BPoint(cx - d * r, cy + r * 1.5f));
    } else {
        view.FillTriangle(BPoint(cx, cy + d * r), BPoint(cx - r * 1.5f, cy - d * r),
                          BPoint(cx + r * 1.5f, cy - d * r));
    }
}

}  // namespace

BScrollBar::BScrollBar(BRect frame, const char *name, BView *, float min, float max,
                       orientation direction)
    // A bar stays where it was put, under its label, when the window is resized.
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      value_(0.0f),
      min_(min),
      max_(std::max(min, max)),
      proportion_(0.0f),
      small_step_(1.0f),
      big_step_(0.0f),
      direction_(direction) {
    value_.store(whole_in_range(0.0f, min_.load(), max_.load()));
    platform::look::prepare(*this);
}

BScrollBar::~BScrollBar() = default;

void BScrollBar::SetValue(float value) {
    const float v = whole_in_range(value, min_.load(), max_.load());
    if (value_.exchange(v) != v) platform::look::refresh(*this);
}

float BScrollBar::Value() const { return value_.load(); }

void BScrollBar::SetRange(float min, float max) {
    min_.store(min);
    max_.store(std::max(min, max));
    value_.store(whole_in_range(value_.load(), min_.load(), max_.load()));
    platform::look::refresh(*this);
}

void BScrollBar::GetRange(float *min, float *max) const {
    if (min != nullptr) *min = min_.load();
    if (max != nullptr) *max = max_.load();
}

void BScrollBar::SetProportion(float proportion) {
    proportion_.store(std::clamp(proportion, 0.0f, 1.0f));
    platform::look::refresh(*this);
}

float BScrollBar::Proportion() const { return proportion_.load(); }

void BScrollBar::SetSteps(float small_step, float big_step) {
    small_step_.store(small_step);
    big_step_.store(big_step);
}

void BScrollBar::GetSteps(float *small_step, float *big_step) const {
    // Steps move a whole-number value, so they are whole numbers of at least 1. Without a big
    // step of its own, a page is the knob's share of the range.
    const float range = max_.load() - min_.load();
    const float big = big_step_.load() > 0.0f ? big_step_.load() : proportion_.load() * range;
    if (small_step != nullptr) *small_step = std::max(1.0f, std::round(small_step_.load()));
    if (big_step != nullptr) *big_step = std::max(1.0f, std::round(big));
}

orientation BScrollBar::Orientation() const { return direction_; }

BRect BScrollBar::KnobFrame() const { return KnobFrameAt(value_.load()); }

BRect BScrollBar::KnobFrameAt(float value) const {
    const float min = min_.load();
    const float max = max_.load();
    return lay_out(Bounds(), direction_, min, max, whole_in_range(value, min, max),
                   proportion_.load())
        .knob;
}

void BScrollBar::Draw(BRect) {
    namespace look = platform::look;
    look::prepare(*this);
    const bar_parts parts =
        lay_out(Bounds(), direction_, min_.load(), max_.load(), value_.load(), proportion_.load());
    look::draw_box(*this, parts.trough, look::trough, look::border);
    look::draw_box(*this, parts.first_arrow, look::face, look::border);
    look::draw_box(*this, parts.second_arrow, look::face, look::border);
    SetHighColor(look::text);
    draw_arrow(*this, parts.first_arrow.InsetByCopy(1, 1), direction_, true);
    draw_arrow(*this, parts.second_arrow.InsetByCopy(1, 1), direction_, false);
    look::draw_box(*this, parts.knob, look::accent, look::accent);
}

void BScrollBar::MouseDown(BPoint where) {
    const float min = min_.load();
    const float max = max_.load();
    const bar_parts parts =
        lay_out(Bounds(), direction_, min, max, value_.load(), proportion_.load());
    float small = 1.0f;
    float big = 1.0f;
    GetSteps(&small, &big);
    const float at = along(where, direction_);
    const float knob_start = along(parts.knob.LeftTop(), direction_);
    const float knob_end = along(parts.knob.RightBottom(), direction_);
    if (parts.first_arrow.Contains(where)) {
        move_to(Value() - small);
    } else if (parts.second_arrow.Contains(where)) {
        move_to(Value() + small);
    } else if (at < knob_start) {
        move_to(Value() - big);
    } else if (at > knob_end) {
        move_to(Value() + big);
    } else {
        track_knob(at - knob_start);
    }
}

void BScrollBar::move_to(float value) {
    const float v = whole_in_range(value, min_.load(), max_.load());
    if (value_.exchange(v) == v) return;
    // On the window's thread, in the middle of a press: show the move at once.
    Draw(Bounds());
    Flush();
}

void BScrollBar::track_knob(float grab) {
    // Follows the pointer until the button is let go, as every drag on a window's thread does;
    // the knob's first pixel stays grab pixels behind the pointer.
    for (;;) {
        BPoint p;
        std::uint32_t buttons = 0;
        GetMouse(&p, &buttons);
        const float min = min_.load();
        const float max = max_.load();
        const bar_parts parts =
            lay_out(Bounds(), direction_, min, max, value_.load(), proportion_.load());
        const float share =
            parts.travel > 0.0f
                ? std::clamp((along(p, direction_) - grab - parts.trough_start) / parts.travel,
                             0.0f, 1.0f)
                : 0.0f;
        move_to(min + share * (max - min));
        if (buttons == 0) return;
        snooze(10000);
    }
}
