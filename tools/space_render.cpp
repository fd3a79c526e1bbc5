// The three-rate space's picture and mesh: the field of the view's exponents sampled on threads,
// rows of the picture and slices of the volume written as they are done.
#include "tools/space_render.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/colour_painter.h"
#include "engine/jfractal.h"
#include "space/lyapunov_field.h"
#include "space/mesh_writers.h"
#include "space/surface_mesher.h"
#include "tools/image_writers.h"
#include "tools/quoting.h"
#include "tools/view_parameters.h"
#include "tools/volume.h"

namespace {

// Runs work(0) to work(count - 1) on `threads` threads, this one among them, each item once.
template <typename Work>
void on_threads(int threads, int count, const Work &work) {
    // A shared counter gives out the items in order, but they may finish in any order, so `work`
    // must be able to run for different items at once.
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(i);
        }
    };
    std::vector<std::thread> pool;
    try {
        // The calling thread is one of `threads`, so one fewer is started, and no more than there
        // are items.
        for (int t = 1; t < std::min(threads, count); ++t) {
            pool.emplace_back(run);
        }
    } catch (...) {
        // The system refused a thread: the ones started finish the items before it goes.
        for (std::thread &thread : pool) {
            thread.join();
        }
        throw;
    }
    run();
    for (std::thread &thread : pool) {
        // Every item is done when this function returns; render_space_picture relies on that to
        // write the rows it has just rendered.
        thread.join();
    }
}

// The clamps of a pass: no rate below the floor of rates, none above 8.
void clamp_range(double &low, double &high) {
    const double floor_value = JFRACTAL().floor_value;
    // Only the low end is raised and only the high end lowered, so a range wholly outside comes
    // out reversed: 9 to 10 becomes 9 to 8. space_problem turns such a box down.
    low = std::max(low, floor_value);
    high = std::min(high, 8.0);
}

}  // namespace

space_box box_of(const render_options &o) {
    // The view has a single c, which serves as the lower end of the third axis; the upper end
    // comes from the options.
    space_box box{o.view.a_min, o.view.a_max, o.view.b_min, o.view.b_max, o.view.c, o.c_max};
    clamp_range(box.a_min, box.a_max);
    clamp_range(box.b_min, box.b_max);
    clamp_range(box.c_min, box.c_max);
    return box;
}

picture_settings picture_of(const render_options &o) {
    // Starts from the picture settings of the options and overwrites the box, size and
    // supersampling, which are held elsewhere in them.
    picture_settings s = o.picture;
    s.box = box_of(o);
    s.width = o.width;
    s.height = o.height;
    s.supersampling = o.supersample;
    return s;
}

// The mesher, the check in space_problem and the shape volume_reader expects are all taken from
// this grid, so they agree on the number of columns, rows and slices.
volume_grid grid_of(const render_options &o) {
    volume_rates rates = volume_lattice(o);
    return {std::move(rates.a), std::move(rates.b), std::move(rates.c)};
}

std::string space_problem(const render_options &o) {
    const space_box box = box_of(o);
    // The comparison is strict, so a flat box such as 3 to 3 is refused, and the negation refuses
    // a NaN end too. It comes before the checks of picture and grid, which are built from the same
    // options.
    if (!(box.a_min < box.a_max && box.b_min < box.b_max && box.c_min < box.c_max)) {
        return "the box of rates, clamped to 1e-307 to 8, needs each lower end below its upper "
               "end";
    }
    if (o.space == space_output::picture) {
        return picture_problem(picture_of(o));
    }
    return grid_problem(grid_of(o));
}

render_failure render_space_picture(const render_options &o, std::FILE *out,
                                    const row_progress &progress) {
    // A band ends where the next one starts, so bands rendered apart neither overlap nor leave out
    // a row.
    const int first = band_start(o.height, o.band, o.band_count);
    const int end = band_start(o.height, o.band + 1, o.band_count);
    const lyapunov_field field(o.view);
    const ray_picture picture(picture_of(o), field);
    // The image is only as high as the band, while render_row below is given the row's number in
    // the whole picture.
    image_row_writer writer(out, true, pixel_layout::rgb, o.width, end - first,
                            view_text(o, KESTROVA_VERSION), nullptr, o.threads);
    if (!writer.error().empty()) {
        return {writer.error()};
    }
    // Rows a few per thread at a time, so that each thread has work and the memory stays small.
    const int chunk = std::max(16, 4 * o.threads);
    const std::size_t row_bytes = static_cast<std::size_t>(o.width) * 3;
    std::vector<unsigned char> rows(row_bytes * static_cast<std::size_t>(chunk));
    for (int start = first; start < end; start += chunk) {
        const int count = std::min(chunk, end - start);
        // Each item writes its own stretch of `rows`, so the threads share the buffer without a
        // lock. The rows are written out only after all of them are done, which keeps them in
        // order in the file.
        on_threads(o.threads, count, [&](int i) {
            picture.render_row(start + i, rows.data() + row_bytes * static_cast<std::size_t>(i));
        });
        for (int i = 0; i < count; ++i) {
            if (!writer.write_row(rows.data() + row_bytes * static_cast<std::size_t>(i))) {
                return {writer.error()};
            }
        }
        if (progress) {
            // Counted within the band, so the last call reports the total whichever band it is.
            progress(start + count - first, end - first);
        }
    }
    if (!writer.finish()) {
        return {writer.error()};
    }
    return {};
}

