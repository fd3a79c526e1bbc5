// Tests that the vectorised pass gives the plain pass's bytes, on every instruction set this
// processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/correct_log.h"
#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_products.h"
#include "engine/lyap_reference.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"
#include "tests/engine/record_fields.h"

namespace {

struct view {
    const char *name;
    lyap_view shown;  // what it leaves out is the start-up view's
};

// Views that take every path of the vectorised pass: the lazy range checks and their failures,
// the check after every step (rates above 4 or below 0, First X outside [0, 1]), and products
// that reach 0, underflow or run off to infinity.
const view views[] = {
    {"default", {}},
    {"default, 2 steps", {.iterations = 2}},
    {"default, 1024 steps", {.iterations = 1024}},
    {"deep zoom at the edge of chaos",
     {.a_min = 3.8284271,
      .a_max = 3.8284271 + 1e-9,
      .b_min = 3.5699456,
      .b_max = 3.5699456 + 1e-9,
      .iterations = 512}},
    {"deep zoom in a stable region",
     {.a_min = 2.61,
      .a_max = 2.61 + 1e-12,
      .b_min = 3.27,
      .b_max = 3.27 + 1e-12,
      .iterations = 1024}},
    {"rates up to 8", {.a_min = 0.0, .a_max = 8.0, .b_min = 0.0, .b_max = 8.0}},
    {"rates up to 8, 1024 steps",
     {.a_min = 0.0, .a_max = 8.0, .b_min = 0.0, .b_max = 8.0, .iterations = 1024}},
    {"rates down to floor_value",
     {.a_min = -1.0, .a_max = 1e-300, .b_min = 0.0, .b_max = 0.5, .iterations = 128}},
    // Clamped to floor_value at its lower end only, the range runs from there down to -1e100: the
    // largest rate is tiny, the others hugely negative, and their products overflow.
    {"rates far below 0",
     {.a_min = -1e300, .a_max = -1e100, .b_min = 1e-300, .b_max = 1e-299, .contrast = 0.5}},
    {"rates below 1, Morph 6",
     {.a_min = 0.05, .a_max = 0.5, .b_min = 0.05, .b_max = 0.5, .iterations = 256, .morph = 6.0}},
    {"Morph 0", {.iterations = 128, .morph = 0.0}},
    {"Morph 2", {.iterations = 128, .morph = 2.0}},
    {"Morph 0, tiny First X",
     {.a_min = 1.0, .b_min = 1.0, .iterations = 256, .morph = 0.0, .first_x = 1e-100}},
    {"large Morph", {.iterations = 64, .morph = 3e4}},
    {"First X 0", {.iterations = 64, .first_x = 0.0}},
    {"First X 1", {.iterations = 64, .first_x = 1.0}},
    {"First X 1.25", {.iterations = 64, .first_x = 1.25}},
};

JFRACTAL record_of(const view &v, std::vector<char> &image, int width, int height) {
    JFRACTAL f;
    f.load_view(v.shown);
    f.setsize(image.data(), width, height, width);
    return f;
}

std::vector<kernel_target> supported_targets() {
    std::vector<kernel_target> targets;
    for (kernel_target t : {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (kernel_target_supported(t)) {
            targets.push_back(t);
        }
    }
    return targets;
}

class Kernels : public ::testing::Test {
  protected:
    ~Kernels() override { set_kernel_target(best_kernel_target()); }
};

// 67 columns: a full block of pixels and a padded one. Rows of a second worker of three, too.
TEST_F(Kernels, VectorisedPassGivesThePlainPassBytesOnEveryTarget) {
    const int width = 67;
    const int height = 23;
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    ASSERT_EQ(supported_targets().front(), kernel_target::portable);
    for (const view &v : views) {
        for (const auto &[stride, first_row] : {std::pair{1, 0}, std::pair{3, 1}}) {
            std::vector<char> expected(width * height, 0);
            JFRACTAL reference = record_of(v, expected, width, height);
            lyap_reference(reference, palette, stride, first_row);

            for (kernel_target target : supported_targets()) {
                set_kernel_target(target);
                const std::string context = std::string(v.name) + " on " +
                                            kernel_target_name(target) + ", rows from " +
                                            std::to_string(first_row);
                std::vector<char> image(width * height, 0);
                JFRACTAL fast = record_of(v, image, width, height);
                EXPECT_EQ(fast.lyap(palette, stride, first_row), 1);
                for (int i = 0; i < width * height; ++i) {
                    ASSERT_EQ(static_cast<unsigned char>(image[i]),
                              static_cast<unsigned char>(expected[i]))
                        << context << ": pixel " << i % width << "," << i / width;
                }
                fast.bits = reference.bits;
                SCOPED_TRACE(context);
                expect_same_fields(fast, reference);
            }
        }
    }
}

// The pass keeps the rates of a row's first 1024 columns for all its rows and adds up the rest
// again in each row: rows wider than that, ending in a short block, give the plain pass's bytes.
TEST_F(Kernels, WideRowsGiveThePlainPassBytesOnEveryTarget) {
    const int width = 1137;
    const int height = 3;
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    for (const view &v : {views[0], views[5], views[16]}) {
        std::vector<char> expected(width * height, 0);
        JFRACTAL reference = record_of(v, expected, width, height);
        lyap_reference(reference, palette, 1, 0);
        for (kernel_target target : supported_targets()) {
            set_kernel_target(target);
            const std::string context = std::string(v.name) + " on " + kernel_target_name(target);
            std::vector<char> image(width * height, 0);
            JFRACTAL fast = record_of(v, image, width, height);
            fast.lyap(palette, 1, 0);
            ASSERT_EQ(image, expected) << context;
            fast.bits = reference.bits;
            SCOPED_TRACE(context);
            expect_same_fields(fast, reference);
        }
    }
}

// A random sequence of 256 letters, the same in every run.
std::string random_sequence(unsigned seed) {
    std::mt19937 random(seed);
    std::string letters;
    for (int k = 0; k < 256; ++k) {
        letters += random() % 2 == 0 ? 'A' : 'B';
    }
    return letters;
}

// Every sequence and warm-up keeps the lanes of a row in step: the vectorised pass gives the plain
// pass's bytes, over plain views, a deep zoom, rates above 4 and odd step counts.
TEST_F(Kernels, SequencesAndWarmUpsGiveThePlainPassBytesOnEveryTarget) {
    const view regions[] = {
        {"default", {}},
        {"Zircon region", {.a_min = 3.4, .b_min = 2.5, .b_max = 3.4, .iterations = 100}},
        {"deep zoom at the edge of chaos",
         {.a_min = 3.8284271,
          .a_max = 3.8284271 + 1e-9,
          .b_min = 3.5699456,
          .b_max = 3.5699456 + 1e-9,
          .iterations = 512}},
        {"rates up to 8",
         {.a_min = 0.0, .a_max = 8.0, .b_min = 0.0, .b_max = 8.0, .iterations = 66}},
        {"odd steps, Morph 2", {.iterations = 37, .morph = 2.0}},
    };
    const std::string sequences[] = {"A",   "B",    "AB",           "BA",
                                     "AAB", "ABBA", "BBBBBBAAAAAA", random_sequence(18)};
    const int width = 67;
    const int height = 6;
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    for (const view &v : regions) {
        for (const std::string &letters : sequences) {
            for (const int warm_up : {0, 1, 37, 1000}) {
                std::vector<char> expected(width * height, 0);
                JFRACTAL reference = record_of(v, expected, width, height);
                ASSERT_TRUE(reference.set_sequence(letters) && reference.set_warm_up(warm_up));
                lyap_reference(reference, palette, 1, 0);
                for (kernel_target target : supported_targets()) {
                    set_kernel_target(target);
                    const std::string context = std::string(v.name) + ", " + letters +
                                                ", warm-up " + std::to_string(warm_up) + " on " +
                                                kernel_target_name(target);
                    std::vector<char> image(width * height, 0);
                    JFRACTAL fast = record_of(v, image, width, height);
                    ASSERT_TRUE(fast.set_sequence(letters) && fast.set_warm_up(warm_up));
                    fast.lyap(palette, 1, 0);
                    ASSERT_EQ(image, expected) << context;
                    fast.bits = reference.bits;
                    SCOPED_TRACE(context);
                    expect_same_fields(fast, reference);
                }
            }
        }
    }
}

// A random sequence of `length` letters drawn from `letters`, the same in every run.
std::string random_letters(unsigned seed, int length, const std::string &letters) {
    std::mt19937 random(seed);
    std::string drawn;
    for (int k = 0; k < length; ++k) {
        drawn += letters[random() % letters.size()];
    }
    return drawn;
}

// The slots and exponents of a view rendered by the plain pass and by the vectorised pass on every
// target, required equal to the bit.
void expect_passes_agree(const lyap_view &shown, int width, int height,
                         const std::string &context) {
    const render_job job(shown, width, height);
    const std::atomic<std::int32_t> never{0};
    std::vector<unsigned char> expected(width * height);
    std::vector<double> expected_exponents(width * height);
    job.render(0, 1, expected.data(), width, expected_exponents.data(), width, never,
               render_pass::plain);
    for (kernel_target target : supported_targets()) {
        set_kernel_target(target);
        std::vector<unsigned char> image(width * height);
        std::vector<double> exponents(width * height);
        job.render(0, 1, image.data(), width, exponents.data(), width, never);
        ASSERT_EQ(image, expected) << context << " on " << kernel_target_name(target);
        for (int i = 0; i < width * height; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(exponents[i]),
                      std::bit_cast<std::uint64_t>(expected_exponents[i]))
                << context << " on " << kernel_target_name(target) << ": pixel " << i;
        }
    }
}

// Three letters in any pattern, with any warm-up and a rate c inside the lazy checks' bound, above
// it (where the factors of C-steps alone run away) and below the floor of rates: the vectorised
// pass gives the plain pass's bytes and exponents, over a plain view, a deep zoom and rates
// above 4.
TEST_F(Kernels, ThreeLetterSequencesGiveThePlainPassBytesOnEveryTarget) {
    const view regions[] = {
        {"default", {.iterations = 64}},
        {"Zircon region", {.a_min = 3.4, .b_min = 2.5, .b_max = 3.4, .iterations = 100}},
        {"deep zoom at the edge of chaos",
         {.a_min = 3.8284271,
          .a_max = 3.8284271 + 1e-9,
          .b_min = 3.5699456,
          .b_max = 3.5699456 + 1e-9,
          .iterations = 512}},
        {"rates up to 8",
         {.a_min = 0.0, .a_max = 8.0, .b_min = 0.0, .b_max = 8.0, .iterations = 66}},
        {"odd steps, Morph 2", {.iterations = 37, .morph = 2.0}},
    };
    const std::string sequences[] = {"C",
                                     "AC",
                                     "BC",
                                     "ABC",
                                     "CCAB",
                                     "ABBBCA",
                                     "BCABA",
                                     "CCCCCCAAAAAABBB",
                                     random_letters(33, 256, "ABC")};
    for (const view &v : regions) {
        for (const double c : {3.0, 3.83, 4.5, 8.0, 1e-310}) {
            for (const std::string &letters : sequences) {
                for (const int warm_up : {0, 1, 37}) {
                    lyap_view shown = v.shown;
                    shown.sequence = letters;
                    shown.warm_up = warm_up;
                    shown.c = c;
                    expect_passes_agree(shown, 67, 4,
                                        std::string(v.name) + ", " + letters + ", c " +
                                            std::to_string(c) + ", warm-up " +
                                            std::to_string(warm_up));
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// The longest sequence, 65536 letters of A, B and C, and orbits that run through all of it and
// wrap: the passes agree.
TEST_F(Kernels, TheLongestSequenceGivesThePlainPassBytesOnEveryTarget) {
    lyap_view shown{.a_min = 3.4, .b_min = 2.5, .b_max = 3.4, .c = 3.7, .iterations = 65540};
    shown.sequence = random_letters(65, lyap_view::max_sequence_length, "ABC");
    shown.warm_up = 1003;
    expect_passes_agree(shown, 67, 2, "65536 letters");
}

// Where the rate c comes in: a sequence of C alone is the logistic map at rate c for every pixel,
// whatever its a and b; and with c equal to the row's b, a sequence of A and C is that of A and B
// to the bit ("AC" is "AB"): the C-steps' factors are the B-steps', and n_C ln c, added after the
// row's term of no B-steps, takes the place of n_B ln b exactly.
TEST_F(Kernels, TheRateCIsTheRateOfEveryCStep) {
    const double r = 3.3;
    const int iterations = 200;
    double x = 0.5;
    double sum = 0.0;
    for (int n = 0; n < iterations; ++n) {
        x = r * x * (1.0 - x);
        sum += std::log(std::fabs(r * (1.0 - 2.0 * x)));
    }
    const double logistic = sum / iterations;
    const lyap_view only_c{.c = r, .iterations = iterations, .sequence = "C"};
    const render_job job(only_c, 67, 3);
    const std::atomic<std::int32_t> never{0};
    for (kernel_target target : supported_targets()) {
        set_kernel_target(target);
        std::vector<unsigned char> image(67 * 3);
        std::vector<double> exponents(67 * 3);
        job.render(0, 1, image.data(), 67, exponents.data(), 67, never);
        for (const double lambda : exponents) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(lambda),
                      std::bit_cast<std::uint64_t>(exponents[0]))
                << kernel_target_name(target);
        }
        EXPECT_NEAR(exponents[0], logistic, 1e-12) << kernel_target_name(target);
    }

    const double b = 3.45;
    const std::pair<const char *, const char *> same[] = {
        {"AC", "AB"}, {"CA", "BA"}, {"ACCC", "ABBB"}, {"CCCCA", "BBBBA"}};
    for (const auto &[with_c, with_b] : same) {
        for (const int warm_up : {0, 3}) {
            const lyap_view c_view{.b_min = b,
                                   .b_max = b + 1.0,
                                   .c = b,
                                   .iterations = 101,
                                   .sequence = with_c,
                                   .warm_up = warm_up};
            lyap_view b_view = c_view;
            b_view.sequence = with_b;
            b_view.c = 3.0;
            for (const render_pass pass : {render_pass::plain, render_pass::vectorised}) {
                std::vector<double> expected(67);
                std::vector<double> got(67);
                std::vector<unsigned char> row(67);
                render_job(b_view, 67, 1).render_row(b, row.data(), expected.data(), never);
                if (pass == render_pass::plain) {
                    render_job(c_view, 67, 1).row_exponents(b, got.data());
                } else {
                    render_job(c_view, 67, 1).render_row(b, row.data(), got.data(), never);
                }
                for (int i = 0; i < 67; ++i) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]),
                              std::bit_cast<std::uint64_t>(expected[i]))
                        << with_c << " against " << with_b << ", warm-up " << warm_up << ", pixel "
                        << i;
                }
            }
        }
    }
}

