// The box that shows how far a save has come.
#include "app/save_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/controls/look.h"
#include "platform/interface/window.h"

namespace {

namespace look = platform::look;

// Draws a box with the name of the file being saved and a bar that fills as its rows are written.
// set_rows stores the counts and asks for a redraw only when the whole percentage changes;
// show_rows builds on it and pushes the drawing out at once, for a caller that keeps the window's
// thread busy. Draw works from the stored name and counts alone.
constexpr float box_width = 240.0f;
constexpr float box_height = 46.0f;
constexpr float padding = 8.0f;
constexpr float bar_height = 8.0f;

// A BRect includes its right and bottom edges, hence the ones added and taken off: in an area from
// 0 to 383 the box runs from 72 to 311. A narrower area shrinks its width, but its height stays.
BRect centred(BRect bounds) {
    const float w = std::min(box_width, bounds.Width() + 1.0f);
    const float left = std::floor(bounds.left + (bounds.Width() + 1.0f - w) / 2.0f);
    const float top = std::floor(bounds.top + (bounds.Height() + 1.0f - box_height) / 2.0f);
    return {left, top, left + w - 1.0f, top + box_height - 1.0f};
}

// The name cut at a character boundary, with an ellipsis, to fit width.
std::string fitted(const BView &view, std::string text, float width) {
    if (view.StringWidth(text.c_str()) <= width) return text;
    // No glyph is narrower than a quarter of a pixel: the rest cannot fit.
    text.resize(std::min(text.size(), static_cast<std::size_t>(4.0f * width)));
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; };
    while (!text.empty() &&
           (continuation(text.back()) || view.StringWidth((text + "\u2026").c_str()) > width)) {
        text.pop_back();
        while (!text.empty() && continuation(text.back())) text.pop_back();
    }
    return text + "\u2026";
}

}  // namespace

// Without a slash rfind gives npos, and adding 1 wraps that to 0, so the whole path is the name.
save_progress::save_progress(BRect window_bounds, const std::string &path)
    : BView(centred(window_bounds), "saving", B_FOLLOW_NONE, B_WILL_DRAW),
      name_(path.substr(path.rfind('/') + 1)) {
    look::prepare(*this);
}

bool save_progress::set_rows(int done, int rows) {
    // Taking at least one row keeps the clamp's bounds in order and the divisions here and in Draw
    // away from zero.
    done_ = std::clamp(done, 0, std::max(rows, 1));
    rows_ = std::max(rows, 1);
    // Multiplied in 64 bits, since done times 100 can outgrow an int. Of 384 rows, 50 and 51 both
    // give 13, so the second causes no redraw.
    const int percent =
        static_cast<int>(static_cast<std::int64_t>(done_) * 100 / static_cast<std::int64_t>(rows_));
    if (percent == shown_percent_) return false;
    shown_percent_ = percent;
    Invalidate();
    return true;
}

void save_progress::show_rows(int done, int rows) {
    // Read before set_rows replaces the starting -1, which also lets a first call at 0 percent
    // through.
    const bool first = shown_percent_ < 0;
    if (!set_rows(done, rows)) return;
    // The box must already be in a window here.
    Window()->UpdateIfNeeded();
    if (first) {
        // Sync waits until the drawing is carried out; Flush only sends it, so later steps hold
        // the render up less.
        Sync();
    } else {
        Flush();
    }
}

void save_progress::Draw(BRect) {
    look::prepare(*this);
    const BRect b = Bounds();
    look::draw_box(*this, b, look::background, look::accent);
    const std::string label = "Saving " + name_;
    const BRect text_box(b.left + padding, b.top + padding, b.right - padding,
                         b.top + padding + look::line_height(*this) - 1.0f);
    look::draw_text(*this, fitted(*this, label, text_box.Width()).c_str(), text_box.left,
                    look::baseline_in(*this, text_box), look::text);
    const BRect bar(b.left + padding, b.bottom - padding - bar_height + 1.0f, b.right - padding,
                    b.bottom - padding);
    look::draw_box(*this, bar, look::trough, look::border);
    // The border takes a pixel at each end: a bar 224 pixels wide has 222 to fill, and half the
    // rows fill 111.
    const float filled =
        std::floor((bar.Width() - 1.0f) * static_cast<float>(done_) / static_cast<float>(rows_));
    if (filled >= 1.0f) {
        SetHighColor(look::accent);
        FillRect(BRect(bar.left + 1.0f, bar.top + 1.0f, bar.left + filled, bar.bottom - 1.0f));
    }
}
