// The set-up and the end of a rendering pass, the same for the plain and the vectorised pass.
#include "engine/lyap_pass.h"

#include <numbers>

#include "engine/correct_log.h"

namespace lyap_pass {

void clamp_region(JFRACTAL &f) {
    if (f.b_min < f.floor_value) {
        f.b_min = f.floor_value;
    }
    if (f.a_min < f.floor_value) {
        f.a_min = f.floor_value;
    }
    if (f.a_max > 8.0) {
        f.a_max = 8.0;
    }
    if (f.b_max > 8.0) {
        f.b_max = 8.0;
    }
    if (f.c < f.floor_value) {
        f.c = f.floor_value;
    }
    if (f.c > 8.0) {
        f.c = 8.0;
    }
}

steps begin(JFRACTAL &f, int first_row) {
    f.run_state.store(0, std::memory_order_relaxed);
    // Clamping comes before everything derived below: the spans, both steps and ln c must come
    // from the limited rates, not the requested ones.
    clamp_region(f);
    f.a_span = f.a_max - f.a_min;
    f.b_span = f.b_max - f.b_min;
    const steps s{f.a_span / f.width, f.b_span / f.height,
                  lyap_arithmetic::measured_steps(sequence_of(f), f.iterations, 'B')};
    f.c_steps = lyap_arithmetic::measured_steps(sequence_of(f), f.iterations, 'C');
    // Adds back the rate c that pixel_product leaves out of each C-step's factor: 10 measured
    // steps of ABC with no warm-up hold 3 C-steps, giving 3 ln c.
    f.c_log = correct_log(f.c) * f.c_steps;
    // The derivative's factor 2, left out of every measured step, returns as N ln 2.
    f.log_offset = f.iterations * std::numbers::ln2;
    f.half_morph = 0.5 * f.morph;
    f.start_x = f.first_x;
    f.row_b = f.b_min + first_row * s.dy;
    f.half_iterations = f.iterations / 2;
    return s;
}

bool should_start_over(JFRACTAL &f) {
    // A 1 is left in place here; begin clears it when the pass restarts.
    if (f.run_state.load(std::memory_order_relaxed) == 1) {
        return true;
    }
    f.run_state.store(0, std::memory_order_relaxed);
    return false;
}

}  // namespace lyap_pass
