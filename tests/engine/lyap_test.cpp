// Tests of a rendering pass: the slot arithmetic, the rows and rates of each worker, and stop and
// start-over requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "engine/correct_log.h"
#include "engine/jfractal.h"

namespace {

constexpr double ln2 = std::numbers::ln2;

struct palette_table {
    unsigned char entries[256];
};

palette_table identity_palette() {
    palette_table p;
    for (int k = 0; k < 256; ++k) {
        p.entries[k] = static_cast<unsigned char>(k);
    }
    return p;
}

// A palette that never yields `value`, so pixels a pass has not reached keep it.
palette_table palette_avoiding(unsigned char value) {
    palette_table p = identity_palette();
    for (auto &entry : p.entries) {
        if (entry == value) {
            entry = static_cast<unsigned char>(value + 1);
        }
    }
    return p;
}

struct image {
    int width;
    int height;
    std::vector<char> bytes;

    image(int w, int h, char fill = 0) : width(w), height(h), bytes(w * h, fill) {}
    int at(int column, int row) const {
        return static_cast<unsigned char>(bytes[row * width + column]);
    }
};

// The slot of one pixel with rates exactly a and b, through a one-pixel pass.
int slot_of(JFRACTAL f, double a, double b) {
    palette_table palette = identity_palette();
    char pixel = 0;
    f.a_min = a;
    f.a_max = a + 1.0;
    f.b_min = b;
    f.b_max = b + 1.0;
    f.setsize(&pixel, 1, 1, 1);
    f.lyap(palette.entries, 1, 0);
    return static_cast<unsigned char>(pixel);
}

// The exponent of the plain product, with no binary exponent of its own: the arithmetic the
// mended product must reproduce wherever the plain product stays within the doubles.
double plain_lambda(double a, double b, double first_x, double morph, int n_total) {
    const double h = 0.5 * morph;
    double x = first_x;
    double p = 1.0;
    for (int k = 0; k < n_total; ++k) {
        if (k % 2 == 0) {
            x = (x * a) * (1.0 - x);
            p = p * ((h - x) * a);
        } else {
            x = (x * b) * (1.0 - x);
            p = p * (h - x);
        }
    }
    double m = std::fabs(p);
    if (m < 1e-307) {
        m = 1e-307;
    }
    return ((correct_log(m) + n_total * ln2) + correct_log(b) * (n_total / 2)) / n_total;
}

// The exponent as the mean of the logarithms of the step factors, which cannot underflow.
double summed_lambda(double a, double b, double first_x, double morph, int n_total) {
    const double h = 0.5 * morph;
    double x = first_x;
    double sum = 0.0;
    for (int k = 0; k < n_total; ++k) {
        const double r = k % 2 == 0 ? a : b;
        x = (x * r) * (1.0 - x);
        sum += std::log(std::fabs(2.0 * r * (h - x)));
    }
    return sum / n_total;
}

int slot_for_lambda(double lambda, double contrast) {
    if (!(lambda <= 0.0)) {
        return 255;
    }
    const double s = -lambda * contrast;
    return s >= 255.0 ? 255 : static_cast<int>(s);
}

TEST(Lyap, WorkedExampleGivesSlot36) {
    JFRACTAL f;
    f.iterations = 2;
    EXPECT_EQ(slot_of(f, 3.0, 3.0), 36);
}

// The worked example's exponent, -0.28768..., scaled onto the slot boundaries by the contrast.
TEST(Lyap, SlotBoundaries) {
    const double worked_lambda = ((correct_log(0.046875) + 2 * ln2) + correct_log(3.0) * 1) / 2;
    struct boundary {
        double a, b, first_x, morph, contrast;
        int slot;
    };
    const boundary cases[] = {
        {3.0, 3.0, 0.5, 1.0, 254.9 / -worked_lambda, 254},
        {3.0, 3.0, 0.5, 1.0, 255.9 / -worked_lambda, 255},
        {3.0, 3.0, 0.5, 1.0, 1000.0 / -worked_lambda, 255},
        {3.0, 3.0, 0.5, 1.0, 0.0, 0},
        // P = (-1) x (-0.25) with b = 1: ln 0.25 + 2 ln 2 is exactly 0.
        {2.0, 1.0, 0.5, 0.0, 1000.0, 0},
        // P = -1 with a = b = 4: the exponent is 2 ln 2, above 0, which is not painted.
        {4.0, 4.0, 0.5, 1.0, 1.0, 255},
    };
    for (const boundary &c : cases) {
        JFRACTAL f;
        f.iterations = 2;
        f.first_x = c.first_x;
        f.morph = c.morph;
        f.contrast = c.contrast;
        EXPECT_EQ(slot_of(f, c.a, c.b), c.slot)
            << "a " << c.a << " b " << c.b << " contrast " << c.contrast;
    }
}

TEST(Lyap, ZeroIterationsPaintEveryPixelWithPaletteEntryZero) {
    palette_table palette = identity_palette();
    palette.entries[0] = 77;
    image img(5, 4);
    JFRACTAL f;
    f.iterations = 0;
    f.setsize(img.bytes.data(), img.width, img.height, img.width);
    f.lyap(palette.entries, 1, 0);
    for (char byte : img.bytes) {
        EXPECT_EQ(static_cast<unsigned char>(byte), 77);
    }
}

// The product reaches exactly 0 at the first step (x = 0.5 = h), then the orbit under rate 8
// runs off to minus infinity and 0 x infinity makes the exponent not a number.
TEST(Lyap, ExponentThatIsNotANumberGetsSlot255) {
    ASSERT_TRUE(std::isnan(plain_lambda(2.0, 8.0, 0.5, 1.0, 16)));
    JFRACTAL f;
    f.contrast = 0.0;
    f.b_max = 8.0;
    EXPECT_EQ(slot_of(f, 2.0, 8.0), 255);
}

// Rates of each pixel formed by repeated addition, the rows of a worker interleaved with the
// others', and each pixel as a one-pixel pass at those rates computes it.
TEST(Lyap, TwoWorkersRenderInterleavedRowsAtTheirOwnRates) {
    const unsigned char unreached = 0;
    palette_table palette = palette_avoiding(unreached);
    image img(384, 384, unreached);
    JFRACTAL master;
    master.setsize(img.bytes.data(), img.width, img.height, img.width);
    JFRACTAL second(master);

    EXPECT_EQ(second.lyap(palette.entries, 2, 1), 1);
    for (int row = 0; row < img.height; ++row) {
        EXPECT_EQ(img.at(7, row) == unreached, row % 2 == 0) << "row " << row;
    }
    EXPECT_EQ(master.lyap(palette.entries, 2, 0), 1);

    const double dx = 2.0 / 384;
    const double dy = 2.0 / 384;
    for (int worker = 0; worker < 2; ++worker) {
        double b = 2.0 + worker * dy;
        for (int row = worker; row < img.height; row += 2) {
            double a = 2.0;
            for (int column = 0; column < img.width; ++column) {
                ASSERT_EQ(img.at(column, row), palette.entries[slot_of(master, a, b)])
                    << "column " << column << " row " << row;
                a += dx;
            }
            b += dy * 2;
        }
    }
    EXPECT_EQ(master.run_state.load(), 0);
    EXPECT_EQ(second.run_state.load(), 0);
}

TEST(Lyap, WorkerWhoseFirstRowIsPastTheBottomWritesNothing) {
    palette_table palette = palette_avoiding(0);
    image img(6, 4, 0);
    JFRACTAL f;
    f.setsize(img.bytes.data(), img.width, img.height, img.width);
    EXPECT_EQ(f.lyap(palette.entries, 5, 4), 1);
    for (char byte : img.bytes) {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(f.run_state.load(), 0);
}

// Column 0 has a = 2.0: the first step lands on x = 0.5 = h, the product is 0 and the exponent
// about -43, far beyond the scale.
TEST(Lyap, DefaultViewMatchesThePlainProductAndColumnZeroIsSlot255) {
    palette_table palette = identity_palette();
    image img(384, 384);
    JFRACTAL f;
    f.setsize(img.bytes.data(), img.width, img.height, img.width);
    f.lyap(palette.entries, 1, 0);

    const double dx = 2.0 / 384;
    const double dy = 2.0 / 384;
    double b = 2.0;
    for (int row = 0; row < img.height; ++row) {
        EXPECT_EQ(img.at(0, row), 255);
        double a = 2.0;
        for (int column = 0; column < img.width; ++column) {
            ASSERT_EQ(img.at(column, row), slot_for_lambda(plain_lambda(a, b, 0.5, 1.0, 16), 128.0))
                << "column " << column << " row " << row;
            a += dx;
        }
        b += dy;
    }
    EXPECT_LT(plain_lambda(2.0, 2.0, 0.5, 1.0, 16), -43.0);
}

// An odd count of the sequence "AB" starts and ends with a step of a, so its (N - 1) / 2 B-steps
// are what half_iterations counts too; the written rule is the expectation.
TEST(Lyap, OddSequencesFollowTheWrittenRule) {
    palette_table palette = identity_palette();
    for (const int iterations : {1, 15}) {
        image img(67, 5);
        JFRACTAL f;
        f.iterations = iterations;
        f.setsize(img.bytes.data(), img.width, img.height, img.width);
        f.lyap(palette.entries, 1, 0);
        const double dx = 2.0 / img.width;
        const double dy = 2.0 / img.height;
        double b = 2.0;
        for (int row = 0; row < img.height; ++row) {
            double a = 2.0;
            for (int column = 0; column < img.width; ++column) {
                ASSERT_EQ(img.at(column, row),
                          slot_for_lambda(plain_lambda(a, b, 0.5, 1.0, iterations), 128.0))
                    << iterations << " steps, column " << column << " row " << row;
                a += dx;
            }
            b += dy;
        }
    }
}

// At 1024 steps the plain product underflows to floor_value nearly everywhere; with its own
// binary exponent the product keeps the exponent of every orbit.
TEST(Lyap, LongSequencesKeepTheirExponent) {
    palette_table palette = identity_palette();
    image img(96, 96);
    JFRACTAL f;
    f.iterations = 1024;
    f.setsize(img.bytes.data(), img.width, img.height, img.width);
    f.lyap(palette.entries, 1, 0);

    std::set<int> distinct;
    const double dx = 2.0 / 96;
    const double dy = 2.0 / 96;
    double b = 2.0;
    for (int row = 0; row < img.height; ++row) {
        double a = 2.0;
        for (int column = 1; column < img.width; ++column) {
            a += dx;
            const int slot = img.at(column, row);
            distinct.insert(slot);
            const int expected = slot_for_lambda(summed_lambda(a, b, 0.5, 1.0, 1024), 128.0);
            ASSERT_LE(std::abs(slot - expected), 1) << "column " << column << " row " << row;
        }
        b += dy;
    }
    EXPECT_GE(distinct.size(), 100u);
}

TEST(Lyap, ThePassClampsTheRegionInTheRecord) {
    palette_table palette = identity_palette();
    image img(4, 4);
    JFRACTAL f;
    f.a_min = -1.0;
    f.a_max = 9.0;
    f.b_min = 0.0;
    f.b_max = 100.0;
    f.setsize(img.bytes.data(), img.width, img.height, img.width);
    f.lyap(palette.entries, 1, 0);
    EXPECT_EQ(f.a_min, 1e-307);
    EXPECT_EQ(f.a_max, 8.0);
    EXPECT_EQ(f.b_min, 1e-307);
    EXPECT_EQ(f.b_max, 8.0);
    EXPECT_EQ(f.a_span, 8.0 - 1e-307);
    EXPECT_EQ(f.b_span, 8.0 - 1e-307);
}

// A pass far too long to finish, on a second thread, to which requests are sent as the render
// controller sends them.
class RunningPass : public ::testing::Test {
  protected:
    static constexpr unsigned char unreached = 0;

    RunningPass() : palette(palette_avoiding(unreached)), img(4096, 64, unreached) {
        record.iterations = 65536;
        record.setsize(img.bytes.data(), img.width, img.height, img.width);
    }

    ~RunningPass() override {
        if (worker.joinable()) {
            record.run_state = 3;
            worker.join();
        }
    }

    void start() {
        worker = std::thread([this] { result = record.lyap(palette.entries, 1, 0); });
    }

    unsigned char pixel(int index) {
        return static_cast<unsigned char>(
            std::atomic_ref<char>(img.bytes[index]).load(std::memory_order_relaxed));
    }

    // Waits, within a generous bound, until the pixel's byte is no longer `value`.
    bool wait_until_changed(int index, unsigned char value) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pixel(index) == value) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    palette_table palette;
    image img;
    JFRACTAL record;
    std::thread worker;
    int result = 0;
};

TEST_F(RunningPass, StopEndsThePassAfterThePixelItIsOn) {
    start();
    ASSERT_TRUE(wait_until_changed(0, unreached));
    record.run_state = 3;
    worker.join();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(record.run_state.load(), 0);
    int reached = 0;
    while (reached < static_cast<int>(img.bytes.size()) && pixel(reached) != unreached) {
        ++reached;
    }
    EXPECT_LT(reached, img.width) << "the pass went on well past the stop";
    for (int i = reached; i < static_cast<int>(img.bytes.size()); ++i) {
        ASSERT_EQ(pixel(i), unreached) << "pixels past the stop are left as they were";
    }
}

TEST_F(RunningPass, StartOverRendersFromTheFirstRowAgain) {
    start();
    ASSERT_TRUE(wait_until_changed(1, unreached));
    const unsigned char first = pixel(0);
    std::atomic_ref<char>(img.bytes[0])
        .store(static_cast<char>(unreached), std::memory_order_relaxed);
    record.run_state = 1;

    ASSERT_TRUE(wait_until_changed(0, unreached)) << "the pass did not start over";
    EXPECT_EQ(pixel(0), first);
    record.run_state = 3;
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record.run_state.load(), 0);
}

}  // namespace
