// The frame every rendering pass shares: its set-up, its rows, its pixel stores and its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_products.h"

namespace lyap_pass {

struct steps {
    double dx;
    double dy;
    // n_B, the B-steps among the measured ones: a row's row_log_b is ln b x n_B.
    int b_steps;
};

// Clamps the region and the rate c in the record as every pass does: no rate below floor_value,
// none above 8.
void clamp_region(JFRACTAL &record);

// The top of a pass: clears run_state, clamps the region and c in the record, sets the spans and
// the pass's working values (n_C and its term c_log among them), and returns the column and row
// steps and n_B.
steps begin(JFRACTAL &record, int first_row);

// Whether a pass that left its loops should start over (run_state 1); otherwise the pass is
// over and run_state is cleared.
bool should_start_over(JFRACTAL &record);

// The columns' rates a, the same in every row of a view at a size: the first cached of them
// added up from a_min, dx at a time, and the rate after them, from which any further columns
// continue the chain of additions; the largest rate a of a row, and whether every one lies where
// the lazy checks' bound holds.
struct column_rates {
    static constexpr int cached_columns = 1024;
    double a[cached_columns + 1];
    int cached;
    double largest;
    bool in_range;
};

// The column rates of a record that begin has set up.
void set_column_rates(const JFRACTAL &record, const steps &s, column_rates &columns);

// One pass over rows first_row, first_row + stride, ... below end_row of a record that begin has
// set up, the first of them at rate b row_b, each next one stride x dy further: every pixel's
// slot through palette, stored in the record's image. A non-zero stop ends it within a block of
// pixels (a pixel for the plain pass). Where the record has exponents, each pixel's exponent,
// bit for bit what JFRACTAL::pixel_exponent gives, is stored there too. The record's pass values
// (row_b, pixel_a, row_log_b) are left as the pass leaves them. Neither allocates, so that a worker
// may be killed anywhere in them.
void vectorised_rows(JFRACTAL &record, const steps &s, const unsigned char *palette, int first_row,
                     int end_row, int stride, const std::atomic<std::int32_t> &stop);
// The vectorised pass with the column rates already set, as a job sets them once for all its rows.
void vectorised_rows(JFRACTAL &record, const steps &s, const column_rates &columns,
                     const unsigned char *palette, int first_row, int end_row, int stride,
                     const std::atomic<std::int32_t> &stop);
void plain_rows(JFRACTAL &record, const steps &s, const unsigned char *palette, int first_row,
                int end_row, int stride, const std::atomic<std::int32_t> &stop);

// Sets the cadence of a block's range checks and the threshold that vouches for a lazy block,
// from whether every rate its steps take lies in (0, 4] and the largest of them.
void choose_cadence(lyap_products::request &request, bool rates_in_range, double largest_rate);

// Whether a rate lies where the lazy checks' bound on the factors holds; false for not a number.
bool rate_in_range(double rate);

inline lyap_arithmetic::rate_sequence sequence_of(const JFRACTAL &record) {
    return {&record.sequence, record.warm_up};
}

inline char *row_start(const JFRACTAL &record, int row) {
    return record.bits + static_cast<std::ptrdiff_t>(row) * record.bytes_per_row;
}

// Where a row's exponents go, or null when the record keeps none.
inline double *exponent_row(const JFRACTAL &record, int row) {
    return record.exponents == nullptr
               ? nullptr
               : record.exponents + static_cast<std::ptrdiff_t>(row) * record.exponents_per_row;
}

// The window thread reads the image while the workers write it, so every byte is stored atomically,
// and every exponent.
inline void store(char *pixel, unsigned char value) {
    std::atomic_ref<char>(*pixel).store(static_cast<char>(value), std::memory_order_relaxed);
}
inline void store(double *exponent, double value) {
    std::atomic_ref<double>(*exponent).store(value, std::memory_order_relaxed);
}

inline bool interrupted(const std::atomic<std::int32_t> &stop) {
    return stop.load(std::memory_order_relaxed) != 0;
}

}  // namespace lyap_pass