// The header --volume writes: the magic string, version 1.0 or 2.0, the dictionary's length in
// two or four little-endian bytes, and the dictionary, {'descr': '<f4' or '<f8', 'fortran_order':
// False, 'shape': (slices, rows, columns), }, padded with spaces (and a band's note) to a newline.
volume_reader::volume_reader(const std::string &path, const render_options &o) {
    // An empty error_ means the file is open and stands at the first value, ready for read_slice;
    // a caller has to look at it before reading. A refused file is closed at once, and the null
    // pointer keeps the destructor from closing it again.
    error_ = check(path, o);
    if (!error_.empty() && file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string volume_reader::check(const std::string &path, const render_options &o) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        return "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno);
    }
    const auto refuse = [&](const std::string &why) {
        return quoted(path, quoted_name_limit) + " is not " + why;
    };
    // Ten bytes are common to both versions: six of magic, two of version, two of length. The last
    // two places are for the longer length of version 2.
    unsigned char start[12];
    if (std::fread(start, 1, 10, file_) != 10 || std::memcmp(start, "\x93NUMPY", 6) != 0 ||
        (start[6] != 1 && start[6] != 2)) {
        return refuse("a NumPy .npy array");
    }
    // The low byte comes first: 44 and 1 make 44 + 256 = 300. For version 2 these two bytes are
    // the lower half, and the next two are added above them.
    std::size_t length = start[8] | static_cast<std::size_t>(start[9]) << 8;
    if (start[6] == 2) {
        if (std::fread(start + 10, 1, 2, file_) != 2) {
            return refuse("a NumPy .npy array");
        }
        length |= static_cast<std::size_t>(start[10]) << 16 | static_cast<std::size_t>(start[11])
                                                                  << 24;
    }
    // Checked before the header is allocated, so that a damaged length cannot ask for gigabytes; 1
    // MiB is the most accepted.
    if (length > (std::size_t{1} << 20)) {
        return refuse("a NumPy .npy array that --volume writes");
    }
    std::string header(length, '\0');
    if (std::fread(header.data(), 1, length, file_) != length) {
        return refuse("a NumPy .npy array");
    }
    const volume_grid grid = grid_of(o);
    // Compared as text, spacing included. A volume of 64 columns, 48 rows and 32 slices must have
    // 'shape': (32, 48, 64), }, slowest axis first.
    const std::string shape = "'shape': (" + std::to_string(grid.slices()) + ", " +
                              std::to_string(grid.rows()) + ", " + std::to_string(grid.columns()) +
                              "), }";
    single_ = header.starts_with("{'descr': '<f4'");
    if (!(single_ || header.starts_with("{'descr': '<f8'")) ||
        header.find("'fortran_order': False") == std::string::npos) {
        return refuse("a float32 or float64 .npy array in C order");
    }
    if (header.find(shape) == std::string::npos) {
        return refuse("the volume of this view: --volume " + std::to_string(grid.columns()) + "x" +
                      std::to_string(grid.rows()) + "x" + std::to_string(grid.slices()) +
                      " has the shape (" + std::to_string(grid.slices()) + ", " +
                      std::to_string(grid.rows()) + ", " + std::to_string(grid.columns()) + ")");
    }
    plane_ = static_cast<std::size_t>(grid.columns()) * static_cast<std::size_t>(grid.rows());
    const long data = std::ftell(file_);
    // Counted in unsigned long long, as the product can pass the range of int. For 64 x 48 x 32 in
    // float32 it is 3072 * 32 * 4 = 393216 bytes.
    const unsigned long long bytes = static_cast<unsigned long long>(plane_) * grid.slices() *
                                     (single_ ? sizeof(float) : sizeof(double));
    // The file's length must be exactly the header and the values: with the values starting at
    // byte 128, the example above needs 393344. The last seek goes back to the first value, where
    // read_slice begins.
    if (data < 0 || std::fseek(file_, 0, SEEK_END) != 0 ||
        static_cast<unsigned long long>(std::ftell(file_)) != data + bytes ||
        std::fseek(file_, data, SEEK_SET) != 0) {
        return refuse("a whole volume: it must hold the shape's values and nothing after them");
    }
    if (single_) {
        // Needed only for float32, whose slices are read here and then widened; doubles go
        // straight to the caller.
        singles_.resize(plane_);
    }
    return {};
}

