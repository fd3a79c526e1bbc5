// The exponents of points of the three-rate space: the vectorised kernel with rates b and c of
// each lane's own, and the plain loop it is held to.
#include "engine/point_exponents.h"

#include <algorithm>

#include "engine/correct_log.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_pass.h"
#include "engine/lyap_products.h"

point_exponents::point_exponents(const lyap_view &view) {
    prepared_.load_view(view);
    prepared_.setsize(nullptr, 1, 1, 0);
    b_steps_ = lyap_pass::begin(prepared_, 0).b_steps;
}

double point_exponents::plain_logarithm(double a, double b, double c) const {
    const JFRACTAL &f = prepared_;
    const lyap_arithmetic::scaled_product product = lyap_arithmetic::pixel_product(
        a, b, c, f.half_morph, f.start_x, lyap_pass::sequence_of(f), f.iterations);
    return lyap_arithmetic::product_log(product.p, product.e, f.floor_value);
}

void point_exponents::compute_plain(const double *a, const double *b, const double *c,
                                    std::size_t count, double *lambda) const {
    JFRACTAL f = prepared_;
    for (std::size_t n = 0; n < count; ++n) {
        f.pixel_a = a[n];
        f.row_b = b[n];
        f.c = c[n];
        f.row_log_b = correct_log(b[n]) * b_steps_;
        f.c_log = correct_log(c[n]) * f.c_steps;
        lambda[n] = f.pixel_exponent();
    }
}

// A block's points go through the kernel as a row's pixels do, each lane with its own b and c;
// the terms of b and c are each lane's, in the order a pass adds a row's.
void point_exponents::compute(const double *a, const double *b, const double *c, std::size_t count,
                              double *lambda) const {
    const JFRACTAL &f = prepared_;
    if (f.iterations <= 0) {
        compute_plain(a, b, c, count, lambda);
        return;
    }
    constexpr int block = lyap_products::block_pixels;
    const lyap_products::kernel kernel = lyap_products::selected();
    double lane_a[block], lane_b[block], lane_c[block];
    double logarithm[block], log_b[block], log_c[block];
    lyap_products::result products;
    lyap_products::request rq{};
    rq.a = lane_a;
    rq.b_lanes = lane_b;
    rq.c_lanes = lane_c;
    rq.h = f.half_morph;
    rq.x0 = f.start_x;
    rq.sequence = &f.sequence;
    rq.warm_up = f.warm_up;
    rq.steps = f.iterations;
    rq.floor_value = f.floor_value;
    const bool has_c = f.sequence.has_c;
    const double iterations = f.iterations;
    for (std::size_t first = 0; first < count; first += block) {
        const int points = static_cast<int>(std::min<std::size_t>(block, count - first));
        bool in_range = true;
        double largest = 0.0;
        for (int i = 0; i < block; ++i) {
            // A short block is padded with its first point, which bounds nothing further.
            const std::size_t n = first + (i < points ? i : 0);
            lane_a[i] = a[n];
            lane_b[i] = b[n];
            lane_c[i] = c[n];
            in_range = in_range && lyap_pass::rate_in_range(a[n]) &&
                       lyap_pass::rate_in_range(b[n]) && (!has_c || lyap_pass::rate_in_range(c[n]));
            largest = std::max({largest, a[n], b[n], has_c ? c[n] : 0.0});
        }
        lyap_pass::choose_cadence(rq, in_range, largest);
        kernel.compute(rq, products);
        kernel.logarithms(products.log_argument, logarithm, block);
        kernel.logarithms(lane_b, log_b, points);
        if (f.c_steps != 0) {
            kernel.logarithms(lane_c, log_c, points);
        }
        for (int i = 0; i < points; ++i) {
            const double ln = products.verified[i] != 0
                                  ? logarithm[i] + products.log_addend[i]
                                  : plain_logarithm(lane_a[i], lane_b[i], lane_c[i]);
            double sum = (ln + f.log_offset) + log_b[i] * b_steps_;
            if (f.c_steps != 0) {
                sum = sum + log_c[i] * f.c_steps;
            }
            lambda[first + i] = sum / iterations;
        }
    }
}
