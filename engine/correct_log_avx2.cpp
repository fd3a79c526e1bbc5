// The correctly rounded logarithm of a block of doubles for processors with AVX2: vectors of four
// lanes. Built with -mavx2.
#include "engine/correct_log.h"
#include "engine/correct_log_body.h"

namespace correct_log_targets {

typedef double v4d __attribute__((vector_size(32)));

void block_avx2(const double *x, double *result, int count) {
    correct_log_vector::block<v4d, 4>(x, result, count);
}

}  // namespace correct_log_targets
