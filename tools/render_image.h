// A view rendered and written row by row: its band, supersampled, as colours or slots, and its
// exponents as a NumPy array.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "tools/npy_reader.h"
#include "tools/png_image_data.h"
#include "tools/render_options.h"

// The first row of band `band` of `count` bands of `height` rows, the rows split as evenly as
// possible; band `count` gives `height`.
int band_start(int height, int band, int count);

// The colours of a colour image's pixels when it is not supersampled, by slot; null when its
// pixels may be any colour (a supersampled mean, a lit picture of the space) or are not colours.
std::unique_ptr<rgb_palette> image_palette(const render_options &options);

// Called with the rows of the image written so far and the rows it has, after every row.
using row_progress = std::function<void(int done, int rows)>;

struct render_failure {
    std::string message;
    // Whether it was the exponents' file that could not be written.
    bool in_exponents = false;
    // Whether it was the exponent field of --colour-from that could not be read; the message
    // names it.
    bool in_field = false;
    // Whether a stop ended the render before its last row; the message is empty.
    bool stopped = false;
};

// Renders the options' view, only its band if it has one, and writes it to `out` in the options'
// format, and its exponents to `exponents` if that is not null. With a `field`, the exponents
// are read from it, the whole image's, instead of rendered. Returns an empty message, or what
// went wrong with the writing or reading. A stop asked of `stop`, from any thread, ends the render
// within a block of pixels, what is written then incomplete. Throws std::system_error if the
// system refuses a thread.
render_failure render_image(const render_options &options, std::FILE *out, std::FILE *exponents,
                            const row_progress &progress, npy_reader *field = nullptr,
                            std::stop_token stop = {});
