// libFuzzer target for the engine's region and zoom arithmetic: random views, zoom corners,
// factors and small image sizes, each view's render job rendered as the program's workers render.
// No undefined behaviour (the sanitizers), no byte written outside the image or into the gaps
// between its rows, and every slot 0 to 255.
#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/lyap_arithmetic.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"
#include "engine/view_zoom.h"

namespace {

constexpr unsigned char gap_byte = 0xa5;

void require(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "zoom_fuzzer: %s\n", what);
        std::abort();
    }
}

// An image of exactly the bytes its rows cover: the last row ends the allocation.
struct image {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::size_t bytes = 0;
    std::unique_ptr<char[]> bits;

    image(int w, int h, int s) : width(w), height(h), stride(s) {
        bytes = h == 0 ? 0 : static_cast<std::size_t>(h - 1) * s + w;
        bits = std::make_unique<char[]>(bytes == 0 ? 1 : bytes);
        for (std::size_t i = 0; i < bytes; ++i) bits[i] = static_cast<char>(gap_byte);
    }
};

double any_finite(FuzzedDataProvider &in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return in.ConsumeFloatingPoint<double>();
        case 1:
            return in.ConsumeFloatingPointInRange(-1.0, 9.0);
        default:
            return in.ConsumeFloatingPointInRange(2.0, 4.0);
    }
}

int any_corner(FuzzedDataProvider &in, int side) {
    return in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-2, side + 8);
}

// Renders as the program's workers do, worker i rows i, i + n, ... (one after the other here).
void render(const lyap_view &view, image &picture, int workers) {
    const render_job job(view, picture.width, picture.height);
    const std::atomic<std::int32_t> never{0};
    for (int i = 0; i < workers; ++i)
        job.render(i, workers, reinterpret_cast<unsigned char *>(picture.bits.get()),
                   picture.stride, never);
    for (std::size_t i = 0; i < picture.bytes; ++i) {
        const bool in_row = static_cast<int>(i % picture.stride) < picture.width;
        require(in_row || static_cast<unsigned char>(picture.bits[i]) == gap_byte,
                "a byte written between the rows");
    }
    if (picture.width > 0 && picture.height > 0) {
        // The slot of the first row's pixels on their own, from their exponents.
        std::vector<double> lambda(static_cast<std::size_t>(picture.width));
        job.row_exponents(job.rates().b_min, lambda.data());
        const int slot = lyap_arithmetic::exponent_slot(
            lambda[0], lyap_arithmetic::slot_non_positive, view.contrast);
        require(slot >= 0 && slot <= 255, "a slot outside 0 to 255");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    lyap_view view;
    if (in.ConsumeBool()) {
        view.a_min = any_finite(in);
        view.a_max = any_finite(in);
        view.b_min = any_finite(in);
        view.b_max = any_finite(in);
    }
    view.iterations = in.ConsumeIntegralInRange(0, 48);
    if (in.ConsumeBool()) {
        view.morph = any_finite(in);
        view.first_x = any_finite(in);
        view.contrast = in.ConsumeFloatingPointInRange(0.0, std::numeric_limits<double>::max());
    }
    const int workers = in.ConsumeIntegralInRange(1, 4);
    int width = in.ConsumeIntegralInRange(0, 24);
    int height = in.ConsumeIntegralInRange(0, 24);
    image picture(width, height, width + in.ConsumeIntegralInRange(0, 5));
    render(view, picture, workers);

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                // A band as the view hands it over, corners anywhere.
                const int x0 = any_corner(in, width), y0 = any_corner(in, height);
                const int x1 = any_corner(in, width), y1 = any_corner(in, height);
                zoom_view_in(view, width, height, x0, y0, x1, y1);
                break;
            }
            case 1:
                zoom_view_out(view, width, height, in.ConsumeBool() ? 2.0 : any_finite(in));
                break;
            case 2: {
                width = in.ConsumeIntegralInRange(0, 24);
                height = in.ConsumeIntegralInRange(0, 24);
                picture = image(width, height, width + in.ConsumeIntegralInRange(0, 5));
                break;
            }
            default:
                view.iterations = in.ConsumeIntegralInRange(0, 48);
                break;
        }
        render(view, picture, workers);
    }
    return 0;
}
