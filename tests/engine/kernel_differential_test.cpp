// A randomised differential test of the two passes: hostile views with random rate sequences of
// A, B and C, rates c and warm-ups, each rendered by the plain pass
// and by the vectorised pass on every instruction set this processor runs, must give the same
// bytes and leave the same working values in the record. The views come from a fixed sequence of
// seeds, so a failure names the seed and the view, and a run repeats exactly.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_reference.h"
#include "engine/lyap_view.h"

namespace {

// Sized so that the test takes a few seconds in a release build.
constexpr std::uint64_t first_seed = 1;
constexpr int view_count = 6000;

// A view, with what a pass takes besides: the sign rule, the image's size and the rows drawn.
struct random_view {
    lyap_view view;
    int sign_mask, width, height, stride, first_row;
};

class generator {
  public:
    explicit generator(std::uint64_t seed) : random_(seed) {}

    random_view view() {
        random_view v{};
        v.view.a_min = rate();
        v.view.a_max = upper_end(v.view.a_min);
        v.view.b_min = rate();
        v.view.b_max = upper_end(v.view.b_min);
        v.view.c = rate();
        v.view.morph = morph();
        v.view.first_x = first_x();
        v.view.contrast = contrast();
        v.view.iterations = iterations();
        v.sign_mask = pick(4) == 0 ? pick(4) : 1;
        v.view.sequence = sequence();
        v.view.warm_up = warm_up();
        // Rows of up to two blocks of pixels; the longest orbits on a few pixels only.
        const bool long_sequence = v.view.iterations + v.view.warm_up > 4096;
        v.width = 1 + pick(long_sequence ? 4 : 140);
        v.height = 1 + pick(long_sequence ? 2 : 4);
        v.stride = 1 + pick(3);
        v.first_row = pick(v.stride);
        return v;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    double power_of_ten(double low, double high) { return std::pow(10.0, uniform(low, high)); }
    double sign() { return pick(2) == 0 ? 1.0 : -1.0; }
    template <std::size_t n>
    double one_of(const double (&values)[n]) {
        return values[pick(static_cast<int>(n))];
    }

    static constexpr double inf = std::numeric_limits<double>::infinity();
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    double rate() {
        switch (pick(10)) {
            case 0:
                return uniform(0.0, 4.0);
            case 1:
                return uniform(0.0, 8.0);
            case 2:
                return -power_of_ten(-5.0, 308.0);
            case 3:
                return power_of_ten(0.5, 308.0);
            case 4:
                // Tiny rates, down into the subnormals, and a range that ends below floor_value.
                return power_of_ten(-323.0, -300.0);
            case 5:
                return one_of({0.0, -0.0, 1e-307, 2.0, 4.0, std::nextafter(4.0, 5.0),
                               std::nextafter(4.0, 0.0), 8.0, std::nextafter(8.0, 9.0)});
            case 6:
                return one_of({inf, -inf, nan, std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest()});
            default:
                return uniform(2.0, 4.0);
        }
    }

    // Either end of a range in any order: reversed, equal, a deep zoom, one wholly below
    // floor_value or another rate.
    double upper_end(double lower) {
        switch (pick(5)) {
            case 0:
                return lower + power_of_ten(-15.0, 0.0) * std::fabs(lower);
            case 1:
                return lower - power_of_ten(-15.0, 0.0) * std::fabs(lower);
            case 2:
                return pick(2) == 0 ? -power_of_ten(-320.0, 308.0) : power_of_ten(-323.0, -307.0);
            default:
                return rate();
        }
    }

    double morph() {
        switch (pick(8)) {
            case 0:
                return uniform(-4.0, 4.0);
            case 1:
                return sign() * power_of_ten(0.0, 308.0);
            case 2:
                return sign() * power_of_ten(-320.0, 0.0);
            case 3:
                return one_of({0.0, 2.0, std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest(), inf, -inf, nan});
            default:
                return 1.0;
        }
    }

    double first_x() {
        switch (pick(8)) {
            case 0:
                return uniform(0.0, 1.0);
            case 1:
                return uniform(-2.0, 3.0);
            case 2:
                return sign() * power_of_ten(0.0, 308.0);
            case 3:
                return sign() * power_of_ten(-320.0, 0.0);
            case 4:
                return one_of({0.0, 1.0, std::nextafter(1.0, 2.0), -0x1p-1074, 0.5, inf, nan});
            default:
                return 0.5;
        }
    }

    // Small contrasts too, so that exponents far from 0 still get slots of their own.
    double contrast() {
        switch (pick(6)) {
            case 0:
                return uniform(0.0, 300.0);
            case 1:
            case 2:
                return power_of_ten(-8.0, 1.0);
            case 3:
                return one_of({0.0, 0.5, 1e300, inf});
            default:
                return 128.0;
        }
    }

    int iterations() {
        switch (pick(10)) {
            case 0:
                return 2 * (1 + pick(512));
            case 1:
                return 2 * (1 + pick(32768));
            case 2:
                // Sequences the vector kernel leaves to the plain pass.
                return pick(2) == 0 ? 0 : 1 + 2 * pick(20);
            default:
                return 2 * (1 + pick(32));
        }
    }

    // Half the views keep the default "AB"; the others take up to 8 or up to 256 random letters,
    // A and B alone or A, B and C.
    std::string sequence() {
        if (pick(2) == 0) {
            return "AB";
        }
        const int length = 1 + pick(pick(2) == 0 ? 8 : 256);
        const int letter_count = 2 + pick(2);
        std::string letters;
        for (int k = 0; k < length; ++k) {
            letters += static_cast<char>('A' + pick(letter_count));
        }
        return letters;
    }

    int warm_up() {
        switch (pick(8)) {
            case 0:
                return 1 + pick(40);
            case 1:
                return pick(2001);
            case 2:
                return pick(65537);
            default:
                return 0;
        }
    }

    std::mt19937_64 random_;
};

std::string describe(const random_view &v) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "a %a:%a b %a:%a c %a morph %a first_x %a contrast %a iterations %d "
                  "sign_mask %d size %dx%d rows from %d every %d warm-up %d sequence ",
                  v.view.a_min, v.view.a_max, v.view.b_min, v.view.b_max, v.view.c, v.view.morph,
                  v.view.first_x, v.view.contrast, v.view.iterations, v.sign_mask, v.width,
                  v.height, v.first_row, v.stride, v.view.warm_up);
    return text + v.view.sequence;
}

