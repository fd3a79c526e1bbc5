// Moving the keyboard focus between a window's navigable views with Tab and Shift+Tab.
#pragma once

class BView;
class BWindow;

namespace platform {

// Gives the focus to the navigable view (B_NAVIGABLE) after the focused one in the window's
// tree order, or before it when backward, going round at the ends. False when the window has
// no navigable view.
bool move_focus(BWindow &window, bool backward);

}  // namespace platform
