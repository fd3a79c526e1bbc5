// The vectorised products for processors with AVX2: eight vectors of four lanes. Built with -mavx2.
#include "engine/lyap_products.h"
#include "engine/lyap_products_body.h"

namespace lyap_products {

typedef double v4d __attribute__((vector_size(32)));

void compute_avx2(const request &rq, result &rs) { compute_body<v4d, 8>(rq, rs); }

void slots_avx2(const slot_request &rq, const result &products, const double *logarithm,
                std::int32_t *slot, double *exponent) {
    slots_body<v4d>(rq, products, logarithm, slot, exponent);
}

}  // namespace lyap_products
