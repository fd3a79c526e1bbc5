// The record's life: construction with the defaults, reset, image description and whole-record
// copies.
#include "engine/jfractal.h"

#include <algorithm>
#include <cstddef>

JFRACTAL::JFRACTAL() {
    fractal_type = 1;
    floor_value = 1e-307;
    reset();
}

JFRACTAL::~JFRACTAL() = default;

JFRACTAL::JFRACTAL(const JFRACTAL &other) { *this = other; }

JFRACTAL &JFRACTAL::operator=(const JFRACTAL &other) {
    floor_value = other.floor_value;
    fractal_type = other.fractal_type;
    iterations = other.iterations;
    pixel_a = other.pixel_a;
    a_min = other.a_min;
    a_max = other.a_max;
    row_b = other.row_b;
    b_min = other.b_min;
    b_max = other.b_max;
    morph = other.morph;
    morph_skew_x = other.morph_skew_x;
    morph_skew_y = other.morph_skew_y;
    start_x = other.start_x;
    first_x = other.first_x;
    first_x_skew_x = other.first_x_skew_x;
    first_x_skew_y = other.first_x_skew_y;
    a_span = other.a_span;
    b_span = other.b_span;
    contrast = other.contrast;
    sign_mask = other.sign_mask;
    half_morph = other.half_morph;
    log_offset = other.log_offset;
    half_iterations = other.half_iterations;
    row_log_b = other.row_log_b;
    run_state.store(other.run_state.load(std::memory_order_relaxed), std::memory_order_relaxed);
    zoom_x0 = other.zoom_x0;
    zoom_x1 = other.zoom_x1;
    zoom_y0 = other.zoom_y0;
    zoom_y1 = other.zoom_y1;
    width = other.width;
    height = other.height;
    bits = other.bits;
    bytes_per_row = other.bytes_per_row;
    return *this;
}

void JFRACTAL::reset() {
    if (fractal_type == 1) {
        iterations = 16;
        sign_mask = 1;
        a_min = 2.0;
        a_max = 4.0;
        b_min = 2.0;
        b_max = 4.0;
        morph = 1.0;
        morph_skew_x = 0.0;
        morph_skew_y = 0.0;
        first_x = 0.5;
        first_x_skew_x = 0.1;
        first_x_skew_y = 0.2;
        contrast = 128.0;
    }
    run_state.store(1, std::memory_order_relaxed);
}

void JFRACTAL::setsize(char *new_bits, int new_width, int new_height, int new_bytes_per_row) {
    bits = new_bits;
    width = new_width;
    height = new_height;
    bytes_per_row = new_bytes_per_row;
    run_state.store(1, std::memory_order_relaxed);
}

bool JFRACTAL::set_sequence(std::string_view letters) {
    if (letters.empty() || letters.size() > static_cast<std::size_t>(max_sequence_length)) {
        return false;
    }
    char capitals[max_sequence_length];
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const char letter = letters[k];
        if (letter != 'A' && letter != 'a' && letter != 'B' && letter != 'b') {
            return false;
        }
        capitals[k] = letter == 'a' || letter == 'A' ? 'A' : 'B';
    }
    std::copy(capitals, capitals + letters.size(), sequence);
    sequence_length = static_cast<int32_t>(letters.size());
    return true;
}

bool JFRACTAL::set_warm_up(int32_t steps) {
    if (steps < 0 || steps > max_warm_up) {
        return false;
    }
    warm_up = steps;
    return true;
}
