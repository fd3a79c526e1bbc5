// libFuzzer target for the engine's region and zoom arithmetic: random regions, zoom corners,
// factors and small image sizes, each rendered as the program's workers render. No undefined
// behaviour (the sanitizers), no byte written outside the image or into the gaps between its
// rows, and every slot 0 to 255 (an identity palette of exactly 256 bytes).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/jfractal.h"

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

// Renders as the controller does: the master gets the image and is copied into every slot,
// worker i renders rows i, i + n, ... (one after the other here).
void render(JFRACTAL &master, image &picture, int workers, const unsigned char *palette) {
    master.setsize(picture.bits.get(), picture.width, picture.height, picture.stride);
    std::vector<JFRACTAL> copies(static_cast<std::size_t>(workers - 1), master);
    for (int i = 0; i < workers; ++i)
        (i == 0 ? master : copies[i - 1]).lyap(const_cast<unsigned char *>(palette), workers, i);
    for (std::size_t i = 0; i < picture.bytes; ++i) {
        const bool in_row = static_cast<int>(i % picture.stride) < picture.width;
        require(in_row || static_cast<unsigned char>(picture.bits[i]) == gap_byte,
                "a byte written between the rows");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto palette = std::make_unique<unsigned char[]>(256);
    for (int k = 0; k < 256; ++k) palette[k] = static_cast<unsigned char>(k);

    JFRACTAL master;
    master.fractal_type = lyapunov_space_type;
    master.reset();
    if (in.ConsumeBool()) {
        master.a_min = any_finite(in);
        master.a_max = any_finite(in);
        master.b_min = any_finite(in);
        master.b_max = any_finite(in);
    }
    master.iterations = in.ConsumeIntegralInRange(0, 48);
    if (in.ConsumeBool()) {
        master.morph = any_finite(in);
        master.first_x = any_finite(in);
        master.contrast = in.ConsumeFloatingPointInRange(0.0, std::numeric_limits<double>::max());
    }
    const int workers = in.ConsumeIntegralInRange(1, 4);
    int width = in.ConsumeIntegralInRange(0, 24);
    int height = in.ConsumeIntegralInRange(0, 24);
    image picture(width, height, width + in.ConsumeIntegralInRange(0, 5));
    render(master, picture, workers, palette.get());

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0: {
                // A band as the view hands it over, corners anywhere.
                master.zoom_setstart(any_corner(in, width), any_corner(in, height));
                master.zoom_setend(any_corner(in, width), any_corner(in, height));
                break;
            }
            case 1:
                master.zoom_setend(any_corner(in, width), any_corner(in, height));
                break;
            case 2: {
                const double factor = in.ConsumeBool() ? 2.0 : any_finite(in);
                master.zoom_out(any_corner(in, width), any_corner(in, height), factor);
                break;
            }
            case 3: {
                width = in.ConsumeIntegralInRange(0, 24);
                height = in.ConsumeIntegralInRange(0, 24);
                picture = image(width, height, width + in.ConsumeIntegralInRange(0, 5));
                break;
            }
            default:
                master.iterations = in.ConsumeIntegralInRange(0, 48);
                break;
        }
        render(master, picture, workers, palette.get());
        if (width > 0 && height > 0) {
            // The slot of one pixel on its own, as a pass computes it.
            master.pixel_a = master.a_min;
            require(master.lyappixel() >= 0 && master.lyappixel() <= 255,
                    "a slot outside 0 to 255");
        }
    }
    return 0;
}
