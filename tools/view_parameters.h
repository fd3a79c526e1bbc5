// The view kept in a PNG written by kestrova-render: one text chunk per parameter, and reading
// them back as the options that render the same image.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/png_text.h"
#include "tools/render_options.h"

// The text chunks of an image rendered with `options`: "Software", "Kestrova version", then the
// "Kestrova ..." chunk of each option in render_option_table() that names one (size, a, b,
// iterations, sequence and warm-up, morph, first x, contrast, palette, threads, supersample and
// band, each of the last and of sequence and warm-up only when not the default), and "Kestrova
// pixels". Each value is written as its option takes it, numbers in the shortest form that reads
// back as the same double.
std::vector<png_text_entry> view_text(const render_options &options, const std::string &version);

// The options that `text`, the text chunks of an image, describe, a default for each chunk left
// out at its default; an error if the image was not written by kestrova-render or lacks a
// parameter. Errors name the image as `image`.
stored_view view_from_text(const std::vector<png_text_entry> &text, const std::string &image);

// The options that the text of the image read as `image` describes, or why it cannot be rendered
// again: the reader's error, if any, else that of view_from_text; an image written by a newer
// kestrova-render than this one is refused whatever else it holds.
stored_view view_in_image(const png_text_outcome &image, const std::string &name);

// Reads the image at `path` up to its image data and returns view_in_image of it.
stored_view load_stored_view(const std::string &path);

// The same on a stream open for reading, from where it stands; messages call it `name`.
stored_view read_stored_view(std::FILE *in, const std::string &name);

// parse_render_options reading the image of --from as a PNG written by kestrova-render.
parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads);
