// The vectorised products of many pixels of a row at once, compiled once for each instruction set.
#pragma once

#include <cstdint>

#include "engine/correct_log.h"
#include "engine/sequence_codes.h"

namespace lyap_products {

// Pixels computed by one call: enough independent orbits to keep the multipliers busy.
inline constexpr int block_pixels = 64;

struct request {
    // block_pixels rates a, one per pixel; a row's last block is padded.
    const double *a;
    double b;
    // The rate of the C-steps, where the sequence has any.
    double c;
    double h;
    double x0;
    const sequence_codes *sequence;
    // Steps that only move x, then the measured ones.
    int warm_up;
    int steps;
    // Above 0: the product's range is checked every 4 x lazy_chunks measured steps, and each such
    // block checks that its product shrank by less than threshold_scale, which vouches for the
    // result. 0: the range is checked after every step, as the plain loop does.
    int lazy_chunks;
    double threshold_scale;
    double floor_value;
    // Where each pixel has rates b and c of its own, block_pixels of each (b and c above are then
    // not used); null for a row's pixels, which share b and c.
    const double *b_lanes;
    const double *c_lanes;
};

// Each pixel's logarithm of its product |P| x 2^E, as lyap_arithmetic::product_log gives it, is
// correct_log(log_argument) + log_addend: all but the logarithm itself is done here.
struct result {
    double log_argument[block_pixels];
    double log_addend[block_pixels];
    // All bits set where this is exactly what the plain loop gives; 0 where the pixel must be
    // computed again by the plain loop.
    std::int64_t verified[block_pixels];
    // Whether every pixel is verified, padding included.
    bool all_verified;
};

// What turns a row's logarithms into slots: the exponent ((ln + log_offset) + row_log_b) / N,
// with c_log added before the division where add_c_log, and its slot, as lyappixel gives them.
struct slot_request {
    double log_offset;
    double row_log_b;
    double c_log;
    bool add_c_log;
    double iterations;
    double contrast;
    std::int32_t sign_mask;
};

using function = void (*)(const request &, result &);
// Writes the exponent and the slot, 0 to 255, of each of a block's pixels. A pixel's logarithm ln
// is logarithm[i] + products.log_addend[i] where products.verified[i], else logarithm[i] alone
// (the plain loop's, which the pass puts there).
using slots_function = void (*)(const slot_request &, const result &products,
                                const double *logarithm, std::int32_t *slot, double *exponent);

void compute_portable(const request &rq, result &rs);
void compute_avx2(const request &rq, result &rs);
void compute_avx512(const request &rq, result &rs);
void slots_portable(const slot_request &rq, const result &products, const double *logarithm,
                    std::int32_t *slot, double *exponent);
void slots_avx2(const slot_request &rq, const result &products, const double *logarithm,
                std::int32_t *slot, double *exponent);
void slots_avx512(const slot_request &rq, const result &products, const double *logarithm,
                  std::int32_t *slot, double *exponent);

// What a pass runs for a block: the products, the logarithms of their arguments
// (correct_log_block_of) and the slots, all of one instruction set.
struct kernel {
    function compute;
    correct_log_block logarithms;
    slots_function slots;
};

// The kernel of the current kernel target (kernel_target.h).
kernel selected();

}  // namespace lyap_products
