// The test driver's hands on the colour controls: the picker's sliders and the gradient strip's
// handles, found by the controls' view names, and pointers pressed, moved and let go at points
// inside a view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/colour_picker.h"
#include "platform/interface/geometry.h"
#include "platform/testing/driver.h"

namespace platform::testing {

// A point of the view named view_name, given in the view's coordinates, in the window's.
std::optional<BPoint> point_in_view(driver &d, const std::string &window,
                                    const std::string &view_name, BPoint where);

// The picker named view_name, read under its window's lock; frames in window coordinates.
struct colour_picker_facts {
    rgb_color colour;
    hsv_color hsv;
    BRect swatch;
    std::array<BRect, 6> tracks;  // in the order of BColourPicker::channel
    std::string hex_field;        // the hex field's view name
};
std::optional<colour_picker_facts> colour_picker(driver &d, const std::string &window,
                                                 const std::string &view_name);

// Where fraction (0 at the left end, 1 at the right) of the picker's slider is, halfway down its
// track, in window coordinates.
std::optional<BPoint> track_point(driver &d, const std::string &window,
                                  const std::string &view_name, BColourPicker::channel c,
                                  double fraction);

// Presses the picker's slider at fraction from, moves to fraction to in steps and lets go there,
// and waits until the window has handled it. False when there is no such picker.
bool drag_track(driver &d, const std::string &window, const std::string &view_name,
                BColourPicker::channel c, double from, double to, int steps = 8);

}  // namespace platform::testing
