// Where the first windows go: both on the screen, side by side; the Colours window and the
// Inspector.
#include "app/window_placement.h"

#include <algorithm>
#include <cmath>

namespace {

// The pixels a content area of Width() or Height() w takes, its frame included.
float outer_width(float w) { return w + 1 + 2 * border_allowance; }
float outer_height(float h) { return h + 1 + title_bar_allowance + border_allowance; }

// The content's start on one axis: where it was, unless its frame would run past the end, and
// never before the start. Some window managers put the frame, not the content, where a window
// asks to be: the start fits both ways, the frame before the content or from the start on.
float fitted_start(float wanted, float before, float outer, float screen_start, float screen_end) {
    const float latest = screen_end + 1 - outer;
    return std::max(screen_start + before, std::min(wanted, latest));
}

}  // namespace

start_up_frames place_start_up_windows(BRect screen, BRect main, float min_width, float min_height,
                                       BRect panel) {
    // A display that could not say its size leaves the windows as they were made.
    if (screen.Width() < 1 || screen.Height() < 1) return {main, panel};
    // The main window's share of the width is what the panel leaves; its height, the screen's.
    // Room for the frames either way (fitted_start).
    const float widest =
        screen.Width() + 1 - border_allowance - outer_width(panel.Width()) - outer_width(0);
    const float width = std::max(min_width, std::min(main.Width(), std::floor(widest)));
    const float highest = screen.Height() + 1 - title_bar_allowance - outer_height(0);
    const float height = std::max(min_height, std::min(main.Height(), std::floor(highest)));

    // The two frames side by side are as wide as this; the main window's left end comes back so
    // that they end at the screen's right edge, if they would pass it.
    const float both = outer_width(width) + outer_width(panel.Width());
    const float left = fitted_start(main.left, border_allowance, both, screen.left, screen.right);
    const float top = fitted_start(main.top, title_bar_allowance, outer_height(height), screen.top,
                                   screen.bottom);
    start_up_frames placed;
    placed.main = BRect(left, top, left + width, top + height);

    const float after_main = placed.main.right + 1 + 2 * border_allowance;
    const float panel_left = fitted_start(std::max(panel.left, after_main), border_allowance,
                                          outer_width(panel.Width()), screen.left, screen.right);
    const float panel_top = fitted_start(panel.top, title_bar_allowance,
                                         outer_height(panel.Height()), screen.top, screen.bottom);
    placed.panel =
        BRect(panel_left, panel_top, panel_left + panel.Width(), panel_top + panel.Height());
    return placed;
}

BRect place_colours_window(BRect screen, BRect panel, BRect colours) {
    if (screen.Width() < 1 || screen.Height() < 1) return colours;
    const float left = fitted_start(panel.right + 1 + 2 * border_allowance, border_allowance,
                                    outer_width(colours.Width()), screen.left, screen.right);
    const float top = fitted_start(panel.top, title_bar_allowance, outer_height(colours.Height()),
                                   screen.top, screen.bottom);
    return {left, top, left + colours.Width(), top + colours.Height()};
}

BRect place_inspector_window(BRect screen, BRect panel, BRect inspector) {
    if (screen.Width() < 1 || screen.Height() < 1) return inspector;
    const float left = fitted_start(panel.left, border_allowance, outer_width(inspector.Width()),
                                    screen.left, screen.right);
    const float top =
        fitted_start(panel.bottom + 1 + border_allowance + title_bar_allowance, title_bar_allowance,
                     outer_height(inspector.Height()), screen.top, screen.bottom);
    return {left, top, left + inspector.Width(), top + inspector.Height()};
}

BRect place_panel_beside(BRect screen, BRect main, BRect panel) {
    if (screen.Width() < 1 || screen.Height() < 1) return panel;
    const float outer = outer_width(panel.Width());
    const float right = main.right + 1 + 2 * border_allowance;
    const float left = main.left - 2 * border_allowance - 1 - panel.Width();
    const float room_right = screen.right + 1 - (right - border_allowance);
    const float room_left = (main.left - border_allowance) - screen.left;
    float wanted = right;
    if (room_right < outer && (room_left >= outer || room_left > room_right)) wanted = left;
    const float x = fitted_start(wanted, border_allowance, outer, screen.left, screen.right);
    const float y = fitted_start(main.top, title_bar_allowance, outer_height(panel.Height()),
                                 screen.top, screen.bottom);
    return {x, y, x + panel.Width(), y + panel.Height()};
}
