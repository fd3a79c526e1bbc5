// The correctly rounded logarithm of a block of doubles for any processor: vectors of two lanes,
// which the compiler maps to what it has (SSE2 on x86-64).
#include "engine/correct_log.h"
#include "engine/correct_log_body.h"

namespace correct_log_targets {

typedef double v2d __attribute__((vector_size(16)));

void block_portable(const double *x, double *result, int count) {
    correct_log_vector::block<v2d, 4>(x, result, count);
}

}  // namespace correct_log_targets
