// JFRACTAL, the engine's one record: the parameters of a Lyapunov image, the image it renders into
// and a pass's working values.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/lyap_view.h"
#include "engine/sequence_codes.h"

// The most records that render one image together, worker i of T taking rows i, i + T, ...: the
// program's worker slots and kestrova-render's threads.
inline constexpr int max_workers = 64;

// The values of `fractal_type`.
inline constexpr std::int32_t lyapunov_space_type = 1;
inline constexpr std::int32_t no_fractal_type = 2;

// The values of `run_state`: what a pass does at its next pixel. Go on; begin again with the
// record as it now is; or end.
inline constexpr std::int32_t pass_running = 0;
inline constexpr std::int32_t pass_start_over = 1;
inline constexpr std::int32_t pass_stop = 3;

// An atomic that a whole-record copy carries along: a copy loads the other's value and stores
// it, both relaxed, as every other access to `run_state` is. The rest is std::atomic's own.
template <typename T>
struct copyable_atomic : std::atomic<T> {
    using std::atomic<T>::atomic;
    using std::atomic<T>::operator=;
    copyable_atomic() = default;
    copyable_atomic(const copyable_atomic &other)
        : std::atomic<T>(other.load(std::memory_order_relaxed)) {}
    copyable_atomic &operator=(const copyable_atomic &other) {
        this->store(other.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
};

// A plain record with public fields in a fixed order. It owns nothing: `bits` points into an
// image that belongs to the caller. Copies copy every field, `run_state`'s value included.
struct JFRACTAL {
    // A Lyapunov-space record of the start-up view, asking for a start-over.
    JFRACTAL();

    // Restores the start-up view of a Lyapunov-space record and asks for a start-over.
    void reset();
    // Sets the parameters the view holds, whose sequence and warm-up must be good ones. The
    // palette is not among them: a record renders through the table its caller passes to lyap().
    void load_view(const lyap_view &view);
    // Writes the record's parameters into view, leaving its palette as it is.
    void store_view(lyap_view &view) const;
    // Describes the image to render into and asks for a start-over.
    void setsize(char *bits, int width, int height, int bytes_per_row);

    // Renders rows first_row, first_row + stride, ... until done or told to stop; always 1.
    int lyap(unsigned char *palette, int stride, int first_row);
    // The palette slot (0..255) of the pixel whose rates stand in pixel_a and row_b.
    int lyappixel();
    // The slot of a pixel whose exponent, as pixel_exponent gives it, is lambda.
    int exponent_slot(double lambda) const;
    // That pixel's exponent, which lyappixel turns into a slot (0 without iterations), in a row
    // whose log b term a pass has put in row_log_b.
    double pixel_exponent() const;

    // Whether a pass over the record's image of the region, clamped as passes clamp it, gives
    // every two neighbouring columns different rates a and every two neighbouring rows different
    // rates b, with any number of workers up to max_workers: how deep a zoom may go.
    bool resolves(double a_min, double a_max, double b_min, double b_max) const;
    void zoom_setstart(int x, int y);
    // Zooms in on the rectangle from the start corner to (x, y); false, changing nothing but the
    // corners, without a start corner or where the region would no longer resolve.
    bool zoom_setend(int x, int y);
    // Widens the region `factor` times about its centre, and further on an axis whose pixels
    // would otherwise share rates, so that a zoom out always leaves a region that resolves.
    void zoom_out(int x, int y, double factor);

    static constexpr int32_t max_sequence_length = lyap_view::max_sequence_length;
    static constexpr int32_t max_warm_up = lyap_view::max_warm_up;
    // Stores a rate sequence of 1 to max_sequence_length letters A, B and C, in either case;
    // returns false and changes nothing for anything else.
    bool set_sequence(std::string_view letters);
    // Stores a warm-up of 0 to max_warm_up steps; returns false and changes nothing otherwise.
    bool set_warm_up(int32_t steps);

    double floor_value = 0.0;
    int32_t fractal_type = 0;
    int32_t iterations = 0;
    double pixel_a = 0.0;
    double a_min = 0.0;
    double a_max = 0.0;
    double row_b = 0.0;
    double b_min = 0.0;
    double b_max = 0.0;
    // The rate of the C-steps, the same at every pixel.
    double c = 0.0;
    double morph = 0.0;
    double morph_skew_x = 0.0;
    double morph_skew_y = 0.0;
    double start_x = 0.0;
    double first_x = 0.0;
    double first_x_skew_x = 0.0;
    double first_x_skew_y = 0.0;
    double a_span = 0.0;
    double b_span = 0.0;
    double contrast = 0.0;
    int32_t sign_mask = 0;
    double half_morph = 0.0;
    double log_offset = 0.0;
    int32_t half_iterations = 0;
    double row_log_b = 0.0;
    // n_C, the C-steps among the measured ones, and ln c x n_C, which a pass adds to each exponent
    // after the row's term where n_C is not 0.
    int32_t c_steps = 0;
    double c_log = 0.0;
    // Written by other threads while a pass runs (pass_stop, pass_start_over); relaxed is enough.
    copyable_atomic<int32_t> run_state{pass_running};
    // A negative zoom_x0 means "no start corner": zoom_setend then changes nothing.
    int32_t zoom_x0 = -1;
    int32_t zoom_x1 = -1;
    int32_t zoom_y0 = -1;
    int32_t zoom_y1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    char *bits = nullptr;
    int32_t bytes_per_row = 0;
    // Where a pass stores each pixel's exponent beside its slot, the exponent of row r, column c
    // at exponents[r x exponents_per_row + c]; null for none. Like bits, the caller's.
    double *exponents = nullptr;
    int32_t exponents_per_row = 0;
    // The rate sequence: step k of an orbit uses rate a, b or c as the letter at position k mod
    // the period is A, B or C; the first warm_up steps only move x (docs/algorithm.md). Kept as
    // the passes read it, 64 KiB: a worker's copy of the record carries it, so no pass builds it.
    sequence_codes sequence{};
    int32_t warm_up = 0;
};
