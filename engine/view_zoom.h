// Zooming a view: the view that a zoom in on a rectangle of its image, or a zoom out about its
// centre, shows. JFRACTAL's zoom_setend and zoom_out are the same arithmetic on the record.
#pragma once

#include "engine/lyap_view.h"
#include "engine/render_job.h"

// The view whose region is the rectangle between pixel corners (x0, y0) and (x1, y1), in either
// order and anywhere, even outside the image, of the view's image at `rates` (the rates it was
// rendered at). Morph and First X move to the rectangle's top left corner along their skew terms,
// which shrink with the region.
lyap_view zoomed_in(const lyap_view &view, const view_rates &rates, int x0, int y0, int x1, int y1);

// The view with both ranges `factor` times as wide about their centres; the next render clamps it.
lyap_view zoomed_out(const lyap_view &view, double factor);
