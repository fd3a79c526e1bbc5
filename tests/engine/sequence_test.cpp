// Tests of rate sequences and warm-up: what the record accepts, and the arithmetic of a few pixels
// written out step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/correct_log.h"
#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_reference.h"

namespace {

TEST(Sequence, TheRecordStartsWithABAndNoWarmUp) {
    const JFRACTAL f;
    EXPECT_EQ(letters_of(f.sequence), "AB");
    EXPECT_EQ(f.warm_up, 0);
}

TEST(Sequence, SettersTakeLettersABAndCInEitherCaseAndRefuseTheRest) {
    const struct {
        std::string text;
        bool accepted;
        std::string stored;
    } cases[] = {
        {"ab", true, "AB"}, {"BbaA", true, "BBAA"},
        {"B", true, "B"},   {"abc", true, "ABC"},
        {"cC", true, "CC"}, {std::string(65536, 'c'), true, std::string(65536, 'C')},
        {"", false, ""},    {std::string(65537, 'A'), false, ""},
        {"ABD", false, ""}, {"A@B", false, ""},
        {"A B", false, ""}, {std::string("A\0B", 3), false, ""},
    };
    for (const auto &c : cases) {
        JFRACTAL f;
        ASSERT_TRUE(f.set_sequence("BAA"));
        EXPECT_EQ(f.set_sequence(c.text), c.accepted) << c.text;
        EXPECT_EQ(letters_of(f.sequence), c.accepted ? c.stored : "BAA") << c.text;
    }
    for (const auto &[steps, accepted] :
         {std::pair{0, true}, std::pair{1, true}, std::pair{65536, true}, std::pair{-1, false},
          std::pair{65537, false}}) {
        JFRACTAL f;
        ASSERT_TRUE(f.set_warm_up(7));
        EXPECT_EQ(f.set_warm_up(steps), accepted) << steps;
        EXPECT_EQ(f.warm_up, accepted ? steps : 7) << steps;
    }
}

class HandWrittenPixels : public ::testing::Test {
  protected:
    ~HandWrittenPixels() override { set_kernel_target(best_kernel_target()); }

    // The slot of the one pixel with rates a and b, through the given pass. Both signs are painted
    // and the contrast is chosen so that lambda's own exponent gives slot 200: a pass whose
    // exponent is off by more than a quarter of a percent gives another slot.
    template <typename Pass>
    static int slot(Pass pass, const char *letters, int warm_up, int iterations, double a, double b,
                    double first_x, double lambda) {
        unsigned char palette[256];
        for (int k = 0; k < 256; ++k) {
            palette[k] = static_cast<unsigned char>(k);
        }
        char pixel = 0;
        JFRACTAL f;
        EXPECT_TRUE(f.set_sequence(letters) && f.set_warm_up(warm_up));
        f.iterations = iterations;
        f.first_x = first_x;
        f.sign_mask = 3;
        f.contrast = 200.5 / std::fabs(lambda);
        f.a_min = a;
        f.a_max = a + 1.0;
        f.b_min = b;
        f.b_max = b + 1.0;
        f.setsize(&pixel, 1, 1, 1);
        pass(f, palette);
        return static_cast<unsigned char>(pixel);
    }

    static void expect_slot_200(const char *letters, int warm_up, int iterations, double a,
                                double b, double first_x, double lambda) {
        EXPECT_EQ(slot([](JFRACTAL &f, unsigned char *p) { lyap_reference(f, p, 1, 0); }, letters,
                       warm_up, iterations, a, b, first_x, lambda),
                  200)
            << letters << ", plain pass";
        for (kernel_target t :
             {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
            if (!kernel_target_supported(t)) {
                continue;
            }
            set_kernel_target(t);
            EXPECT_EQ(slot([](JFRACTAL &f, unsigned char *p) { f.lyap(p, 1, 0); }, letters, warm_up,
                           iterations, a, b, first_x, lambda),
                      200)
                << letters << " on " << kernel_target_name(t);
        }
    }

    static constexpr double ln2 = std::numbers::ln2;
    static constexpr double h = 0.5;
};

// "AAB" with one warm-up step and three measured ones: A (warm-up), A, B, A. One B-step is
// measured.
TEST_F(HandWrittenPixels, AABWarmedUpByOneStep) {
    const double a = 3.2;
    const double b = 3.7;
    double x = 0.5;
    x = (x * a) * (1.0 - x);
    x = (x * a) * (1.0 - x);
    double p = (h - x) * a;
    x = (x * b) * (1.0 - x);
    p = p * (h - x);
    x = (x * a) * (1.0 - x);
    p = p * ((h - x) * a);
    const double lambda = ((correct_log(std::fabs(p)) + 3 * ln2) + correct_log(b) * 1) / 3;
    expect_slot_200("AAB", 1, 3, a, b, 0.5, lambda);
}

// "BBA" with two warm-up steps, then A, B, B, A: the pattern does not restart after the warm-up.
TEST_F(HandWrittenPixels, BBAWarmedUpByTwoSteps) {
    const double a = 2.9;
    const double b = 3.9;
    double x = 0.3;
    x = (x * b) * (1.0 - x);
    x = (x * b) * (1.0 - x);
    x = (x * a) * (1.0 - x);
    double p = (h - x) * a;
    x = (x * b) * (1.0 - x);
    p = p * (h - x);
    x = (x * b) * (1.0 - x);
    p = p * (h - x);
    x = (x * a) * (1.0 - x);
    p = p * ((h - x) * a);
    const double lambda = ((correct_log(std::fabs(p)) + 4 * ln2) + correct_log(b) * 2) / 4;
    expect_slot_200("BBA", 2, 4, a, b, 0.3, lambda);
}

// "B" alone: rate a plays no part, and both measured steps bring back ln b.
TEST_F(HandWrittenPixels, BAloneUsesOnlyRateB) {
    const double b = 3.3;
    double x = 0.5;
    x = (x * b) * (1.0 - x);
    double p = h - x;
    x = (x * b) * (1.0 - x);
    p = p * (h - x);
    const double lambda = ((correct_log(std::fabs(p)) + 2 * ln2) + correct_log(b) * 2) / 2;
    expect_slot_200("B", 0, 2, 2.2, b, 0.5, lambda);
    expect_slot_200("B", 0, 2, 3.9, b, 0.5, lambda);
}

}  // namespace
