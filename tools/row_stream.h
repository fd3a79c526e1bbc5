// The rows of a view rendered on worker threads and handed over in order through a window of a
// few rows, so that the memory a render takes does not grow with the image.
#pragma once

#include <functional>

#include "engine/lyap_view.h"

// An image of the view, rendered as `threads` workers of the program render it: worker i of T
// takes rows i, i + T, ..., each row's rate b continuing that worker's chain of additions.
struct row_grid {
    lyap_view view;
    int width = 0;
    int height = 0;
    int threads = 1;
};

struct rendered_row {
    int index;                   // the row of the whole image
    const unsigned char *slots;  // its width exponent slots
    // Its width exponents lambda, or null when they were not asked for.
    const double *exponents;
};

// Renders rows first to end - 1 of the grid's image and calls `take` with each, in order, on the
// calling thread; each row's slots are those the whole image rendered at once has. With
// `exponents`, each row comes with its pixels' exponents too, NaN where the exponent is not a
// number. The rows wait in a window of 2 x threads rows, or two batches of up to 64 rows and
// 256 KiB of slots if that is more, and are handed over a batch at a time. Throws
// std::system_error, with no worker left running, if the system refuses a thread; what `take`
// throws ends the workers and goes on.
void stream_rows(const row_grid &grid, int first, int end, bool exponents,
                 const std::function<void(const rendered_row &)> &take);
