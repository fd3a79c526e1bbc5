// Finding the parts of the program's windows in their screenshots, by the look's colours.
#include "tests/e2e/kestrova/window_reading.h"

#include <algorithm>
#include <functional>

#include "platform/controls/look.h"

namespace kestrova_e2e {
namespace {

rgb look_colour(rgb_color c) { return {c.red, c.green, c.blue}; }

// Labels are drawn in the look's dark text colour, antialiased: their cores are dark in every
// channel, unlike faces, borders, marks, knobs and highlights.
bool ink(rgb c) {
    constexpr int level = 100;
    return c.red < level && c.green < level && c.blue < level;
}

// The centres of the runs of positions 0..length-1 that `marked` holds for, runs being split
// by at least `gap` unmarked positions.
std::vector<int> run_centres(int length, int gap, const std::function<bool(int)> &marked) {
    std::vector<int> centres;
    int first = -1;
    int last = -1;
    for (int i = 0; i < length; ++i) {
        if (!marked(i)) continue;
        if (first >= 0 && i - last > gap) {
            centres.push_back((first + last) / 2);
            first = -1;
        }
        if (first < 0) first = i;
        last = i;
    }
    if (first >= 0) centres.push_back((first + last) / 2);
    return centres;
}

bool row_has(const rgb_image &image, int y, const std::function<bool(rgb)> &wanted) {
    for (int x = 0; x < image.width(); ++x)
        if (wanted(image.at(x, y))) return true;
    return false;
}

}  // namespace

std::optional<int> image_top(const rgb_image &main_window) {
    const rgb border = look_colour(platform::look::border);
    for (int y = 0; y < main_window.height(); ++y) {
        bool line = true;
        for (int x = 0; x < main_window.width() && line; ++x) line = main_window.at(x, y) == border;
        if (line) return y + 1;
    }
    return std::nullopt;
}

std::vector<int> menu_titles(const rgb_image &main_window, int bar_bottom) {
    // Titles stand twice their padding apart, much more than a space within a title.
    constexpr int gap = 8;
    return run_centres(main_window.width(), gap, [&](int x) {
        for (int y = 0; y < bar_bottom; ++y)
            if (ink(main_window.at(x, y))) return true;
        return false;
    });
}

std::vector<int> menu_labels(const rgb_image &popup) {
    // Items are one line each, padded above and below; within a label, thin strokes of a
    // small glyph may leave a row or two without a dark core.
    constexpr int gap = 4;
    return run_centres(popup.height(), gap, [&](int y) { return row_has(popup, y, ink); });
}

control_layout read_controls(const rgb_image &control_window) {
    const rgb accent = look_colour(platform::look::accent);
    const rgb field = look_colour(platform::look::field);
    control_layout layout;
    layout.knob_rows = run_centres(control_window.height(), 2, [&](int y) {
        return row_has(control_window, y, [&](rgb c) { return c == accent; });
    });
    // The check box's square and the text fields are the controls filled with the field colour,
    // each on rows of its own.
    std::vector<pixel_rect> boxes;
    for (int y = 0; y < control_window.height(); ++y) {
        for (int x = 0; x < control_window.width(); ++x) {
            if (control_window.at(x, y) != field) continue;
            if (boxes.empty() || y > boxes.back().bottom + 1)
                boxes.push_back({control_window.width(), y, -1, y});
            pixel_rect &box = boxes.back();
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = y;
        }
    }
    if (!boxes.empty()) {
        layout.box = boxes.front();
        layout.fields.assign(boxes.begin() + 1, boxes.end());
    }
    return layout;
}

std::optional<int> knob_centre(const rgb_image &control_window, int row) {
    const rgb accent = look_colour(platform::look::accent);
    const std::vector<int> knobs = run_centres(
        control_window.width(), 1, [&](int x) { return control_window.at(x, row) == accent; });
    if (knobs.size() != 1) return std::nullopt;
    return knobs[0];
}

bool box_ticked(const rgb_image &control_window, const pixel_rect &box) {
    const rgb accent = look_colour(platform::look::accent);
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (control_window.at(x, y) == accent) return true;
    return false;
}

}  // namespace kestrova_e2e
