// The plain rendering pass, kept as the reference the vectorised pass is held to.
#include "engine/lyap_reference.h"

#include "engine/correct_log.h"
#include "engine/lyap_pass.h"

// Computes an image one pixel at a time from a record that begin has set up, and repeats the pass
// while a restart is called for. The rates are running sums: row_b must hold the first row's rate
// on entry and grows by dy times stride, while pixel_a restarts at a_min on each row.
void lyap_pass::plain_rows(JFRACTAL &f, const steps &s, const unsigned char *palette, int first_row,
                           int end_row, int stride, const std::atomic<std::int32_t> &stop) {
    bool stopped = false;
    for (int row = first_row; row < end_row && !stopped; row += stride) {
        f.row_log_b = correct_log(f.row_b) * s.b_steps;
        f.pixel_a = f.a_min;
        char *pixel = row_start(f, row);
        double *exponents = exponent_row(f, row);
        for (int column = 0; column < f.width; ++column) {
            const double lambda = f.pixel_exponent();
            store(pixel + column, palette[f.exponent_slot(lambda)]);
            if (exponents != nullptr) {
                store(exponents + column, lambda);
            }
            f.pixel_a += s.dx;
            if (interrupted(stop)) {
                stopped = true;
                break;
            }
        }
        f.row_b += s.dy * stride;
    }
}

int lyap_reference(JFRACTAL &f, unsigned char *palette, int stride, int first_row) {
    // Each round calls begin again because plain_rows has moved row_b past the rows it drew.
    do {
        const lyap_pass::steps s = lyap_pass::begin(f, first_row);
        lyap_pass::plain_rows(f, s, palette, first_row, f.height, stride, f.run_state);
    } while (lyap_pass::should_start_over(f));
    return 1;
}
