// The plain rendering pass, kept as the reference the vectorised pass is held to.
#include "engine/lyap_reference.h"

#include "engine/correct_log.h"
#include "engine/lyap_pass.h"

// Fills every stride-th row from first_row, one lyappixel call per pixel, the record itself
// carrying the position in pixel_a and row_b; the pass repeats from begin while should_start_over
// holds.
int lyap_reference(JFRACTAL &f, unsigned char *palette, int stride, int first_row) {
    do {
        const lyap_pass::steps s = lyap_pass::begin(f, first_row);
        bool stopped = false;
        for (int row = first_row; row < f.height && !stopped; row += stride) {
            f.row_log_b = correct_log(f.row_b) * s.b_steps;
            f.pixel_a = f.a_min;
            char *pixel = lyap_pass::row_start(f, row);
            for (int column = 0; column < f.width; ++column) {
                lyap_pass::store(pixel + column, palette[f.lyappixel()]);
                f.pixel_a += s.dx;
                if (lyap_pass::interrupted(f)) {
                    // The break leaves only this row; the flag ends the row loop, after row_b has
                    // advanced once more.
                    stopped = true;
                    break;
                }
            }
            // With stride 3 and first_row 1, rows 1, 4, 7 lie 3 * dy apart.
            f.row_b += s.dy * stride;
        }
    } while (lyap_pass::should_start_over(f));
    return 1;
}
