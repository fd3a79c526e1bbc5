// Rendering a whole view in memory on worker threads exactly as the program's render controller
// does: the image the streamed rows of kestrova-render are held to.
#pragma once

#include <vector>

#include "engine/render_job.h"
#include "tools/render_options.h"

// The processors this process may run on (its affinity and CPU quota), at least 1 and at most
// max_workers: the program's worker count.
int available_processors();

// Renders the options' view with options.threads workers and returns its exponent slots, row by
// row, width x height bytes. Worker i renders rows i, i + T, ... of the view's render job, as
// the program's workers do. Throws std::bad_alloc if the image
// does not fit in memory, and std::system_error, with no worker left running, if the system
// refuses a thread.
std::vector<unsigned char> render_slots(const render_options &options);
