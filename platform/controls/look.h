// The one quiet look that every control shares: font size, spacing, colours and small drawing aids.
#pragma once

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BView;

namespace platform::look {

// Text. One size for every label, title, item and button, small enough for the control window's
// 11-pixel rows yet plain to read.
inline constexpr float font_size = 10.0f;

// Spacing, in pixels.
inline constexpr float bar_padding = 3.0f;    // above and below the menu bar's titles
inline constexpr float title_padding = 7.0f;  // left and right of a menu bar title
inline constexpr float item_padding = 3.0f;   // above and below a menu item's label
inline constexpr float mark_column = 16.0f;   // room left of a menu item's label for its mark
inline constexpr float item_right_space = 14.0f;
inline constexpr float shortcut_gap = 24.0f;       // between a menu item's label and its shortcut
inline constexpr float label_gap = 5.0f;           // between a check box and its label
inline constexpr float alert_margin = 12.0f;       // around an alert's content
inline constexpr float alert_text_width = 300.0f;  // the widest an alert's text line gets
inline constexpr float button_padding = 12.0f;     // left and right of a button's label
inline constexpr float button_min_width = 64.0f;
inline constexpr float button_gap = 8.0f;
inline constexpr float min_knob = 8.0f;       // the shortest a slider's knob gets
inline constexpr float field_padding = 3.0f;  // between a text field's frame and its text

// Colours.
inline constexpr rgb_color background{216, 216, 216};  // what views are cleared to
inline constexpr rgb_color face{232, 232, 232};        // menu bar, pop-ups, buttons, arrows
inline constexpr rgb_color field{248, 248, 248};       // the inside of a check box
inline constexpr rgb_color trough{196, 196, 196};      // a slider's track
inline constexpr rgb_color text{28, 28, 28};
inline constexpr rgb_color dim_text{128, 128, 128};  // disabled items
inline constexpr rgb_color border{128, 128, 128};
inline constexpr rgb_color accent{54, 104, 158};        // highlight, knob, check mark, marks
inline constexpr rgb_color accent_text{255, 255, 255};  // text on the accent
inline constexpr rgb_color invalid{190, 36, 36};        // the frame of a text that is refused

// Sets the view's font size, colours and copy mode to the shared look.
void prepare(BView &view);

// The baseline that centres one line of the view's font vertically in box.
float baseline_in(const BView &view, BRect box);

// The height of one line of the view's font, rounded up to whole pixels.
float line_height(const BView &view);

// A filled rectangle with a one-pixel border, both in the given colours.
void draw_box(BView &view, BRect box, rgb_color fill, rgb_color edge);

// Redraws a control whose state changed, from whichever thread changed it: at the end of the
// current message on the window's own thread, otherwise soon on that thread, whether or not
// the caller holds the window's lock. Never draws from a foreign thread.
void refresh(BView &view);

// Text in the given colour with its baseline's left end at (x, baseline).
void draw_text(BView &view, const char *text, float x, float baseline, rgb_color colour);

}  // namespace platform::look
