// The record's life: construction with the defaults, reset, image description and the view's
// parameters in and out.
#include "engine/jfractal.h"

#include <cassert>
#include <cstddef>
#include <string>

#include "engine/lyap_arithmetic.h"

namespace {

// Calls fn(the record's field, the view's) for every parameter the two hold alike: the one list
// that loading a view and reading it back both follow. The rate sequence, a string in the view and
// codes in the record, is moved beside it.
template <typename Record, typename View, typename Fn>
void each_view_parameter(Record &record, View &view, Fn fn) {
    fn(record.iterations, view.iterations);
    fn(record.warm_up, view.warm_up);
    fn(record.a_min, view.a_min);
    fn(record.a_max, view.a_max);
    fn(record.b_min, view.b_min);
    fn(record.b_max, view.b_max);
    fn(record.c, view.c);
    fn(record.morph, view.morph);
    fn(record.morph_skew_x, view.morph_skew_x);
    fn(record.morph_skew_y, view.morph_skew_y);
    fn(record.first_x, view.first_x);
    fn(record.first_x_skew_x, view.first_x_skew_x);
    fn(record.first_x_skew_y, view.first_x_skew_y);
    fn(record.contrast, view.contrast);
}

}  // namespace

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
    each_view_parameter(*this, view, [](auto &field, const auto &value) { field = value; });
    [[maybe_unused]] const bool good = set_sequence(view.sequence);
    assert(good && "a view's sequence is 1 to 65536 letters A, B and C");
}

void JFRACTAL::store_view(lyap_view &view) const {
    each_view_parameter(*this, view, [](const auto &field, auto &value) { value = field; });
    view.sequence = letters_of(sequence);
}

void JFRACTAL::setsize(char *new_bits, int new_width, int new_height, int new_bytes_per_row) {
    bits = new_bits;
    width = new_width;
    height = new_height;
    bytes_per_row = new_bytes_per_row;
    run_state.store(pass_start_over, std::memory_order_relaxed);
}

bool JFRACTAL::set_sequence(std::string_view letters) {
    const std::string capitals = sequence_in_capitals(letters);
    if (capitals.empty()) {
        return false;
    }
    encode_sequence(capitals, sequence);
    return true;
}

bool JFRACTAL::set_warm_up(int32_t steps) {
    if (steps < 0 || steps > max_warm_up) {
        return false;
    }
    warm_up = steps;
    return true;
}
