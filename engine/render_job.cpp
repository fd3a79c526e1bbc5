// The render job: a pass's set-up done once for a view at a size, and its rows on demand.
#include "engine/render_job.h"

#include "engine/correct_log.h"
#include "engine/lyap_pass.h"

namespace {

// Prepares a view once and then renders its rows, parts of rows or bare exponents on request. The
// constructor keeps a set-up record, and each render copies it, runs begin on the copy, points it
// at the caller's buffers and hands it to the plain or vectorised pass. The identity palette makes
// those passes store the slot number itself as the pixel byte.
constexpr struct identity_table {
    unsigned char slot[256];
    constexpr identity_table() : slot() {
        for (int k = 0; k < 256; ++k) slot[k] = static_cast<unsigned char>(k);
    }
} identity;

}  // namespace

// Adding step by step repeats the rounding of the pass's own running sum; a_min + column * a_step
// could differ in the last bits.
double view_rates::column_a(int column) const {
    double a = a_min;
    for (int c = 0; c < column; ++c) a += a_step;
    return a;
}

// With 3 workers, row 7 belongs to worker 1: b starts at b_min + 1 * b_step, and the loop adds 3 *
// b_step at r = 1 and r = 4. workers must be above zero.
double view_rates::row_b(int row, int workers) const {
    const int first_row = row % workers;
    double b = b_min + first_row * b_step;
    for (int r = first_row; r < row; r += workers) b += b_step * workers;
    return b;
}

render_job::render_job(const lyap_view &view, int width, int height) {
    prepared_.load_view(view);
    prepared_.setsize(nullptr, width, height, 0);
    const lyap_pass::steps s = lyap_pass::begin(prepared_, 0);
    // Read only after begin, which clamps the region; the values follow the field order of
    // view_rates.
    rates_ = {width, height, prepared_.a_min, prepared_.a_max, prepared_.b_min, prepared_.b_max,
              s.dx,  s.dy,   s.b_steps};
    lyap_pass::set_column_rates(prepared_, s, columns_);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) const {
    render(first_row, workers, image, bytes_per_row, nullptr, 0, stop, pass);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        double *exponents, int exponents_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) const {
    JFRACTAL f = prepared_;
    f.bits = reinterpret_cast<char *>(image);
    f.bytes_per_row = bytes_per_row;
    f.exponents = exponents;
    f.exponents_per_row = exponents_per_row;
    const lyap_pass::steps s = lyap_pass::begin(f, first_row);
    // With no iterations the plain loop serves even when the vectorised pass was asked for.
    if (pass == render_pass::plain || f.iterations <= 0) {
        lyap_pass::plain_rows(f, s, identity.slot, first_row, f.height, workers, stop);
    } else {
        lyap_pass::vectorised_rows(f, s, identity.slot, first_row, f.height, workers, stop);
    }
}

void render_job::render_row(double b, unsigned char *row,
                            const std::atomic<std::int32_t> &stop) const {
    render_row(b, row, nullptr, stop);
}

void render_job::render_row(double b, unsigned char *row, double *exponents,
                            const std::atomic<std::int32_t> &stop) const {
    JFRACTAL f = prepared_;
    f.bits = reinterpret_cast<char *>(row);
    f.exponents = exponents;
    const lyap_pass::steps s = lyap_pass::begin(f, 0);
    // Set after begin, so that the caller's rate replaces the one begin gives row 0.
    f.row_b = b;
    if (f.iterations <= 0) {
        lyap_pass::plain_rows(f, s, identity.slot, 0, 1, 1, stop);
    } else {
        lyap_pass::vectorised_rows(f, s, columns_, identity.slot, 0, 1, 1, stop);
    }
}

void render_job::render_rows(double b, int rows, unsigned char *slots, double *exponents,
                             const std::atomic<std::int32_t> &stop) const {
    JFRACTAL f = prepared_;
    f.bits = reinterpret_cast<char *>(slots);
    f.bytes_per_row = f.width;
    f.exponents = exponents;
    f.exponents_per_row = f.width;
    const lyap_pass::steps s = lyap_pass::begin(f, 0);
    f.row_b = b;
    if (f.iterations <= 0) {
        lyap_pass::plain_rows(f, s, identity.slot, 0, rows, 1, stop);
    } else {
        lyap_pass::vectorised_rows(f, s, columns_, identity.slot, 0, rows, 1, stop);
    }
}

void render_job::render_columns(double b, int first_column, int end_column, unsigned char *row,
                                double *exponents, const std::atomic<std::int32_t> &stop) const {
    JFRACTAL f = prepared_;
    // The step must come from the full width, so begin runs before a_min and width are narrowed.
    // For columns 10 to 14 (end excluded), width becomes 4 and the first pixel takes column_a(10).
    const lyap_pass::steps s = lyap_pass::begin(f, 0);
    // The columns' chain of additions, taken up at the first column.
    f.a_min = rates_.column_a(first_column);
    f.width = end_column - first_column;
    f.bits = reinterpret_cast<char *>(row + first_column);
    // Null has to stay null: offsetting it would defeat the pass's test for a missing exponent
    // buffer.
    f.exponents = exponents == nullptr ? nullptr : exponents + first_column;
    f.row_b = b;
    if (f.iterations <= 0) {
        lyap_pass::plain_rows(f, s, identity.slot, 0, 1, 1, stop);
    } else {
        lyap_pass::column_rates columns;
        // The shared columns_ start at column 0, so a part of a row needs a table built from its
        // own a_min.
        lyap_pass::set_column_rates(f, s, columns);
        lyap_pass::vectorised_rows(f, s, columns, identity.slot, 0, 1, 1, stop);
    }
}

// Follows the same chain of additions as plain_rows but stores no slots and polls no stop flag, so
// it always runs the full width.
void render_job::row_exponents(double b, double *lambda) const {
    JFRACTAL f = prepared_;
    const lyap_pass::steps s = lyap_pass::begin(f, 0);
    f.row_b = b;
    f.row_log_b = correct_log(b) * s.b_steps;
    f.pixel_a = f.a_min;
    for (int c = 0; c < f.width; ++c) {
        lambda[c] = f.pixel_exponent();
        f.pixel_a += s.dx;
    }
}

// Returns a copy, since the job that owns the rates is a temporary.
view_rates rates_of(const lyap_view &view, int width, int height) {
    return render_job(view, width, height).rates();
}
