// Volumes of the three-rate space: the exponent at every point of a lattice of a, b and c,
// rendered on threads and streamed in order, and written as a NumPy array.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/render_image.h"
#include "tools/render_options.h"

// The rates of a volume's lattice: its columns' a, its rows' b and its slices' c. A slice is the
// 2-D image at its c as one worker renders it (--threads 1): a and b as that image's pass adds
// them up, and c the same way, the range's ends clamped as b's are and its step added once per
// slice: c[k] = c_min + dc + ... + dc (k additions), dc = (c_max - c_min) / slices.
struct volume_rates {
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> c;
};
volume_rates volume_lattice(const render_options &options);

// Called on the calling thread with each row of the volume in order: its slice, its row in the
// slice and its width exponents, NaN where the exponent is not a number.
using volume_row = std::function<void(int slice, int row, const double *exponents)>;

// The most the rows waiting to be handed over take, whatever the threads or the lattice.
inline constexpr std::size_t volume_window_budget = std::size_t{64} << 20;

// Renders slices first to end - 1 of the options' volume on options.threads threads and calls
// `take` with every row, in order. The rows are independent of one another, so the values do not
// depend on the threads. Rows wait in a window of chunks of consecutive rows, eight chunks a
// thread, within volume_window_budget. Throws std::system_error, with no thread left running, if
// the system refuses a thread; what `take` throws ends the threads and goes on.
void stream_volume(const render_options &options, int first, int end, const volume_row &take);

// The bytes the options' volume, or its band, takes as a file.
unsigned long long volume_file_bytes(const render_options &options);

// Renders the options' volume, only its band's slices if it has one, and writes it to `out` as a
// NumPy array of shape (slices, height, width); a band's array notes its place and its view for
// --stitch. Returns an empty message, or what went wrong with the writing.
render_failure render_volume(const render_options &options, std::FILE *out,
                             const row_progress &progress);

// The note a band of the options' volume keeps after its header, and the view it describes.
std::string volume_band_note(const render_options &options);
