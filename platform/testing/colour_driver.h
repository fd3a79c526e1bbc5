// The test driver's hands on the colour controls: the picker's sliders and the gradient strip's
// handles and row, found by the controls' view names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/colour_picker.h"
#include "platform/controls/gradient_strip.h"
#include "platform/interface/geometry.h"
#include "platform/testing/driver.h"

namespace platform::testing {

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

// The strip named view_name, read under its window's lock; frames in window coordinates.
struct gradient_strip_facts {
    std::vector<gradient_stop> stops;
    std::int32_t selected = -1;
    bool focused = false;
    BRect row;                   // where its colours are
    std::vector<BRect> handles;  // one per stop
};
std::optional<gradient_strip_facts> gradient_strip(driver &d, const std::string &window,
                                                   const std::string &view_name);

// The middle of the handle of stop index, in window coordinates: where a press takes it.
std::optional<BPoint> stop_handle(driver &d, const std::string &window,
                                  const std::string &view_name, std::int32_t index);

// The column of position on the strip's row, halfway down the row, in window coordinates.
std::optional<BPoint> strip_point(driver &d, const std::string &window,
                                  const std::string &view_name, double position);

}  // namespace platform::testing
