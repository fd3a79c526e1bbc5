// The plain rendering pass: one pixel at a time through lyappixel, the reference for every faster
// kernel.
#pragma once

#include "engine/jfractal.h"

// Renders as record.lyap(palette, stride, first_row) does, with the plain per-pixel loop.
int lyap_reference(JFRACTAL &record, unsigned char *palette, int stride, int first_row);
