// The vectorised products for processors with AVX2: eight vectors of four lanes. Built with -mavx2.
#include "engine/lyap_products.h"
#include "engine/lyap_products_body.h"

namespace lyap_products {

void compute_avx2(const request &rq, result &rs) {
    typedef double v4d __attribute__((vector_size(32)));
    compute_body<v4d, 8>(rq, rs);
}

}  // namespace lyap_products
