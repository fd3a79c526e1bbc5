// Fitting a view to a new image size with square pixels: the region keeps its centre and its
// rate per pixel, so that a larger image shows more of the plane rather than a stretched one.
#pragma once

#include "engine/lyap_view.h"

// The view shown at from_width x from_height, made to fill to_width x to_height. Both axes take
// one rate per pixel, the larger of the view's two (so that what was in sight stays in sight),
// and each end is the centre minus or plus that step times half the new side, each rounded to
// the nearest double; an axis whose side and step are unchanged keeps its ends exactly. Where
// that region would give neighbouring pixels one rate (more pixels of a zoom at its deepest),
// the step doubles until they differ. The skew terms scale with the spans, as a zoom scales them.
lyap_view fit_view(const lyap_view &view, int from_width, int from_height, int to_width,
                   int to_height);
