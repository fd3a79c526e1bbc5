// Today's images, held as hashes of their slot bytes: the default sequence "AB" without warm-up
// must keep every existing image's bytes, through both passes and on every instruction set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_reference.h"
#include "engine/lyap_view.h"

namespace {

// Renders each listed view into a byte image and compares a hash of the whole image with the
// stored one. The plain pass and the vectorised pass on each supported target must all meet the
// same hash, so a view needs only one. The workers of a view run one after another on the same
// image, each filling its own rows, and hashing waits until the last is done.
struct golden_view {
    const char *name;
    int width, height;
    // Fields a view leaves out keep lyap_view's defaults, so changing a default can change these
    // hashes too.
    lyap_view view;
    // The number of workers sharing the image, each with its own record.
    int workers;
    std::uint64_t hash;
};

// The hashes were taken from the passes as they were before sequences and warm-up existed.
const golden_view views[] = {
    {"default", 64, 48, {}, 1, 0x47ea774a4960d247},
    {"Zircon region, 512 steps",
     37,
     91,
     {.a_min = 3.4, .a_max = 4.0, .b_min = 2.5, .b_max = 3.4, .iterations = 512, .contrast = 400.0},
     1,
     0x853b28697d34c560},
    {"Morph and First X", 50, 50, {.morph = 1.05, .first_x = 0.3}, 1, 0x26fdf3b70bd627b3},
    {"rates below 0 and above 4",
     80,
     20,
     {.a_min = -3.0, .a_max = 5.0, .b_min = 0.1, .b_max = 0.2, .iterations = 2, .contrast = 0.0},
     1,
     0x4ffef55e16f38ce9},
    {"1024 steps on 7 workers",
     33,
     33,
     {.iterations = 1024, .contrast = 2048.0},
     7,
     0x2512be62e8af16a2},
    {"reversed region on 3 workers",
     40,
     30,
     {.a_min = 4.0, .a_max = 2.0, .b_min = 3.9, .b_max = 3.7, .morph = 0.2, .first_x = 1.0},
     3,
     0x5274114a50f2e8cb},
    {"deep zoom",
     48,
     32,
     {.a_min = 3.8284271,
      .a_max = 3.8284271 + 1e-9,
      .b_min = 3.5699456,
      .b_max = 3.5699456 + 1e-9,
      .iterations = 512,
      .contrast = 1000.0},
     2,
     0xbece4cbaf1245125},
};

// The result depends on the order of the bytes as well as their values, and the product wraps
// modulo 2^64.
std::uint64_t fnv1a(const std::vector<char> &bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : bytes) {
        // Where char is signed, a slot such as 200 would otherwise sign-extend and disturb the
        // upper bits of the hash.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
    }
    return hash;
}

template <typename Pass>
std::uint64_t slot_hash(const golden_view &v, Pass pass) {
    // With the identity palette, each byte drawn is the slot number itself, so the hash does not
    // depend on colours.
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    std::vector<char> image(static_cast<std::size_t>(v.width) * v.height, 0);
    // The worker count is the row stride and the worker's index its first row: of 7 workers on 33
    // rows, worker 2 draws rows 2, 9, 16, 23 and 30.
    for (int worker = 0; worker < v.workers; ++worker) {
        JFRACTAL f;
        f.load_view(v.view);
        // The row pitch equals the width, so no padding bytes enter the hash.
        f.setsize(image.data(), v.width, v.height, v.width);
        pass(f, palette, v.workers, worker);
    }
    return fnv1a(image);
}

class GoldenSlots : public ::testing::Test {
  protected:
    // The target outlives the test that sets it, so it is put back for whatever test runs next.
    ~GoldenSlots() override { set_kernel_target(best_kernel_target()); }
};

TEST_F(GoldenSlots, TodaysViewsKeepTheirBytes) {
    for (const golden_view &v : views) {
        EXPECT_EQ(slot_hash(v, lyap_reference), v.hash) << v.name << ", plain pass";
        for (kernel_target t :
             {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
            if (!kernel_target_supported(t)) {
                continue;
            }
            set_kernel_target(t);
            // The lambda gives the member function the same call shape as lyap_reference.
            EXPECT_EQ(
                slot_hash(v, [](JFRACTAL &f, unsigned char *palette, int stride,
                                int first_row) { return f.lyap(palette, stride, first_row); }),
                v.hash)
                << v.name << " on " << kernel_target_name(t);
        }
    }
}

}  // namespace
