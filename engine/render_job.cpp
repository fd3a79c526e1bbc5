// The render job: a pass's set-up done once for a view at a size, and its rows on demand.
#include "engine/render_job.h"

#include <utility>

#include "engine/correct_log.h"
#include "engine/lyap_pass.h"

namespace {

constexpr struct identity_table {
    unsigned char slot[256];
    constexpr identity_table() : slot() {
        for (int k = 0; k < 256; ++k) slot[k] = static_cast<unsigned char>(k);
    }
} identity;

}  // namespace

double view_rates::column_a(int column) const {
    double a = a_min;
    for (int c = 0; c < column; ++c) a += a_step;
    return a;
}

double view_rates::row_b(int row, int workers) const {
    const int first_row = row % workers;
    double b = b_min + first_row * b_step;
    for (int r = first_row; r < row; r += workers) b += b_step * workers;
    return b;
}

render_job::render_job(const lyap_view &view, int width, int height) {
    prepared_.load_view(view);
    prepared_.setsize(nullptr, width, height, 0);
    steps_ = lyap_pass::begin(prepared_, 0);
    rates_ = rates_of(prepared_, steps_);
    lyap_pass::set_column_rates(prepared_, steps_, columns_);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) const & {
    render(first_row, workers, image, bytes_per_row, nullptr, 0, stop, pass);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        double *exponents, int exponents_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) const & {
    JFRACTAL f = prepared_;
    render_on(f, first_row, workers, image, bytes_per_row, exponents, exponents_per_row, stop,
              pass);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) && {
    std::move(*this).render(first_row, workers, image, bytes_per_row, nullptr, 0, stop, pass);
}

void render_job::render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                        double *exponents, int exponents_per_row,
                        const std::atomic<std::int32_t> &stop, render_pass pass) && {
    render_on(prepared_, first_row, workers, image, bytes_per_row, exponents, exponents_per_row,
              stop, pass);
}

void render_job::render_on(JFRACTAL &f, int first_row, int workers, unsigned char *image,
                           int bytes_per_row, double *exponents, int exponents_per_row,
                           const std::atomic<std::int32_t> &stop, render_pass pass) {
    f.bits = reinterpret_cast<char *>(image);
    f.bytes_per_row = bytes_per_row;
    f.exponents = exponents;
    f.exponents_per_row = exponents_per_row;
    const lyap_pass::steps s = lyap_pass::begin(f, first_row);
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
    row_renderer(*this).render_row(b, row, exponents, stop);
}

void render_job::render_rows(double b, int rows, unsigned char *slots, double *exponents,
                             const std::atomic<std::int32_t> &stop) const {
    row_renderer(*this).render_rows(b, rows, slots, exponents, stop);
}

void render_job::render_columns(double b, int first_column, int end_column, unsigned char *row,
                                double *exponents, const std::atomic<std::int32_t> &stop) const {
    row_renderer(*this).render_columns(b, first_column, end_column, row, exponents, stop);
}

void render_job::row_exponents(double b, double *lambda) const {
    row_renderer(*this).row_exponents(b, lambda);
}

row_renderer::row_renderer(const render_job &job) : job_(job), record_(job.prepared_) {}

void row_renderer::aim(double b, unsigned char *slots, double *exponents) {
    const JFRACTAL &prepared = job_.prepared_;
    record_.a_min = prepared.a_min;
    record_.width = prepared.width;
    record_.bits = reinterpret_cast<char *>(slots);
    record_.bytes_per_row = prepared.width;
    record_.exponents = exponents;
    record_.exponents_per_row = prepared.width;
    record_.row_b = b;
}

void row_renderer::pass(int rows, const lyap_pass::column_rates &columns,
                        const std::atomic<std::int32_t> &stop) {
    if (record_.iterations <= 0) {
        lyap_pass::plain_rows(record_, job_.steps_, identity.slot, 0, rows, 1, stop);
    } else {
        lyap_pass::vectorised_rows(record_, job_.steps_, columns, identity.slot, 0, rows, 1, stop);
    }
}

void row_renderer::render_row(double b, unsigned char *row, double *exponents,
                              const std::atomic<std::int32_t> &stop) {
    aim(b, row, exponents);
    pass(1, job_.columns_, stop);
}

void row_renderer::render_rows(double b, int rows, unsigned char *slots, double *exponents,
                               const std::atomic<std::int32_t> &stop) {
    aim(b, slots, exponents);
    pass(rows, job_.columns_, stop);
}

void row_renderer::render_columns(double b, int first_column, int end_column, unsigned char *row,
                                  double *exponents, const std::atomic<std::int32_t> &stop) {
    aim(b, row + first_column, exponents == nullptr ? nullptr : exponents + first_column);
    // The columns' chain of additions, taken up at the first column.
    record_.a_min = job_.rates_.column_a(first_column);
    record_.width = end_column - first_column;
    lyap_pass::column_rates columns;
    lyap_pass::set_column_rates(record_, job_.steps_, columns);
    pass(1, columns, stop);
}

void row_renderer::row_exponents(double b, double *lambda) {
    aim(b, nullptr, nullptr);
    record_.row_log_b = correct_log(b) * job_.steps_.b_steps;
    record_.pixel_a = record_.a_min;
    for (int c = 0; c < record_.width; ++c) {
        lambda[c] = record_.pixel_exponent();
        record_.pixel_a += job_.steps_.dx;
    }
}

view_rates rates_of(const lyap_view &view, int width, int height) {
    JFRACTAL f;
    f.load_view(view);
    f.setsize(nullptr, width, height, 0);
    return rates_of(f, lyap_pass::begin(f, 0));
}

view_rates rates_of(const JFRACTAL &begun, const lyap_pass::steps &s) {
    return {begun.width, begun.height, begun.a_min, begun.a_max, begun.b_min,
            begun.b_max, s.dx,         s.dy,        s.b_steps};
}
