// The frame every rendering pass shares: its set-up, its pixel stores and its end.
#pragma once

#include <atomic>
#include <cstddef>

#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"

namespace lyap_pass {

struct steps {
    double dx;
    double dy;
    // n_B, the B-steps among the measured ones: a row's row_log_b is ln b x n_B.
    int b_steps;
};

// Clamps the region in the record as every pass does: no rate below floor_value, none above 8.
void clamp_region(JFRACTAL &record);

// The top of a pass: clears run_state, clamps the region in the record, sets the spans and the
// pass's working values, and returns the column and row steps and n_B.
steps begin(JFRACTAL &record, int first_row);

// Whether a pass that left its loops should start over (run_state 1); otherwise the pass is
// over and run_state is cleared.
bool should_start_over(JFRACTAL &record);

inline lyap_arithmetic::rate_sequence sequence_of(const JFRACTAL &record) {
    return {record.sequence, record.sequence_length, record.warm_up};
}

inline char *row_start(const JFRACTAL &record, int row) {
    return record.bits + static_cast<std::ptrdiff_t>(row) * record.bytes_per_row;
}

// The window thread reads the image while the workers write it, so every byte is stored atomically.
inline void store(char *pixel, unsigned char value) {
    std::atomic_ref<char>(*pixel).store(static_cast<char>(value), std::memory_order_relaxed);
}

inline bool interrupted(const JFRACTAL &record) {
    return record.run_state.load(std::memory_order_relaxed) != 0;
}

}  // namespace lyap_pass
