// libFuzzer target for the vectorised pass: a view built from the input, any doubles at all for
// its rates, Morph, First X and contrast (not negative), any rate sequence and warm-up, rendered
// by the plain pass and by the vectorised pass on every instruction set this processor runs. Any
// byte of the image or any working value of the record that differs between them stops the
// fuzzer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_reference.h"

namespace {

// Any double, its bits straight from the input, or one in the range where views usually lie.
double any_double(FuzzedDataProvider &in) {
    return in.ConsumeBool() ? std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>())
                            : in.ConsumeFloatingPointInRange(-1.0, 9.0);
}

// The same bits, or both not a number: which operand's payload a sum of two NaNs keeps depends on
// the order the compiler gives the operands of an addition, which it may swap. A NaN rate of the
// record comes from a NaN region bound, and its payload reaches no pixel.
bool same_value(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y) ||
           (std::isnan(x) && std::isnan(y));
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
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) palette[k] = static_cast<unsigned char>(k);

    JFRACTAL view;
    view.a_min = any_double(in);
    view.a_max = any_double(in);
    view.b_min = any_double(in);
    view.b_max = any_double(in);
    view.morph = any_double(in);
    view.first_x = any_double(in);
    // The contrast is never negative (the slot would leave the palette); -0 and NaN are kept.
    view.contrast = std::fabs(any_double(in));
    view.sign_mask = in.ConsumeIntegralInRange(0, 3);
    // 1 to 256 letters, one bit of the input each.
    std::string letters(in.ConsumeIntegralInRange(1, JFRACTAL::max_sequence_length), 'A');
    for (char &letter : letters) {
        letter = in.ConsumeBool() ? 'B' : 'A';
    }
    // Rows of up to two blocks of pixels; the longer the orbits, the fewer the pixels.
    const int width = in.ConsumeIntegralInRange(1, 140);
    const int height = in.ConsumeIntegralInRange(1, 3);
    const int steps = std::max(2, 65536 / (width * height));
    view.iterations = in.ConsumeIntegralInRange(0, steps);
    const int warm_up = in.ConsumeIntegralInRange(0, std::min(steps, JFRACTAL::max_warm_up));
    const int stride = in.ConsumeIntegralInRange(1, 3);
    const int first_row = in.ConsumeIntegralInRange(0, stride - 1);

    std::vector<char> expected(static_cast<std::size_t>(width) * height, 0);
    JFRACTAL plain = view;
    plain.set_sequence(letters);
    plain.set_warm_up(warm_up);
    plain.setsize(expected.data(), width, height, width);
    lyap_reference(plain, palette, stride, first_row);

    for (kernel_target target :
         {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (!kernel_target_supported(target)) continue;
        set_kernel_target(target);
        std::vector<char> image(expected.size(), 0);
        JFRACTAL fast = view;
        fast.set_sequence(letters);
        fast.set_warm_up(warm_up);
        fast.setsize(image.data(), width, height, width);
        fast.lyap(palette, stride, first_row);
        require(image == expected, target, "the image");
        require(same_value(fast.pixel_a, plain.pixel_a) && same_value(fast.row_b, plain.row_b) &&
                    same_value(fast.a_min, plain.a_min) && same_value(fast.a_max, plain.a_max) &&
                    same_value(fast.b_min, plain.b_min) && same_value(fast.b_max, plain.b_max) &&
                    same_value(fast.row_log_b, plain.row_log_b),
                target, "a working value of the record");
    }
    return 0;
}
