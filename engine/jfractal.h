// JFRACTAL, the engine's one record: the parameters of a Lyapunov image, the image it renders into
// and a pass's working values.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

// A plain record with public fields in a fixed order. It owns nothing: `bits` points into an
// image that belongs to the caller. Copies copy every field, `run_state`'s value included.
struct JFRACTAL {
    JFRACTAL();
    ~JFRACTAL();
    JFRACTAL(const JFRACTAL &other);
    JFRACTAL &operator=(const JFRACTAL &other);

    // Restores the default parameters of a Lyapunov-space record and asks for a start-over.
    void reset();
    // Describes the image to render into and asks for a start-over.
    void setsize(char *bits, int width, int height, int bytes_per_row);

    // Renders rows first_row, first_row + stride, ... until done or told to stop; always 1.
    int lyap(unsigned char *palette, int stride, int first_row);
    // The palette slot (0..255) of the pixel whose rates stand in pixel_a and row_b.
    int lyappixel();

    void zoom_setstart(int x, int y);
    void zoom_setend(int x, int y);
    void zoom_out(int x, int y, double factor);

    static constexpr int32_t max_sequence_length = 256;
    static constexpr int32_t max_warm_up = 65536;
    // Stores a rate sequence of 1 to max_sequence_length letters A and B, in either case, as
    // capitals; returns false and changes nothing for anything else.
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
    // Written by other threads while a pass runs (3 stop, 1 start over); relaxed is enough.
    std::atomic<int32_t> run_state{0};
    // A negative zoom_x0 means "no start corner": zoom_setend then changes nothing.
    int32_t zoom_x0 = -1;
    int32_t zoom_x1 = -1;
    int32_t zoom_y0 = -1;
    int32_t zoom_y1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    char *bits = nullptr;
    int32_t bytes_per_row = 0;
    // The rate sequence: step k of an orbit uses rate a where sequence[k mod sequence_length] is
    // 'A', else rate b; the first warm_up steps only move x (docs/algorithm.md).
    char sequence[max_sequence_length] = {'A', 'B'};
    int32_t sequence_length = 2;
    int32_t warm_up = 0;
};