// Each pixel's exponent, stored by any pass that is given a place for it, is what
// render_job::row_exponents gives for its row, bit for bit: through the program's records and
// through the render job, with one worker and three, on every target and on the plain pass.
TEST_F(Kernels, StoredExponentsAreTheRowExponentsBitForBit) {
    std::vector<view> table(std::begin(views), std::end(views));
    table.push_back({"no iterations", {.iterations = 0}});
    // Column 0 (a = 2) lands x on h = 0.5, and rates b near 8 then run x off to infinity: 0 x inf.
    table.push_back({"not a number", {.a_min = 2.0, .b_min = 7.5, .b_max = 8.0, .iterations = 64}});
    table.push_back({"sequence and warm-up",
                     {.a_min = 3.4,
                      .b_min = 2.5,
                      .b_max = 3.4,
                      .iterations = 100,
                      .sequence = "BBBBBBAAAAAA",
                      .warm_up = 37}});
    const int width = 67;
    const int height = 7;
    const std::atomic<std::int32_t> never{0};
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    int nans = 0;
    int infinities = 0;
    for (const view &v : table) {
        const render_job job(v.shown, width, height);
        for (const int workers : {1, 3}) {
            std::vector<double> expected(width * height);
            for (int r = 0; r < height; ++r) {
                job.row_exponents(job.rates().row_b(r, workers), expected.data() + r * width);
            }
            for (const double lambda : expected) {
                nans += std::isnan(lambda);
                infinities += std::isinf(lambda);
            }
            // Each way of rendering the image, given a store for the exponents wider than a row.
            const int per_row = width + 5;
            const std::pair<const char *, std::function<void(unsigned char *, double *)>> ways[] = {
                {"records",
                 [&](unsigned char *image, double *exponents) {
                     std::vector<char> unused;
                     JFRACTAL master = record_of(v, unused, width, height);
                     master.bits = reinterpret_cast<char *>(image);
                     master.exponents = exponents;
                     master.exponents_per_row = per_row;
                     for (int i = 0; i < workers; ++i) {
                         JFRACTAL record = master;
                         record.lyap(palette, workers, i);
                     }
                 }},
                {"job",
                 [&](unsigned char *image, double *exponents) {
                     for (int i = 0; i < workers; ++i) {
                         job.render(i, workers, image, width, exponents, per_row, never);
                     }
                 }},
                {"job, plain pass",
                 [&](unsigned char *image, double *exponents) {
                     for (int i = 0; i < workers; ++i) {
                         job.render(i, workers, image, width, exponents, per_row, never,
                                    render_pass::plain);
                     }
                 }},
                {"job, row by row",
                 [&](unsigned char *image, double *exponents) {
                     for (int r = 0; r < height; ++r) {
                         job.render_row(job.rates().row_b(r, workers), image + r * width,
                                        exponents + r * per_row, never);
                     }
                 }},
            };
            std::vector<unsigned char> slots_without(width * height);
            for (int i = 0; i < workers; ++i) {
                job.render(i, workers, slots_without.data(), width, never);
            }
            for (kernel_target target : supported_targets()) {
                set_kernel_target(target);
                for (const auto &[way, render] : ways) {
                    const std::string context = std::string(v.name) + " on " +
                                                kernel_target_name(target) + ", " + way + ", " +
                                                std::to_string(workers) + " workers";
                    std::vector<unsigned char> image(width * height);
                    const double unset = -1234.5;
                    std::vector<double> exponents(per_row * height, unset);
                    render(image.data(), exponents.data());
                    ASSERT_EQ(image, slots_without) << context;
                    for (int r = 0; r < height; ++r) {
                        for (int c = 0; c < per_row; ++c) {
                            const double got = exponents[r * per_row + c];
                            if (c >= width) {
                                ASSERT_EQ(got, unset) << context << ": past the row " << r;
                                continue;
                            }
                            const double want = expected[r * width + c];
                            ASSERT_EQ(bits(got), bits(want)) << context << ": pixel " << c << ","
                                                             << r << " " << got << " for " << want;
                        }
                    }
                }
            }
        }
    }
    // The table reaches the exponents that are not numbers and the infinite ones.
    EXPECT_GT(nans, 0);
    EXPECT_GT(infinities, 0);
}

