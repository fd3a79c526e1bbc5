// Where the first windows go: both on the screen, side by side, the main window shrunk if the
// two do not fit; the Colours window and the Inspector, when they are first shown; and the panel
// brought back.
#pragma once

#include "platform/interface/geometry.h"

// What a window manager adds around a window's content, as far as placing windows needs it: a
// title bar above, a border on the other sides. A guess, since the frame is known only once the
// window is shown; generous, so that windows placed with it do not overlap.
inline constexpr float title_bar_allowance = 32;
inline constexpr float border_allowance = 6;

struct start_up_frames {
    BRect main;  // content areas, in screen coordinates
    BRect panel;
};

// main and panel are the frames the windows were made with, main at the size it wants (its
// image's), at most as small as min_width by min_height (Width() and Height() units). The main
// window keeps its place and size where both fit; else it moves towards the screen's top left
// corner and then shrinks, down to its minimum, so that the panel fits to its right. The panel
// keeps its size and goes right of the main window, never further right than the screen allows.
// Both fit whether the window manager puts a window's content or its frame where it asks to be.
// An empty screen (a display that could not tell its size) leaves both as they are.
start_up_frames place_start_up_windows(BRect screen, BRect main, float min_width, float min_height,
                                       BRect panel);

// Where the Colours window goes the first time it is shown: right of the panel, as far as the
// screen allows (over the panel's right part on a screen too narrow for both), at the panel's
// top; on the screen either way the window manager places it. An empty screen leaves it as it is.
BRect place_colours_window(BRect screen, BRect panel, BRect colours);

// Where the Inspector goes the first time it is shown: below the panel, at its left, moved up
// over the panel's lower part where the screen is too low for both; on the screen either way the
// window manager places it. An empty screen leaves it as it is.
BRect place_inspector_window(BRect screen, BRect panel, BRect inspector);

// Where Show Controls brings the panel back to: beside the main window, right of it where the
// screen has room, else left of it, else on the side with more room as far out as the screen
// allows (over the main window's edge, where the main window leaves no room, as in full
// screen); at the main window's top, on the screen. An empty screen leaves the panel as it is.
BRect place_panel_beside(BRect screen, BRect main, BRect panel);
