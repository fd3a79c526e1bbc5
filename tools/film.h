// Films: the view of each frame, and the file names that hold its number.
#pragma once

#include <string>

#include "tools/render_options.h"

// The options of frame `i` of the film `film` describes: its region on the way from the view's
// to `to`, the centre moving linearly and the size shrinking geometrically, and its rate c on the
// way from the view's to `c_to`, linearly, each where it is given, with frame 0 the view itself
// and the last frame `to` and `c_to` themselves; OUTPUT and the exponents' FILE with the frame
// number.
render_options frame_options(const render_options &film, int i);

// Why frames `first` to `end` - 1 of the film `film` describes cannot be rendered, or an empty
// string: a frame whose range of a or b is not two finite numbers with the low one below the
// high one, which no image could keep, because the view and the region of --to lie too far
// apart in place or size for the doubles between them.
std::string film_error(const render_options &film, int first, int end);

// `name` with its frame number, %d or %0Nd, replaced by `i`.
std::string frame_file(const std::string &name, int i);
