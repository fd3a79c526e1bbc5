// Reading the program's windows by sight, as a person finds their way around them: where the
// image starts, where the menu titles and items are, where the knobs, the check box and the text
// fields are.
#pragma once

#include <optional>
#include <vector>

#include "tests/e2e/kestrova/rgb_image.h"

namespace kestrova_e2e {

struct pixel_rect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};

// The main window's first row below the menu bar, whose last row is its border line; nothing
// if no such line spans the window.
std::optional<int> image_top(const rgb_image &main_window);

// The centre columns of the menu bar's titles, left to right, in the rows above `bar_bottom`.
std::vector<int> menu_titles(const rgb_image &main_window, int bar_bottom);

// The centre rows of a pop-up menu's labels, top to bottom.
std::vector<int> menu_labels(const rgb_image &popup);

// What the control window shows where.
struct control_layout {
    // One row through each slider's knob, from the top bar (Morph) down.
    std::vector<int> knob_rows;
    // The check box's square.
    std::optional<pixel_rect> box;
    // The text fields' boxes below it, from the top down (Sequence, Warm-up).
    std::vector<pixel_rect> fields;
};

control_layout read_controls(const rgb_image &control_window);

// The centre column of the knob that crosses `row`, if exactly one does.
std::optional<int> knob_centre(const rgb_image &control_window, int row);

// Whether the check box's square shows its tick.
bool box_ticked(const rgb_image &control_window, const pixel_rect &box);

}  // namespace kestrova_e2e