volume_reader::~volume_reader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Each call takes the next slice from where the last one stopped, so slices can only be read in
// order. `values` must have room for plane_ doubles, whichever type the file holds.
bool volume_reader::read_slice(double *values) {
    const bool read = single_ ? std::fread(singles_.data(), sizeof(float), plane_, file_) == plane_
                              : std::fread(values, sizeof(double), plane_, file_) == plane_;
    if (!read) {
        error_ = "the volume could not be read to its end";
        return false;
    }
    if (single_) {
        std::copy(singles_.begin(), singles_.end(), values);
    }
    return true;
}

render_failure write_space_mesh(const render_options &o, std::FILE *out,
                                const row_progress &progress, volume_reader *volume) {
    const volume_grid grid = grid_of(o);
    std::optional<colour_painter> painter;
    vertex_colour colour;
    if (o.vertex_colours) {
        // Only the equalise mapping is given a sampled distribution; for the others that work is
        // skipped and an empty one passed.
        painter.emplace(o.view, o.view.colours.mapping == colour_mapping::equalise
                                    ? sample_distribution(o.view)
                                    : exponent_distribution{});
        colour = [&painter](const mesh_vertex &vertex) {
            std::array<unsigned char, 3> rgb{};
            // A vertex is painted as a row one pixel long, so its colour comes from the same
            // painter as a row of a picture. The painter is captured by reference and is declared
            // before the writers, so it outlives them.
            painter->paint_row(nullptr, &vertex.inner_lambda, nullptr, 1, rgb.data());
            return rgb;
        };
    }
    std::optional<ply_writer> ply;
    std::optional<stl_writer> stl;
    // Points to whichever writer was made, so the mesher needs no knowledge of the format. The
    // optionals keep the writer alive until the end, and `ply` being set tells later which one it
    // is.
    mesh_sink *sink = nullptr;
    if (o.format == image_format::ply) {
        sink = &ply.emplace(colour);
    } else {
        // Every format but PLY ends here, and the STL writer is given no colours.
        sink = &stl.emplace();
    }
    surface_mesher mesher(grid, o.picture.threshold, *sink);
    const std::size_t columns = static_cast<std::size_t>(grid.columns());
    const int rows = grid.rows();
    // One slice is held at a time and overwritten by the next, so the whole volume never has to be
    // in memory here.
    std::vector<double> slice(columns * static_cast<std::size_t>(rows));
    // A slice complete in `slice` goes to the mesher; false once the mesh cannot go on.
    const auto add_slice = [&](int k) {
        mesher.add_slices(slice.data(), 1);
        if (progress) {
            progress(k + 1, grid.slices());
        }
        return mesher.error().empty();
    };
    if (volume != nullptr) {
        for (int k = 0; k < grid.slices(); ++k) {
            if (!volume->read_slice(slice.data())) {
                // Unlike the mesh failures, this one sets the later fields of the result as well:
                // the trouble is in the volume read, not in the mesh.
                return {volume->error(), false, true};
            }
            if (!add_slice(k)) {
                return {mesher.error()};
            }
        }
    } else {
        // What ends the stream when the mesh cannot go on.
        struct mesh_stopped {};
        try {
            stream_volume(o, 0, grid.slices(), [&](int k, int row, const double *exponents) {
                // The exponents are copied into their row of the slice, since the slice is handed
                // on only once it is complete. That happens at the last row, so this counts on a
                // slice's rows all having come by then and on slices coming in order.
                std::copy(exponents, exponents + columns, slice.begin() + columns * row);
                if (row + 1 == rows && !add_slice(k)) {
                    // The exception leaves stream_volume early, so the remaining slices are not
                    // computed for a mesh that has already failed. It is caught just below, and
                    // the mesher holds the message.
                    throw mesh_stopped{};
                }
            });
        } catch (const mesh_stopped &) {
            return {mesher.error()};
        }
    }
    // Follows the last slice and comes before the writer's finish, so an error the mesher meets
    // here is returned before anything is written.
    mesher.finish();
    if (!mesher.error().empty()) {
        return {mesher.error()};
    }
    // The first use of `out`: the writers collect the mesh until now, so a failure before this
    // point leaves the output untouched.
    if (ply ? !ply->finish(out) : !stl->finish(out)) {
        return {ply ? ply->error() : stl->error()};
    }
    return {};
}
