// Rendering a worker's rows: the pass over the image and the exponent of one pixel.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"

int JFRACTAL::lyap(unsigned char *palette, int stride, int first_row) {
    for (;;) {
        run_state.store(0, std::memory_order_relaxed);
        if (b_min < floor_value) {
            b_min = floor_value;
        }
        if (a_min < floor_value) {
            a_min = floor_value;
        }
        if (a_max > 8.0) {
            a_max = 8.0;
        }
        if (b_max > 8.0) {
            b_max = 8.0;
        }
        a_span = a_max - a_min;
        b_span = b_max - b_min;
        const double dx = a_span / width;
        const double dy = b_span / height;
        log_offset = iterations * std::numbers::ln2;
        half_morph = 0.5 * morph;
        start_x = first_x;
        row_b = b_min + first_row * dy;
        half_iterations = iterations / 2;

        bool interrupted = false;
        for (int row = first_row; row < height && !interrupted; row += stride) {
            row_log_b = std::log(row_b) * half_iterations;
            pixel_a = a_min;
            char *pixel = bits + static_cast<std::ptrdiff_t>(row) * bytes_per_row;
            for (int column = 0; column < width; ++column) {
                std::atomic_ref<char>(pixel[column])
                    .store(static_cast<char>(palette[lyappixel()]), std::memory_order_relaxed);
                pixel_a += dx;
                if (run_state.load(std::memory_order_relaxed) != 0) {
                    interrupted = true;
                    break;
                }
            }
            row_b += dy * stride;
        }
        if (run_state.load(std::memory_order_relaxed) != 1) {
            run_state.store(0, std::memory_order_relaxed);
            return 1;
        }
    }
}

// The steps run n = N, N-1, ..., 1: even n uses rate a, odd n rate b, each factor taken with x
// after its step. The rate b and the factor 2 of the derivative are left out of the product and
// come back as logarithms (row_log_b, log_offset), so only one logarithm is taken per pixel.
int JFRACTAL::lyappixel() {
    const int n_total = iterations;
    if (n_total == 0) {
        return 0;
    }
    const double a = pixel_a;
    const double b = row_b;
    const double h = half_morph;
    double x = start_x;
    lyap_arithmetic::scaled_product product;
    for (int n = n_total; n >= 1; --n) {
        if (n % 2 == 0) {
            x = (x * a) * (1.0 - x);
            product.p = product.p * ((h - x) * a);
        } else {
            x = (x * b) * (1.0 - x);
            product.p = product.p * (h - x);
        }
        lyap_arithmetic::rescale(product);
    }
    const double logarithm = lyap_arithmetic::product_log(product.p, product.e, floor_value);
    const double lambda = ((logarithm + log_offset) + row_log_b) / n_total;
    return lyap_arithmetic::exponent_slot(lambda, sign_mask, contrast);
}
