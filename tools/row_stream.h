// The rows of a view rendered on worker threads and handed over in order through a window of a
// few rows, bounded in bytes, so that the memory a render takes grows neither with the image nor
// with the threads.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

#include "engine/lyap_view.h"

class colour_painter;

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
    // Its width colours painted, 3 bytes each, or null without a painter.
    const unsigned char *colours;
};

// The most the rows waiting in a stream's window take, whatever the threads: the slots, the
// exponents when they are asked for, the colours when they are painted, and a mark for each row.
inline constexpr std::size_t row_window_budget = std::size_t{64} << 20;

// What a stream of rows held while it ran.
struct row_stream_use {
    std::size_t window_bytes;  // its window of rows
    int window_rows;           // the rows the window holds
    int workers;               // the threads that rendered them
};

// Renders rows first to end - 1 of the grid's image and calls `take` with each, in order, on the
// calling thread; each row's slots are those the whole image rendered at once has. With
// `exponents`, each row comes with its pixels' exponents too, NaN where the exponent is not a
// number. The rows wait in a window of 2 x threads rows, or two batches of up to 64 rows and
// 256 KiB of slots if that is more, as far as `window_budget` bytes hold them; where they hold
// fewer rows than threads, as many threads render at once as there are rows (at least one),
// each row still the row of its worker in the grid. Rows are handed over a batch at a time.
// With a `painter`, each row comes with its exponents and its colours, which the workers paint
// as soon as the row and the rows next to it in the image are rendered; where the painter reads
// those neighbours, rows first - 1 and end are rendered too where the image has them, but not
// handed over, so that a band's colours are those of the whole image, and the window holds two
// rows more (three at least).
// Throws std::system_error, with no worker left running, if the system refuses a thread; what
// `take` throws ends the workers and goes on. A stop asked of `stop`, from any thread, ends the
// rows being rendered within a block of pixels and returns with no more rows handed over.
row_stream_use stream_rows(const row_grid &grid, int first, int end, bool exponents,
                           const std::function<void(const rendered_row &)> &take,
                           std::size_t window_budget = row_window_budget,
                           const colour_painter *painter = nullptr, std::stop_token stop = {});
