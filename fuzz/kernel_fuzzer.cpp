// libFuzzer target for the vectorised pass: a view built from the input, any doubles at all for
// its rates a, b and c, Morph, First X and contrast (not negative), any rate sequence of A, B and C
// and any warm-up, its render
// job's rows rendered by the plain pass and by the vectorised pass on every instruction set this
// processor runs. Any byte of the image that differs between them stops the fuzzer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/kernel_target.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

// Any double, its bits straight from the input, or one in the range where views usually lie.
double any_double(FuzzedDataProvider &in) {
    return in.ConsumeBool() ? std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>())
                            : in.ConsumeFloatingPointInRange(-1.0, 9.0);
}

void require(bool holds, kernel_target target, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "kernel_fuzzer: on %s, %s differs from the plain pass\n",
                     kernel_target_name(target), what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    lyap_view view;
    view.a_min = any_double(in);
    view.a_max = any_double(in);
    view.b_min = any_double(in);
    view.b_max = any_double(in);
    view.c = any_double(in);
    view.morph = any_double(in);
    view.first_x = any_double(in);
    // The contrast is never negative (the slot would leave the palette); -0 and NaN are kept.
    view.contrast = std::fabs(any_double(in));
    // 1 to 65536 letters, a byte of the input each (A once the input runs out).
    view.sequence.assign(in.ConsumeIntegralInRange(1, lyap_view::max_sequence_length), 'A');
    for (char &letter : view.sequence) {
        letter = static_cast<char>('A' + in.ConsumeIntegralInRange(0, 2));
    }
    // Rows of up to two blocks of pixels; the longer the orbits, the fewer the pixels.
    const int width = in.ConsumeIntegralInRange(1, 140);
    const int height = in.ConsumeIntegralInRange(1, 3);
    const int steps = std::max(2, 65536 / (width * height));
    view.iterations = in.ConsumeIntegralInRange(0, steps);
    view.warm_up = in.ConsumeIntegralInRange(0, std::min(steps, lyap_view::max_warm_up));
    const int stride = in.ConsumeIntegralInRange(1, 3);
    const int first_row = in.ConsumeIntegralInRange(0, stride - 1);

    const render_job job(view, width, height);
    const std::atomic<std::int32_t> never{0};
    std::vector<unsigned char> expected(static_cast<std::size_t>(width) * height, 0);
    job.render(first_row, stride, expected.data(), width, never, render_pass::plain);

    for (kernel_target target :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (!kernel_target_supported(target)) continue;
        set_kernel_target(target);
        std::vector<unsigned char> image(expected.size(), 0);
        job.render(first_row, stride, image.data(), width, never, render_pass::vectorised);
        require(image == expected, target, "the image");
    }
    return 0;
}
