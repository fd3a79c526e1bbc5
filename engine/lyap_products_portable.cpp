// The vectorised products for any processor: four vectors of two lanes, which the compiler maps to
// what it has (SSE2 on x86-64).
#include "engine/lyap_products.h"
#include "engine/lyap_products_body.h"

namespace lyap_products {

typedef double v2d __attribute__((vector_size(16)));

void compute_portable(const request &rq, result &rs) { compute_body<v2d, 4>(rq, rs); }

void slots_portable(const slot_request &rq, const result &products, const double *logarithm,
                    std::int32_t *slot, double *exponent) {
    slots_body<v2d>(rq, products, logarithm, slot, exponent);
}

}  // namespace lyap_products
