// --stitch of a volume: the whole NumPy array made of the bands of one volume.
#pragma once

#include "tools/render_options.h"
#include "tools/stitch.h"

// Reads the bands of options.bands, .npy arrays that --volume wrote with --band, in any order,
// checks that they are every band of one volume, each once, and writes the whole array to
// options.output: the same bytes as the volume written in one run.
stitch_outcome stitch_volume(const render_options &options);
