// Choosing the rendering kernel's instruction set at run time.
#include "engine/kernel_target.h"

#include <atomic>
#include <cassert>

#include "engine/lyap_products.h"

namespace {

// -1 until a pass or a caller asks; then the target every pass uses.
std::atomic<int> chosen{-1};

}  // namespace

bool kernel_target_supported(kernel_target target) {
    switch (target) {
        case kernel_target::portable:
            return true;
#ifdef KESTROVA_X86_KERNELS
        case kernel_target::avx2:
            return __builtin_cpu_supports("avx2");
        case kernel_target::avx512:
            return __builtin_cpu_supports("avx512f");
#endif
        // In a build without KESTROVA_X86_KERNELS, avx2 and avx512 end here too, so
        // best_kernel_target falls through to portable.
        default:
            return false;
    }
}

kernel_target best_kernel_target() {
    // Order decides: the first supported target wins, so a processor with both sets gets avx512.
    for (kernel_target t : {kernel_target::avx512, kernel_target::avx2}) {
        if (kernel_target_supported(t)) {
            return t;
        }
    }
    return kernel_target::portable;
}

void set_kernel_target(kernel_target target) {
    // Checked only where asserts are compiled in; with NDEBUG the caller alone must ensure
    // support.
    assert(kernel_target_supported(target) && "only a supported kernel target can be chosen");
    // Relaxed is enough, as the number stands alone and no other data is published with it.
    chosen.store(static_cast<int>(target), std::memory_order_relaxed);
}

kernel_target current_kernel_target() {
    const int target = chosen.load(std::memory_order_relaxed);
    // A negative value means no choice was stored; the best target is then worked out at each call
    // and not kept.
    return target < 0 ? best_kernel_target() : static_cast<kernel_target>(target);
}

const char *kernel_target_name(kernel_target target) {
    switch (target) {
        case kernel_target::avx2:
            return "avx2";
        case kernel_target::avx512:
            return "avx512";
        default:
            return "portable";
    }
}

namespace lyap_products {

kernel selected() {
    // Read once, so that all three functions match one target even if another thread changes the
    // choice meanwhile. A running vectorised_rows keeps the kernel it fetched at its start.
    const kernel_target target = current_kernel_target();
    const correct_log_block logarithms = correct_log_block_of(target);
    switch (target) {
#ifdef KESTROVA_X86_KERNELS
        case kernel_target::avx2:
            return {compute_avx2, logarithms, slots_avx2};
        case kernel_target::avx512:
            return {compute_avx512, logarithms, slots_avx512};
#endif
        default:
            return {compute_portable, logarithms, slots_portable};
    }
}

}  // namespace lyap_products
