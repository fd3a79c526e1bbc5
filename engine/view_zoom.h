// Zooming a view: the record's zoom in on a rectangle of the view's image, or out about its centre,
// applied to a view, for callers that hold a view rather than a record.
#pragma once

#include "engine/lyap_view.h"

// Zooms the view, shown at width x height, in on the rectangle between pixel corners (x0, y0) and
// (x1, y1), as the record's zoom_setstart and zoom_setend do after a pass over that image; false,
// changing nothing, where they refuse (x0 below 0, or a region that would no longer resolve).
bool zoom_view_in(lyap_view &view, int width, int height, int x0, int y0, int x1, int y1);

// Zooms the view, shown at width x height, out `factor` times, as the record's zoom_out does after
// a pass over that image.
void zoom_view_out(lyap_view &view, int width, int height, double factor);
