// Helpers on the compiler's vector types for the bodies built once per instruction set
// (lyap_products_body.h, correct_log_body.h). Internal linkage, as in those bodies: each
// instruction set's file gets its own copy.
#pragma once

namespace {

// The vector of all-ones and all-zeros lanes a comparison of vd gives.
template <typename vd>
using mask_of = decltype(vd{} < vd{});

template <typename vd>
inline vd splat(double value) {
    vd v;
    for (unsigned i = 0; i < sizeof(vd) / sizeof(double); ++i) {
        v[i] = value;
    }
    return v;
}

}  // namespace
