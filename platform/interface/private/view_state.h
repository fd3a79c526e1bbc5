// What a BView holds: its place in the tree, its geometry and its drawing state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/input_codes.h"
#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BView;
class BWindow;

namespace platform {

// The colour the style gives views and windows before anything is drawn.
inline constexpr rgb_color default_view_colour{216, 216, 216, 255};
// The font size of every view until SetFontSize: a usual size for labels and menus.
inline constexpr float default_font_size = 12.0f;

struct view_state {
    std::string name;
    BRect frame;  // in the parent's coordinates
    std::uint32_t resizing_mode = B_FOLLOW_NONE;
    std::uint32_t flags = 0;

    // The tree. A view added to a window directly has the window's root view as its parent
    // here; Parent() reports none for it, as for a view in no window.
    BView *parent = nullptr;
    BWindow *window = nullptr;
    std::vector<BView *> children;
    bool is_root = false;

    rgb_color high{0, 0, 0, 255};
    rgb_color low{255, 255, 255, 255};
    rgb_color view_colour = default_view_colour;
    drawing_mode mode = B_OP_COPY;
    BPoint pen;
    float font_size = default_font_size;

    bool needs_draw = true;                         // Draw at the end of the current message
    BCursorID cursor = B_CURSOR_ID_SYSTEM_DEFAULT;  // the pointer's shape over the view
};

}  // namespace platform
