// Operations on a tree of views that windows and views share: attaching, geometry, resizing by
// the resizing modes, and drawing what waits for it.
#pragma once

#include "platform/interface/geometry.h"
#include "platform/interface/private/painter.h"

class BView;
class BWindow;

namespace platform::view_tree {

// The view and its descendants join the window (AttachedToWindow, parents first) or leave it.
void attach(BView *view, BWindow *window);
void detach(BView *view);

// Where the view's (0, 0) lies in its window's coordinates.
BPoint origin(const BView *view);
// The window pixels the view may draw on: its frame cut by every ancestor's and the window's.
pixel_rect visible(const BView *view);

// Gives the view a new frame. If its size changed, its children follow by their resizing
// modes; then every view whose size changed and that has B_FRAME_EVENTS gets FrameResized with
// its new Width() and Height(), parents first. The window redraws.
void set_frame(BView *view, BRect frame);

// Marks the view for Draw at the end of the current message.
void invalidate(BView *view);
// Draws the view if it waits for it (or force), filling a B_WILL_DRAW view with its view colour
// first; then its children, all of them if this one was drawn.
void draw(BView *view, bool force);

}  // namespace platform::view_tree
