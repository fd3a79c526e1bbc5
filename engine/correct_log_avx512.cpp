// The correctly rounded logarithm of a block of doubles for processors with AVX-512: vectors of
// eight lanes. Built with -mavx512f.
#include "engine/correct_log.h"
#include "engine/correct_log_body.h"

namespace correct_log_targets {

typedef double v8d __attribute__((vector_size(64)));

void block_avx512(const double *x, double *result, int count) {
    correct_log_vector::block<v8d, 2>(x, result, count);
}

}  // namespace correct_log_targets
