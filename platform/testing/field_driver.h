// The test driver's hands on buttons, text fields and file panels, found by what a person sees
// (labels, view names, window titles).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/interface/geometry.h"
#include "platform/testing/driver.h"

namespace platform::testing {

// Clicks the button with that label and waits until its window has handled the click. False
// when the window has no such button.
bool click_button(driver &d, const std::string &window, const std::string &label);

// The text field named view_name, read under its window's lock.
struct text_field_facts {
    std::string text;
    std::int32_t start = 0;  // the selection, start <= end
    std::int32_t end = 0;
    std::int32_t caret = 0;
    bool valid = true;
    bool focused = false;
    BRect text_rect;  // where its characters go, in window coordinates
};
std::optional<text_field_facts> text_field(driver &d, const std::string &window,
                                           const std::string &view_name);

// Clicks into the text field named view_name, deletes all of its text, types text as keys and
// waits until its window has handled them. False when the window has no such field.
bool replace_text(driver &d, const std::string &window, const std::string &view_name,
                  const std::string &text);

// Where the boundary before the character at offset is, in window coordinates, halfway down
// the text.
std::optional<BPoint> text_point(driver &d, const std::string &window, const std::string &view_name,
                                 std::int32_t offset);

// The name of the view that has the keyboard focus, empty when none has it.
std::string focused_view(driver &d, const std::string &window);

// What a file panel titled title shows: its folder, its list (folders end in "/") and the
// selected row, -1 when none.
struct file_panel_facts {
    std::string folder;
    std::vector<std::string> rows;
    std::int32_t selected = -1;
    std::string message;  // the line that tells what went wrong, empty when nothing did
};
std::optional<file_panel_facts> file_panel(driver &d, const std::string &title);

// Where row index of the panel's list is, in the panel's window coordinates, scrolled into view
// first. Nothing when there is no such row.
std::optional<BPoint> file_panel_row(driver &d, const std::string &title, std::int32_t index);

}  // namespace platform::testing
