// The vectorised products for any processor: four vectors of two lanes, which the compiler maps to
// what it has (SSE2 on x86-64).
#include "engine/lyap_products.h"
#include "engine/lyap_products_body.h"

namespace lyap_products {

void compute_portable(const request &rq, result &rs) {
    typedef double v2d __attribute__((vector_size(16)));
    compute_body<v2d, 4>(rq, rs);
}

}  // namespace lyap_products
