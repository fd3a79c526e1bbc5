// The three-rate space drawn by kestrova-render: a lit picture of its solid (--render3d) and its
// surface as a mesh (--mesh), on the engine's exponents of points.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "space/ray_picture.h"
#include "space/volume_grid.h"
#include "tools/render_image.h"
#include "tools/render_options.h"

// The box of rates: a from --a, b from --b, c from --c's range, each end clamped as a pass clamps
// a region's (no rate below 1e-307, none above 8).
space_box box_of(const render_options &options);

// The picture --render3d draws: the box, the threshold, camera and light, the size and the
// supersampling of the options.
picture_settings picture_of(const render_options &options);

// The nodes of --mesh's volume: the lattice of --volume, each slice's a and b as its 2-D image's
// pass adds them up.
volume_grid grid_of(const render_options &options);

// Why the options' space cannot be drawn, or an empty string: a box whose clamped ends meet, or
// what the picture's or the grid's own checks refuse.
std::string space_problem(const render_options &options);

// Draws the picture, only its band if it has one, on options.threads threads, and writes it as an
// RGB PNG with the view's text to `out`. The rows of a band are those of the whole picture.
render_failure render_space_picture(const render_options &options, std::FILE *out,
                                    const row_progress &progress);

// A volume as --volume writes it, float32 or float64, read back a slice at a time for --mesh.
class volume_reader {
  public:
    // Opens the file and checks that it is an .npy array of the options' lattice (slices, rows,
    // columns), in C order, with nothing after it; error() says why not.
    volume_reader(const std::string &path, const render_options &options);
    ~volume_reader();
    volume_reader(const volume_reader &) = delete;
    volume_reader &operator=(const volume_reader &) = delete;

    const std::string &error() const { return error_; }
    // The next slice's rows() x columns() values; false, with error(), if it cannot be read.
    bool read_slice(double *values);

  private:
    // Opens the file and reads its header; why it is refused, or empty.
    std::string check(const std::string &path, const render_options &options);

    std::FILE *file_ = nullptr;
    bool single_ = false;
    std::size_t plane_ = 0;
    std::vector<float> singles_;
    std::string error_;
};

// Writes the surface of --volume's exponents, streamed a slice of c at a time from
// options.threads threads, to `out` as PLY or STL: the same bytes whatever the threads, and the
// mesh of the values a float64 --volume file of the view holds.
// With a `volume`, the exponents are read from it instead: the mesh of a file whose bands were
// stitched is the one-run file's, and with float64 values the one computed here.
render_failure write_space_mesh(const render_options &options, std::FILE *out,
                                const row_progress &progress, volume_reader *volume = nullptr);
