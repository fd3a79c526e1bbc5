// Rendering a worker's rows: the vectorised pass over the image and the exponent of one pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/correct_log.h"
#include "engine/jfractal.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_pass.h"
#include "engine/lyap_products.h"
#include "engine/lyap_reference.h"

namespace {

// The logarithm of a pixel's product by the plain loop, for pixels the kernel does not vouch for.
double plain_logarithm(const JFRACTAL &f, double a) {
    const lyap_arithmetic::scaled_product product = lyap_arithmetic::pixel_product(
        a, f.row_b, f.c, f.half_morph, f.start_x, lyap_pass::sequence_of(f), f.iterations);
    return lyap_arithmetic::product_log(product.p, product.e, f.floor_value);
}

}  // namespace

// The cadence of a row's range checks, and the threshold that vouches for a lazy block (the
// argument is in docs/performance.md). With every rate in (0, 4] and x0 in [0, 1], x stays in
// [0, 1] through the warm-up and after, so no factor of an A-, B- or C-step, in whatever
// order, exceeds 2^u, u being log2((|h| + 1) x the largest rate, or 1 if that is larger) rounded
// up, plus 1. A block of K steps whose |P| ends at least 2^(uK - 422) times where it started gives
// exactly the plain loop's P x 2^E. Blocks of at most 128 / u steps, in whole chunks of 4, leave
// the check room enough that it fails only where the product truly collapses (x landing on h, as in
// column 0 of the default view); such pixels are computed again by the plain loop. Anywhere else
// (a rate not in (0, 4], x0 outside [0, 1], a factor bound of 2^64 or more) nothing bounds the
// factors, and the range is checked after every step.
void lyap_pass::choose_cadence(lyap_products::request &rq, bool rates_in_range,
                               double largest_rate) {
    rq.lazy_chunks = 0;
    const double factor_bound = (std::fabs(rq.h) + 1.0) * std::max(largest_rate, 1.0);
    if (!(rates_in_range && rq.x0 >= 0.0 && rq.x0 <= 1.0 && factor_bound < 0x1p64)) {
        return;
    }
    int exponent = 0;
    std::frexp(factor_bound, &exponent);
    const int u = std::max(exponent + 1, 1);
    rq.lazy_chunks = std::min(8, 32 / u);
    if (rq.lazy_chunks > 0) {
        rq.threshold_scale = std::ldexp(1.0, u * 4 * rq.lazy_chunks - 422);
    }
}

bool lyap_pass::rate_in_range(double rate) { return rate > 0.0 && rate <= 4.0; }

void lyap_pass::set_column_rates(const JFRACTAL &f, const steps &s, column_rates &columns) {
    const int count = std::max(f.width, 0);
    // By the same repeated addition as the columns' rates. A reversed or clamped region can run
    // below 0.
    columns.largest = 0.0;
    columns.in_range = true;
    double a = f.a_min;
    for (int c = 0; c < count; ++c) {
        columns.largest = std::max(columns.largest, a);
        columns.in_range = columns.in_range && rate_in_range(a);
        a += s.dx;
    }
    columns.cached = std::min(count, column_rates::cached_columns);
    double after_cached = f.a_min;
    for (int c = 0; c < columns.cached; ++c) {
        columns.a[c] = after_cached;
        after_cached += s.dx;
    }
    columns.a[columns.cached] = after_cached;
}

// Everything the pass needs lives on the stack: a worker may be killed at any instruction, so
// the pass allocates nothing and owns nothing that would need releasing.
void lyap_pass::vectorised_rows(JFRACTAL &f, const steps &s, const unsigned char *palette,
                                int first_row, int end_row, int stride,
                                const std::atomic<std::int32_t> &stop) {
    column_rates columns;
    set_column_rates(f, s, columns);
    vectorised_rows(f, s, columns, palette, first_row, end_row, stride, stop);
}

