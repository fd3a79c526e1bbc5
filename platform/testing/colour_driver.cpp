// The test driver's hands on the colour controls.
#include "platform/testing/colour_driver.h"

#include <cmath>

#include "platform/controls/text_control.h"
#include "platform/interface/window.h"

namespace platform::testing {

namespace {

// Turns the state of a named colour control into window coordinates that a test can click or drag.
// Two readers copy a control's values and frames inside a with_window callback, so callers work on
// a snapshot and hold no pointer to the view. The point finders build on those snapshots, except
// the one for a position on the strip, which asks the view directly. Dragging a slider joins two
// such points into one gesture. An absent control comes back as an empty optional or false.
BRect to_window(const BView &view, BRect r) {
    const BPoint lt = view.ConvertToWindow(r.LeftTop());
    const BPoint rb = view.ConvertToWindow(r.RightBottom());
    return {lt.x, lt.y, rb.x, rb.y};
}

}  // namespace

std::optional<colour_picker_facts> colour_picker(driver &d, const std::string &window,
                                                 const std::string &view_name) {
    std::optional<colour_picker_facts> facts;
    d.with_window(window, [&](BWindow &w) {
        auto *picker = dynamic_cast<BColourPicker *>(w.FindView(view_name.c_str()));
        // The cast gives null both for a missing view and for a view of another type, so either
        // leaves facts empty.
        if (picker == nullptr) return;
        colour_picker_facts f;
        f.colour = picker->Value();
        f.hsv = picker->HSV();
        f.swatch = to_window(*picker, picker->SwatchFrame());
        // The index is cast straight to a channel, so the array must keep the order of that enum;
        // track_point indexes it the same way.
        for (std::size_t i = 0; i < f.tracks.size(); ++i)
            f.tracks[i] =
                to_window(*picker, picker->TrackFrame(static_cast<BColourPicker::channel>(i)));
        f.hex_field = picker->HexField()->Name();
        facts = f;
    });
    return facts;
}

std::optional<BPoint> track_point(driver &d, const std::string &window,
                                  const std::string &view_name, BColourPicker::channel c,
                                  double fraction) {
    const std::optional<colour_picker_facts> facts = colour_picker(d, window, view_name);
    if (!facts) return std::nullopt;
    // The track's border is not part of its run of colours.
    const BRect t = facts->tracks[static_cast<std::size_t>(c)];
    // One pixel is taken off each end. A track from 10 to 110 gives first 11 and span 98, so
    // fraction 0 is 11, 0.5 is 60 and 1 is 109. The fraction is not clamped.
    const double first = t.left + 1.0;
    const double span = t.right - 1.0 - first;
    return BPoint(static_cast<float>(std::round(first + fraction * span)),
                  std::floor((t.top + t.bottom) / 2.0f));
}

bool drag_track(driver &d, const std::string &window, const std::string &view_name,
                BColourPicker::channel c, double from, double to, int steps) {
    // Both ends are worked out before the press, so a missing picker returns false without any
    // input sent.
    const std::optional<BPoint> start = track_point(d, window, view_name, c, from);
    const std::optional<BPoint> end = track_point(d, window, view_name, c, to);
    if (!start || !end) return false;
    d.drag(window, *start, *end, 0, steps);
    return d.wait_idle(window);
}

std::optional<gradient_strip_facts> gradient_strip(driver &d, const std::string &window,
                                                   const std::string &view_name) {
    std::optional<gradient_strip_facts> facts;
    d.with_window(window, [&](BWindow &w) {
        auto *strip = dynamic_cast<BGradientStrip *>(w.FindView(view_name.c_str()));
        if (strip == nullptr) return;
        gradient_strip_facts f;
        f.stops = strip->Stops();
        f.selected = strip->Selected();
        f.focused = strip->IsFocus();
        f.row = to_window(*strip, strip->RowFrame());
        // One handle per stop, in stop order, which lets stop_handle use a stop's index here.
        for (std::size_t i = 0; i < f.stops.size(); ++i)
            f.handles.push_back(
                to_window(*strip, strip->HandleFrame(static_cast<std::int32_t>(i))));
        facts = f;
    });
    return facts;
}

std::optional<BPoint> stop_handle(driver &d, const std::string &window,
                                  const std::string &view_name, std::int32_t index) {
    const std::optional<gradient_strip_facts> facts = gradient_strip(d, window, view_name);
    // The sign is tested before the cast to size_t below, which would turn -1 into a huge index.
    if (!facts || index < 0 || index >= static_cast<std::int32_t>(facts->handles.size()))
        return std::nullopt;
    const BRect h = facts->handles[static_cast<std::size_t>(index)];
    return BPoint(std::floor((h.left + h.right) / 2.0f), std::floor((h.top + h.bottom) / 2.0f));
}

std::optional<BPoint> strip_point(driver &d, const std::string &window,
                                  const std::string &view_name, double position) {
    std::optional<BPoint> at;
    d.with_window(window, [&](BWindow &w) {
        auto *strip = dynamic_cast<BGradientStrip *>(w.FindView(view_name.c_str()));
        if (strip == nullptr) return;
        const BRect row = strip->RowFrame();
        // ColumnOf and the row's middle are in the strip's own coordinates, so the point is
        // converted once, as a whole.
        at = strip->ConvertToWindow(
            BPoint(strip->ColumnOf(position), std::floor((row.top + row.bottom) / 2.0f)));
    });
    return at;
}

}  // namespace platform::testing
