// The vectorised products of many pixels of a row at once, compiled once for each instruction set.
#pragma once

#include <cstdint>

namespace lyap_products {

// Pixels computed by one call: enough independent orbits to keep the multipliers busy.
inline constexpr int block_pixels = 64;

struct request {
    // block_pixels rates a, one per pixel; a row's last block is padded.
    const double *a;
    double b;
    double h;
    double x0;
    int pairs;
    // Above 0: the product's range is checked every lazy_pairs pairs of an a-step and a b-step,
    // and each such block checks that its product shrank by less than threshold_scale, which
    // vouches for the result. 0: the range is checked after every step, as the plain loop does.
    int lazy_pairs;
    double threshold_scale;
    double floor_value;
};

// Each pixel's logarithm of its product |P| x 2^E, as lyap_arithmetic::product_log gives it, is
// std::log(log_argument) + log_addend: all but the logarithm itself is done in the vectors.
struct result {
    double log_argument[block_pixels];
    double log_addend[block_pixels];
    // All bits set where this is exactly what the plain loop gives; 0 where the pixel must be
    // computed again by the plain loop.
    std::int64_t verified[block_pixels];
};

// What turns a row's logarithms into slots: the exponent ((ln + log_offset) + row_log_b) / N
// and its slot, as lyappixel gives them.
struct slot_request {
    double log_offset;
    double row_log_b;
    double iterations;
    double contrast;
    std::int32_t sign_mask;
};

using function = void (*)(const request &, result &);
// Writes the slot of each of block_pixels logarithms, a whole number 0 to 255 held in a double.
using slots_function = void (*)(const slot_request &, const double *logarithm, double *slot);

void compute_portable(const request &rq, result &rs);
void compute_avx2(const request &rq, result &rs);
void compute_avx512(const request &rq, result &rs);
void slots_portable(const slot_request &rq, const double *logarithm, double *slot);
void slots_avx2(const slot_request &rq, const double *logarithm, double *slot);
void slots_avx512(const slot_request &rq, const double *logarithm, double *slot);

struct kernel {
    function compute;
    slots_function slots;
};

// The kernel of the current kernel target (kernel_target.h).
kernel selected();

}  // namespace lyap_products
