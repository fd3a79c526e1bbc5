// The record's life: construction with the defaults, reset, image description and the view's
// parameters in and out.
#include "engine/jfractal.h"

#include "engine/lyap_arithmetic.h"

JFRACTAL::JFRACTAL() {
    fractal_type = lyapunov_space_type;
    floor_value = 1e-307;
    reset();
}

void JFRACTAL::reset() {
    if (fractal_type == lyapunov_space_type) {
        load_view(lyap_view{});
        sign_mask = lyap_arithmetic::slot_non_positive;
    }
    run_state.store(pass_start_over, std::memory_order_relaxed);
}

void JFRACTAL::load_view(const lyap_view &view) {
    iterations = view.iterations;
    a_min = view.a_min;
    a_max = view.a_max;
    b_min = view.b_min;
    b_max = view.b_max;
    morph = view.morph;
    morph_skew_x = view.morph_skew_x;
    morph_skew_y = view.morph_skew_y;
    first_x = view.first_x;
    first_x_skew_x = view.first_x_skew_x;
    first_x_skew_y = view.first_x_skew_y;
    contrast = view.contrast;
}

void JFRACTAL::store_view(lyap_view &view) const {
    view.iterations = iterations;
    view.a_min = a_min;
    view.a_max = a_max;
    view.b_min = b_min;
    view.b_max = b_max;
    view.morph = morph;
    view.morph_skew_x = morph_skew_x;
    view.morph_skew_y = morph_skew_y;
    view.first_x = first_x;
    view.first_x_skew_x = first_x_skew_x;
    view.first_x_skew_y = first_x_skew_y;
    view.contrast = contrast;
}

void JFRACTAL::setsize(char *new_bits, int new_width, int new_height, int new_bytes_per_row) {
    bits = new_bits;
    width = new_width;
    height = new_height;
    bytes_per_row = new_bytes_per_row;
    run_state.store(pass_start_over, std::memory_order_relaxed);
}
