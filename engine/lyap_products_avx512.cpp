// The vectorised products for processors with AVX-512: four vectors of eight lanes. Built with
// -mavx512f.
#include "engine/lyap_products.h"
#include "engine/lyap_products_body.h"

namespace lyap_products {

typedef double v8d __attribute__((vector_size(64)));

void compute_avx512(const request &rq, result &rs) { compute_body<v8d, 4>(rq, rs); }

void slots_avx512(const slot_request &rq, const result &products, const double *logarithm,
                  std::int32_t *slot, double *exponent) {
    slots_body<v8d>(rq, products, logarithm, slot, exponent);
}

}  // namespace lyap_products