// The kernel's own promise, below the slots: wherever it vouches for a pixel, the logarithm of the
// product is the plain loop's to the last bit; checking after every step, it vouches for all.
// With another sequence and a warm-up the same holds.
TEST_F(Kernels, VouchedForLogarithmsAreThePlainLoopsBitForBit) {
    struct product_case {
        const char *name;
        double a, b, h, x0;
        int iterations;
        // Whether blocks of 32 steps can vouch for it: not where the product collapses.
        bool lazy_vouches;
    };
    // x stays at 0.5 under rates of 2, and h = 0.5 + c 2^-53 makes every factor c 2^-53 (b) or
    // c 2^-52 (a): the product lands where the test wants it.
    const double near_half_67 = 0.5 + 67 * 0x1p-53;
    const product_case cases[] = {
        {"ordinary", 2.5, 3.3, 0.5, 0.5, 64, true},
        {"below floor_value but normal", 2.0, 2.0, near_half_67, 0.5, 22, false},
        {"far below the doubles", 2.0, 2.0, 0.5 + 0x1p-53, 0.5, 1024, false},
        {"exactly zero", 2.0, 2.0, 0.5, 0.5, 64, false},
        {"infinite", 8.0, 8.0, 0.5, 0.5, 64, false},
        {"not a number", 2.0, 8.0, 0.5, 0.5, 64, false},
        {"tiny factors", 1.5, 1.5, 0.0, 1e-100, 64, false},
    };
    const double floor_value = 1e-307;
    for (kernel_target target : supported_targets()) {
        set_kernel_target(target);
        for (const auto &[letters, warm_up] :
             {std::pair{"AB", 0}, std::pair{"BBA", 5}, std::pair{"CABC", 3}}) {
            static sequence_codes codes;
            encode_sequence(letters, codes);
            const lyap_arithmetic::rate_sequence sequence{&codes, warm_up};
            for (const product_case &c : cases) {
                // A rate c of its own, but where the case lands x on h by rates of 2.
                const double rate_c = c.b == 2.0 ? 2.0 : c.b + 0.25;
                for (const int lazy_chunks : {0, 8}) {
                    const std::string context = std::string(c.name) + " on " +
                                                kernel_target_name(target) + ", " + letters +
                                                (lazy_chunks ? ", lazy" : ", every step");
                    double a[lyap_products::block_pixels];
                    for (int i = 0; i < lyap_products::block_pixels; ++i) {
                        a[i] = c.a + (c.a == 2.0 ? 0.0 : i * 0x1p-20);
                    }
                    lyap_products::request rq{};
                    rq.a = a;
                    rq.b = c.b;
                    rq.c = rate_c;
                    rq.h = c.h;
                    rq.x0 = c.x0;
                    rq.sequence = &codes;
                    rq.warm_up = warm_up;
                    rq.steps = c.iterations;
                    rq.lazy_chunks = lazy_chunks;
                    rq.threshold_scale = 0x1p-294;
                    rq.floor_value = floor_value;
                    lyap_products::result rs;
                    lyap_products::selected().compute(rq, rs);
                    for (int i = 0; i < lyap_products::block_pixels; ++i) {
                        const lyap_arithmetic::scaled_product plain =
                            lyap_arithmetic::pixel_product(a[i], c.b, rate_c, c.h, c.x0, sequence,
                                                           c.iterations);
                        const double expected =
                            lyap_arithmetic::product_log(plain.p, plain.e, floor_value);
                        if (lazy_chunks == 0 || c.lazy_vouches) {
                            ASSERT_NE(rs.verified[i], 0) << context << ", pixel " << i;
                        }
                        if (lazy_chunks != 0 && std::string(c.name) == "tiny factors") {
                            ASSERT_EQ(rs.verified[i], 0) << context << ", pixel " << i;
                        }
                        if (rs.verified[i] != 0) {
                            const double got = correct_log(rs.log_argument[i]) + rs.log_addend[i];
                            if (std::isnan(expected)) {
                                ASSERT_TRUE(std::isnan(got)) << context << ", pixel " << i;
                            } else {
                                ASSERT_EQ(std::bit_cast<std::uint64_t>(got),
                                          std::bit_cast<std::uint64_t>(expected))
                                    << context << ", pixel " << i << ": " << got << " for "
                                    << expected;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The slot rule itself, lyap_arithmetic::exponent_slot, and the kernel's slots on every target,
// which with no offsets and N = 1 take the exponent as it is given.
TEST_F(Kernels, SlotRuleAtItsEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct slot_case {
        double lambda;
        std::int32_t sign_mask;
        double contrast;
        int slot;
    };
    const slot_case cases[] = {
        // An exponent of exactly 0 is not chaotic: it is painted as the most stable edge.
        {0.0, 1, 128.0, 0},
        {-0.0, 1, 128.0, 0},
        {0.0, 2, 128.0, 255},
        {0.0, 3, 128.0, 0},
        {std::nextafter(0.0, 1.0), 1, 128.0, 255},
        {std::nextafter(0.0, 1.0), 3, 128.0, 0},
        // |lambda| x contrast truncated; exactly 256 and beyond are 255.
        {-1.0, 1, 255.0, 255},
        {-1.0, 1, std::nextafter(256.0, 0.0), 255},
        {-2.0, 1, 128.0, 255},
        {-1.0, 1, 256.0, 255},
        {-1.0, 1, 254.99, 254},
        {-0.25, 1, 0.5, 0},
        {-5.0, 1, 0.0, 0},
        // Each bit of sign_mask: bit 0 paints exponents of 0 or less, bit 1 those above 0.
        {-1.0, 0, 100.0, 255},
        {1.0, 0, 100.0, 255},
        {-1.0, 1, 100.0, 100},
        {1.0, 1, 100.0, 255},
        {-1.0, 2, 100.0, 255},
        {1.0, 2, 100.0, 100},
        {-1.0, 3, 100.0, 100},
        {1.0, 3, 100.0, 100},
        // Not a number and infinities.
        {nan, 1, 128.0, 255},
        {nan, 3, 0.0, 255},
        {inf, 1, 128.0, 255},
        {inf, 2, 0.0, 255},
        {-inf, 1, 128.0, 255},
        {-inf, 2, 128.0, 255},
        {-1.0, 1, inf, 255},
        {0.0, 1, inf, 255},
    };
    for (const slot_case &c : cases) {
        const std::string context = "lambda " + std::to_string(c.lambda) + ", sign_mask " +
                                    std::to_string(c.sign_mask) + ", contrast " +
                                    std::to_string(c.contrast);
        EXPECT_EQ(lyap_arithmetic::exponent_slot(c.lambda, c.sign_mask, c.contrast), c.slot)
            << context;
        for (kernel_target target : supported_targets()) {
            set_kernel_target(target);
            const lyap_products::slot_request rq{0.0, 0.0,        0.0,        false,
                                                 1.0, c.contrast, c.sign_mask};
            // A third of the lanes vouched for, whose logarithm is the sum of its two terms, the
            // rest the plain loop's, which is the logarithm alone.
            lyap_products::result products{};
            double logarithm[lyap_products::block_pixels];
            for (int i = 0; i < lyap_products::block_pixels; ++i) {
                const bool verified = i % 3 == 0;
                products.verified[i] = verified ? -1 : 0;
                logarithm[i] = verified ? 0.0 : c.lambda;
                products.log_addend[i] = verified ? c.lambda : 1e300;
            }
            std::int32_t slot[lyap_products::block_pixels];
            double exponent[lyap_products::block_pixels];
            lyap_products::selected().slots(rq, products, logarithm, slot, exponent);
            for (const std::int32_t lane : slot) {
                ASSERT_EQ(lane, c.slot) << context << " on " << kernel_target_name(target);
            }
        }
    }
}

// Choosing a target makes the passes run that target's own products, logarithms and slots: none
// of another target, whatever the processor's best.
TEST_F(Kernels, ChoosingATargetRunsItsOwnBodies) {
    struct bodies {
        kernel_target target;
        lyap_products::function compute;
        correct_log_block logarithms;
        lyap_products::slots_function slots;
    };
    const bodies expected[] = {
        {kernel_target::portable, lyap_products::compute_portable,
         correct_log_targets::block_portable, lyap_products::slots_portable},
#ifdef KESTROVA_X86_KERNELS
        {kernel_target::avx2, lyap_products::compute_avx2, correct_log_targets::block_avx2,
         lyap_products::slots_avx2},
        {kernel_target::avx512, lyap_products::compute_avx512, correct_log_targets::block_avx512,
         lyap_products::slots_avx512},
#endif
    };
    for (const bodies &b : expected) {
        const char *name = kernel_target_name(b.target);
        if (!kernel_target_supported(b.target)) {
            std::printf("skipped: %s is not supported here\n", name);
            continue;
        }
        set_kernel_target(b.target);
        const lyap_products::kernel chosen = lyap_products::selected();
        EXPECT_EQ(chosen.compute, b.compute) << name;
        EXPECT_EQ(chosen.logarithms, b.logarithms) << name;
        EXPECT_EQ(chosen.slots, b.slots) << name;
        EXPECT_EQ(correct_log_block_of(b.target), b.logarithms) << name;
    }
}

}  // namespace
