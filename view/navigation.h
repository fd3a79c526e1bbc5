// Navigation steps as views: the zoom about a pixel that the wheel and Plus and Minus make, and the
// pan that the arrow keys and a drag with Space held make. Each gives a new view of the same size;
// only the region changes. Morph, First X and the terms a band's zoom moves them along stay, as a
// zoom out has always left them, so that a step and its opposite come back to the same image.
#pragma once

#include "engine/lyap_view.h"

// How much one notch of the wheel, or one press of Plus or Minus, zooms; a fraction of a notch
// from a fine-grained wheel zooms by the factor to that power.
inline constexpr double wheel_zoom_factor = 1.25;

// Zooms the view, shown at width x height, `factor` times (in above 1, out below) about pixel
// (column, row): the rates of that pixel stay, and the clamped spans, those a pass computes, shrink
// or grow by the factor. False, changing nothing, where a zoom in would leave neighbouring pixels
// sharing rates (JFRACTAL::resolves) or a zoom out would leave the finite numbers.
bool zoom_view_about(lyap_view &view, int width, int height, int column, int row, double factor);

// Moves the view's region by fractions of its spans: positive `across` towards greater rates a
// (what lies to the right comes into view), positive `down` towards greater rates b (what lies
// below). The spans stay as they are.
void pan_view(lyap_view &view, double across, double down);