JFRACTAL record_of(const random_view &v, std::vector<char> &image) {
    JFRACTAL f;
    f.load_view(v.view);
    f.sign_mask = v.sign_mask;
    f.setsize(image.data(), v.width, v.height, v.width);
    return f;
}

bool same_bits(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

// The values a pass writes into its record, compared bit for bit: not a number is a value here.
std::string pass_values_differ(const JFRACTAL &f, const JFRACTAL &g) {
    const struct {
        const char *name;
        double fast, plain;
    } values[] = {
        {"pixel_a", f.pixel_a, g.pixel_a},
        {"row_b", f.row_b, g.row_b},
        {"a_min", f.a_min, g.a_min},
        {"a_max", f.a_max, g.a_max},
        {"b_min", f.b_min, g.b_min},
        {"b_max", f.b_max, g.b_max},
        {"a_span", f.a_span, g.a_span},
        {"b_span", f.b_span, g.b_span},
        {"start_x", f.start_x, g.start_x},
        {"half_morph", f.half_morph, g.half_morph},
        {"log_offset", f.log_offset, g.log_offset},
        {"row_log_b", f.row_log_b, g.row_log_b},
        {"c", f.c, g.c},
        {"c_log", f.c_log, g.c_log},
    };
    for (const auto &value : values) {
        if (!same_bits(value.fast, value.plain)) {
            return value.name;
        }
    }
    if (f.half_iterations != g.half_iterations || f.c_steps != g.c_steps ||
        f.run_state.load() != g.run_state.load()) {
        return "half_iterations, c_steps or run_state";
    }
    return {};
}

class KernelDifferential : public ::testing::Test {
  protected:
    ~KernelDifferential() override { set_kernel_target(best_kernel_target()); }
};

TEST_F(KernelDifferential, HostileViewsGiveThePlainPassBytesOnEveryTarget) {
    std::vector<kernel_target> targets;
    for (kernel_target t : {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
        if (kernel_target_supported(t)) {
            targets.push_back(t);
        }
    }
    unsigned char palette[256];
    for (int k = 0; k < 256; ++k) {
        palette[k] = static_cast<unsigned char>(k);
    }
    // Figures for the record: pixels rendered by each pass, and their steps.
    long long pixels = 0;
    long long steps = 0;
    for (std::uint64_t seed = first_seed; seed < first_seed + view_count; ++seed) {
        const random_view v = generator(seed).view();
        std::vector<char> expected(static_cast<std::size_t>(v.width) * v.height, 0);
        JFRACTAL plain = record_of(v, expected);
        lyap_reference(plain, palette, v.stride, v.first_row);
        const long long rendered =
            static_cast<long long>(v.width) * ((v.height - v.first_row + v.stride - 1) / v.stride);
        pixels += rendered;
        steps += rendered * (v.view.iterations + v.view.warm_up);
        for (kernel_target target : targets) {
            set_kernel_target(target);
            std::vector<char> image(expected.size(), 0);
            JFRACTAL fast = record_of(v, image);
            fast.lyap(palette, v.stride, v.first_row);
            const std::string context = "seed " + std::to_string(seed) + " on " +
                                        kernel_target_name(target) + ": " + describe(v);
            for (std::size_t i = 0; i < image.size(); ++i) {
                ASSERT_EQ(static_cast<unsigned char>(image[i]),
                          static_cast<unsigned char>(expected[i]))
                    << context << ": pixel " << i % v.width << "," << i / v.width;
            }
            ASSERT_EQ(pass_values_differ(fast, plain), "") << context;
        }
    }
    RecordProperty("pixels", std::to_string(pixels));
    RecordProperty("steps", std::to_string(steps));
}

}  // namespace
