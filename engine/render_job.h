// The render job: a view at an image size, the rates its pixels are computed at, and any of its
// rows rendered into a caller's buffer. The one set-up of a pass that the program's workers,
// kestrova-render and the rates under the pointer share.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/jfractal.h"
#include "engine/lyap_pass.h"
#include "engine/lyap_view.h"

// Where the pixels of a view at a size stand among the rates, as every pass sets them up.
struct view_rates {
    int width = 0;
    int height = 0;
    // The region after its clamps: lower ends raised to the floor of rates, upper ones lowered
    // to 8.
    double a_min = 0.0;
    double a_max = 0.0;
    double b_min = 0.0;
    double b_max = 0.0;
    // From one column, and one row, to the next: the clamped span over the side.
    double a_step = 0.0;
    double b_step = 0.0;
    // n_B, the B-steps among the measured ones.
    int b_steps = 0;

    // The rate a of a column: a_step added to a_min once per column before it, one addition at a
    // time, as a pass adds them.
    double column_a(int column) const;
    // The rate b of a row when `workers` workers share the image, worker i taking rows i,
    // i + workers, ...: the worker's first rate b_min + i x b_step, then b_step x workers added
    // once per row of its before this one.
    double row_b(int row, int workers) const;
};

// Which pass renders the rows: the vectorised one, or the plain loop it is held to.
enum class render_pass { vectorised, plain };

// A view prepared for rendering at width x height. Rendering changes nothing in it, so any
// number of threads may render rows of one job at once.
class render_job {
  public:
    render_job(const lyap_view &view, int width, int height);

    const view_rates &rates() const { return rates_; }

    // Renders rows first_row, first_row + workers, ... of the image, as worker first_row of
    // `workers` does, each pixel's exponent slot 0 to 255 stored at
    // image[row x bytes_per_row + column]. Polls stop, and returns early once it is not 0.
    void render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                const std::atomic<std::int32_t> &stop,
                render_pass pass = render_pass::vectorised) const;
    // Renders as above and stores each pixel's exponent, what row_exponents gives, at
    // exponents[row x exponents_per_row + column] too.
    void render(int first_row, int workers, unsigned char *image, int bytes_per_row,
                double *exponents, int exponents_per_row, const std::atomic<std::int32_t> &stop,
                render_pass pass = render_pass::vectorised) const;
    // Renders one row at rate b (width slots into row), polling stop as render does.
    void render_row(double b, unsigned char *row, const std::atomic<std::int32_t> &stop) const;
    // Renders one row at rate b and stores its width exponents, what row_exponents gives, too.
    void render_row(double b, unsigned char *row, double *exponents,
                    const std::atomic<std::int32_t> &stop) const;
    // Renders `rows` rows of one worker's chain from rate b: b, then dy added once a row, as
    // render_row renders each at its rate, into rows of width slots (and exponents, unless null)
    // one after the other. The record is set up once for them all.
    void render_rows(double b, int rows, unsigned char *slots, double *exponents,
                     const std::atomic<std::int32_t> &stop) const;
    // Renders columns first_column to end_column - 1 of a row at rate b, with the rates the whole
    // row gives them, into row and exponents (null for none), which hold the whole row.
    void render_columns(double b, int first_column, int end_column, unsigned char *row,
                        double *exponents, const std::atomic<std::int32_t> &stop) const;
    // The exponents of the pixels of a row at rate b, which its slots are made from: width of
    // them, by the plain loop, NaN where the exponent is not a number.
    void row_exponents(double b, double *lambda) const;

  private:
    // A record of the view, its size set and its region clamped; each render works on a copy.
    JFRACTAL prepared_;
    view_rates rates_;
    // The columns' rates, the same for every row, set up once for the rows rendered one by one.
    lyap_pass::column_rates columns_;
};

// The rates of a view at a size: render_job(view, width, height).rates().
view_rates rates_of(const lyap_view &view, int width, int height);