// Each row is computed a block of pixels at a time, its slots in vectors, then the block's pixels
// are stored and the stop is polled once: a stop ends the pass within one block's work, as the
// block's products, computed before any of its pixels is stored, already took.
void lyap_pass::vectorised_rows(JFRACTAL &f, const steps &s, const column_rates &columns,
                                const unsigned char *palette, int first_row, int end_row,
                                int stride, const std::atomic<std::int32_t> &stop) {
    constexpr int block = lyap_products::block_pixels;
    const lyap_products::kernel kernel = lyap_products::selected();
    double block_a[block + 1];
    lyap_products::result products;
    double logarithm[block];
    std::int32_t slot[block];
    double exponent[block];
    const int columns_count = std::max(f.width, 0);
    const double *column_a = columns.a;
    const int cached = columns.cached;
    const double after_cached = columns.a[cached];

    lyap_products::request rq{};
    rq.h = f.half_morph;
    rq.x0 = f.start_x;
    rq.c = f.c;
    rq.sequence = &f.sequence;
    rq.warm_up = f.warm_up;
    rq.steps = f.iterations;
    rq.floor_value = f.floor_value;
    // The rate c bounds the factors only where some step takes it.
    const bool c_in_range = !f.sequence.has_c || rate_in_range(f.c);
    const double largest_c = f.sequence.has_c ? f.c : 0.0;
    bool stopped = false;
    for (int row = first_row; row < end_row && !stopped; row += stride) {
        f.row_log_b = correct_log(f.row_b) * s.b_steps;
        f.pixel_a = f.a_min;
        rq.b = f.row_b;
        choose_cadence(rq, columns.in_range && rate_in_range(f.row_b) && c_in_range,
                       std::max(std::max(columns.largest, f.row_b), largest_c));
        const lyap_products::slot_request srq{
            f.log_offset, f.row_log_b, f.c_log, f.c_steps != 0, static_cast<double>(f.iterations),
            f.contrast,   f.sign_mask};
        char *pixel = row_start(f, row);
        double *exponents = exponent_row(f, row);
        // A block's rates: entry count is the rate after its last column, and a short last
        // block is padded. Columns past the cached ones continue the chain of additions.
        double a = after_cached;
        for (int first = 0; first < columns_count && !stopped; first += block) {
            const int count = std::min(block, columns_count - first);
            if (count == block && first + block <= cached) {
                rq.a = column_a + first;
            } else {
                for (int i = 0; i < count; ++i) {
                    if (first + i < cached) {
                        block_a[i] = column_a[first + i];
                    } else {
                        block_a[i] = a;
                        a += s.dx;
                    }
                }
                block_a[count] = first + count <= cached ? column_a[first + count] : a;
                for (int i = count + 1; i <= block; ++i) {
                    block_a[i] = f.a_min;
                }
                rq.a = block_a;
            }
            kernel.compute(rq, products);
            kernel.logarithms(products.log_argument, logarithm, block);
            if (!products.all_verified) {
                for (int i = 0; i < count; ++i) {
                    if (products.verified[i] == 0) {
                        logarithm[i] = plain_logarithm(f, rq.a[i]);
                    }
                }
            }
            kernel.slots(srq, products, logarithm, slot, exponent);
            for (int i = 0; i < count; ++i) {
                store(pixel + first + i, palette[slot[i]]);
            }
            if (exponents != nullptr) {
                for (int i = 0; i < count; ++i) {
                    store(exponents + first + i, exponent[i]);
                }
            }
            f.pixel_a = rq.a[count];
            stopped = interrupted(stop);
        }
        f.row_b += s.dy * stride;
    }
}

// Without steps the plain pass is as quick.
int JFRACTAL::lyap(unsigned char *palette, int stride, int first_row) {
    if (iterations <= 0) {
        return lyap_reference(*this, palette, stride, first_row);
    }
    do {
        const lyap_pass::steps s = lyap_pass::begin(*this, first_row);
        lyap_pass::vectorised_rows(*this, s, palette, first_row, height, stride, run_state);
    } while (lyap_pass::should_start_over(*this));
    return 1;
}

int JFRACTAL::lyappixel() { return exponent_slot(pixel_exponent()); }

int JFRACTAL::exponent_slot(double lambda) const {
    if (iterations == 0) {
        return 0;
    }
    return lyap_arithmetic::exponent_slot(lambda, sign_mask, contrast);
}

double JFRACTAL::pixel_exponent() const {
    if (iterations == 0) {
        return 0.0;
    }
    double sum = (plain_logarithm(*this, pixel_a) + log_offset) + row_log_b;
    // Without C-steps nothing is added, so that every exponent of A and B alone keeps its bits.
    if (c_steps != 0) {
        sum = sum + c_log;
    }
    return sum / iterations;
}
