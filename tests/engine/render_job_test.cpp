// Tests of the render job: the bytes the program's records render, its rates, its rows at their
// own rate b and its stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/jfractal.h"
#include "engine/kernel_target.h"
#include "engine/lyap_arithmetic.h"
#include "engine/lyap_products.h"
#include "engine/lyap_reference.h"
#include "engine/lyap_view.h"
#include "engine/render_job.h"

namespace {

// Compares the images, rows and exponents of a render_job, byte for byte, with the images that
// JFRACTAL records store for the same views. One helper renders through records and one through a
// job, both in slots instead of colours, and the tests walk the table of views with several worker
// counts and kernel targets. Later tests take the job's own full rows as the reference for rows
// rendered in groups, for strips of columns and for a render that is stopped. The kernel target is
// state shared by the whole process, so tests that change it depend on the fixture to put it back.
struct job_case {
    const char *name;
    lyap_view view;
    int width;
    int height;
};

// Views whose set-up differs: clamped ends, a b below the floor of rates (rows below it are
// reached from the floor), more columns than the pass adds up once, no iterations, a reversed
// region, a long sequence with a warm-up.
const job_case cases[] = {
    {"start-up view", {}, 48, 40},
    {"ends clamped", {.a_min = -1.0, .a_max = 9.0, .b_min = -0.5, .b_max = 12.0}, 30, 20},
    {"b below the floor", {.a_min = 3.0, .a_max = 4.0, .b_min = 0.0, .b_max = 1e-308}, 20, 9},
    {"1100 columns", {.a_min = 3.4, .a_max = 3.9, .iterations = 40}, 1100, 5},
    {"no iterations", {.iterations = 0}, 17, 6},
    {"reversed region", {.a_min = 4.0, .a_max = 2.0, .b_min = 3.9, .b_max = 3.7}, 33, 21},
    {"sequence and warm-up",
     {.a_min = 3.3,
      .a_max = 3.95,
      .b_min = 3.5,
      .b_max = 3.8,
      .iterations = 64,
      .sequence = "BBBBBBAAAAAA",
      .warm_up = 30,
      .morph = 1.3,
      .first_x = 0.2},
     41,
     29},
};

// Entry k holds k, so a byte stored through this palette is the slot number itself. That lets
// record images be compared directly with a job's output, which is given no palette.
struct identity_palette {
    unsigned char entries[256];
    identity_palette() {
        for (int k = 0; k < 256; ++k) entries[k] = static_cast<unsigned char>(k);
    }
};

// The image as the program's workers render it: worker i of T on its own copy of the master,
// rows i, i + T, ...
std::vector<unsigned char> records_image(const job_case &c, int workers, bool plain) {
    identity_palette palette;
    std::vector<unsigned char> image(static_cast<std::size_t>(c.width) * c.height, 0);
    JFRACTAL master;
    master.load_view(c.view);
    // The size and buffer are set on the master before it is copied, so the records in the loop
    // store into the same image and start from the same view.
    master.setsize(reinterpret_cast<char *>(image.data()), c.width, c.height, c.width);
    // The workers run one after another on this thread. Their rows interleave without overlap:
    // with 3 workers and 5 rows, worker 0 takes rows 0 and 3, worker 1 rows 1 and 4, worker 2 row
    // 2.
    for (int i = 0; i < workers; ++i) {
        JFRACTAL record = master;
        if (plain) {
            lyap_reference(record, palette.entries, workers, i);
        } else {
            record.lyap(palette.entries, workers, i);
        }
    }
    return image;
}

std::vector<unsigned char> job_image(const job_case &c, int workers, render_pass pass) {
    std::vector<unsigned char> image(static_cast<std::size_t>(c.width) * c.height, 0);
    const render_job job(c.view, c.width, c.height);
    // The flag stays 0 for the whole render, so no pass is asked to stop. One const job serves the
    // workers in turn, where the record side makes a copy for each.
    const std::atomic<std::int32_t> never{0};
    for (int i = 0; i < workers; ++i) job.render(i, workers, image.data(), c.width, never, pass);
    return image;
}

class RenderJob : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so a test that ends early on a slower target does not leave
    // it set for the next one.
    ~RenderJob() override { set_kernel_target(best_kernel_target()); }
};

TEST_F(RenderJob, RendersTheBytesOfTheProgramsWorkers) {
    for (const job_case &c : cases) {
        // The worker count changes more than who renders a row: a worker steps b by workers *
        // b_step, so the rounded rates, and with them the bytes, may depend on it. Both sides
        // therefore get the same count.
        for (const int workers : {1, 3}) {
            EXPECT_EQ(job_image(c, workers, render_pass::plain), records_image(c, workers, true))
                << c.name << ", plain pass, " << workers << " workers";
            for (kernel_target t :
                 {kernel_target::portable, kernel_target::avx2, kernel_target::avx512}) {
                // A target this machine cannot run is passed over, so how much is compared depends
                // on the processor.
                if (!kernel_target_supported(t)) continue;
                set_kernel_target(t);
                // Both images are rendered while t is set. This holds the job to the record on one
                // target at a time; it does not compare targets with each other.
                EXPECT_EQ(job_image(c, workers, render_pass::vectorised),
                          records_image(c, workers, false))
                    << c.name << " on " << kernel_target_name(t) << ", " << workers << " workers";
            }
        }
    }
}

TEST_F(RenderJob, EachRowAtItsRateIsTheImagesRowWithItsExponents) {
    const std::atomic<std::int32_t> never{0};
    for (const job_case &c : cases) {
        const render_job job(c.view, c.width, c.height);
        for (const int workers : {1, 4}) {
            const std::vector<unsigned char> whole = records_image(c, workers, false);
            std::vector<unsigned char> row(static_cast<std::size_t>(c.width));
            std::vector<double> lambda(static_cast<std::size_t>(c.width));
            for (int r = 0; r < c.height; ++r) {
                // The rate must be the one the row's worker reaches by adding, not b_min + r *
                // b_step, or the last bits could differ. Row 6 of 4 workers belongs to worker 2
                // and is one step of 4 * b_step past row 2.
                const double b = job.rates().row_b(r, workers);
                // A row rendered from its rate alone must match the row that a worker reached
                // after rendering others before it.
                job.render_row(b, row.data(), never);
                job.row_exponents(b, lambda.data());
                const unsigned char *expected =
                    whole.data() + static_cast<std::size_t>(r) * c.width;
                ASSERT_EQ(row, std::vector<unsigned char>(expected, expected + c.width))
                    << c.name << ", row " << r << " of " << workers << " workers";
                for (int column = 0; column < c.width; ++column) {
                    // Turning the exponent back into a slot with the view's contrast must give the
                    // byte in the image. With no iterations the expected slot is 0, whatever the
                    // image holds.
                    ASSERT_EQ(
                        lyap_arithmetic::exponent_slot(
                            lambda[column], lyap_arithmetic::slot_non_positive, c.view.contrast),
                        c.view.iterations == 0 ? 0 : expected[column])
                        << c.name << ", row " << r << ", column " << column;
                }
            }
        }
    }
}

// Rows rendered together from a rate b, taken up at any row of one worker's image, are that
// image's rows, slots and exponents alike.
TEST_F(RenderJob, RowsOfOneWorkersChainFromAnyRowAreTheImagesRows) {
    const std::atomic<std::int32_t> never{0};
    for (const job_case &c : cases) {
        const render_job job(c.view, c.width, c.height);
        const std::size_t size = static_cast<std::size_t>(c.width) * c.height;
        std::vector<unsigned char> whole(size);
        std::vector<double> whole_exponents(size);
        // Worker 0 of 1 renders the rows in sequence, so neighbouring rows are a single b_step
        // apart, as they are for render_rows below. Both strides are one width, counted in
        // elements of their own buffer.
        job.render(0, 1, whole.data(), c.width, whole_exponents.data(), c.width, never);
        // Starts at the top and a third of the way down: for 20 rows the second start is row 6,
        // leaving 14 to render.
        for (const int first : {0, c.height / 3}) {
            const int rows = c.height - first;
            std::vector<unsigned char> slots(static_cast<std::size_t>(rows) * c.width);
            std::vector<double> exponents(slots.size());
            job.render_rows(job.rates().row_b(first, 1), rows, slots.data(), exponents.data(),
                            never);
            const std::size_t from = static_cast<std::size_t>(first) * c.width;
            EXPECT_TRUE(std::equal(slots.begin(), slots.end(), whole.begin() + from))
                << c.name << ", from row " << first;
            // Compared as bits, since == would take -0.0 for 0.0 and would fail on two identical
            // NaNs.
            EXPECT_EQ(std::memcmp(exponents.data(), whole_exponents.data() + from,
                                  exponents.size() * sizeof(double)),
                      0)
                << c.name << ", from row " << first;
        }
    }
}

TEST_F(RenderJob, ColumnsOfARowAreThoseOfTheWholeRowAndTouchNothingElse) {
    const std::atomic<std::int32_t> never{0};
    constexpr unsigned char untouched = 0xa5;
    for (const job_case &c : cases) {
        const render_job job(c.view, c.width, c.height);
        // The first and last columns, a strip in the middle, and for the wide view strips
        // across and beyond the columns the pass adds up once.
        std::vector<std::pair<int, int>> strips{
            {0, 1}, {c.width - 1, c.width}, {c.width / 3, c.width / 2}, {0, c.width}};
        // Strips are half open. In the 1100-column view the first of these crosses column 1024 and
        // the second, 1030 to 1100, lies wholly past it.
        if (c.width > 1024) strips.insert(strips.end(), {{1000, 1050}, {1030, c.width}});
        for (const int r : {0, c.height - 1}) {
            const double b = job.rates().row_b(r, 3);
            std::vector<unsigned char> whole(static_cast<std::size_t>(c.width));
            std::vector<double> whole_exponents(static_cast<std::size_t>(c.width));
            job.render_row(b, whole.data(), whole_exponents.data(), never);
            for (const auto &[first, end] : strips) {
                // The buffers span the full row because render_columns stores column c at index c,
                // not at c - first. The fill values show up a store outside the strip.
                std::vector<unsigned char> row(static_cast<std::size_t>(c.width), untouched);
                std::vector<double> exponents(static_cast<std::size_t>(c.width), -1.0);
                job.render_columns(b, first, end, row.data(), exponents.data(), never);
                for (int column = 0; column < c.width; ++column) {
                    const bool inside = column >= first && column < end;
                    ASSERT_EQ(row[column], inside ? whole[column] : untouched)
                        << c.name << ", columns " << first << " to " << end << ", column "
                        << column;
                    // Without iterations the exponents inside the strip are not compared, though
                    // the slots above still are.
                    if (inside && c.view.iterations > 0) {
                        ASSERT_EQ(std::memcmp(&exponents[column], &whole_exponents[column],
                                              sizeof(double)),
                                  0)
                            << c.name << ", exponent of column " << column;
                    }
                    if (!inside) {
                        ASSERT_EQ(exponents[column], -1.0) << c.name;
                    }
                }
            }
        }
    }
}

TEST_F(RenderJob, RatesAreTheClampedRegionAndItsSteps) {
    const view_rates r = rates_of({.a_min = -1.0,
                                   .a_max = 9.0,
                                   .b_min = 2.0,
                                   .b_max = 12.0,
                                   .iterations = 12,
                                   .sequence = "ABB"},
                                  40, 20);
    EXPECT_EQ(r.a_min, 1e-307);
    EXPECT_EQ(r.a_max, 8.0);
    EXPECT_EQ(r.b_min, 2.0);
    EXPECT_EQ(r.b_max, 8.0);
    // The step divides by the number of columns, not by one less, so the last column lies one step
    // short of a_max.
    EXPECT_EQ(r.a_step, (8.0 - 1e-307) / 40);
    EXPECT_EQ(r.b_step, 6.0 / 20);
    // 12 iterations run through ABB four times, with two B-steps each time.
    EXPECT_EQ(r.b_steps, 8);
    // Rates added up step by step, as a pass adds them, not multiplied out.
    double a = r.a_min;
    for (int c = 0; c < 37; ++c) a += r.a_step;
    EXPECT_EQ(r.column_a(37), a);
    double b = r.b_min + 2 * r.b_step;
    // Row 17 of 3 workers is worker 2's: it starts at row 2 and adds 3 * b_step five times, for
    // rows 5, 8, 11, 14 and 17.
    for (int row = 2; row < 17; row += 3) b += r.b_step * 3;
    EXPECT_EQ(r.row_b(17, 3), b);
}

// A stop that is set before the render begins lets it store its first block of pixels (its
// first pixel, for the plain pass) and nothing more.
TEST_F(RenderJob, AStopEndsTheRenderAfterTheBlockItIsOn) {
    constexpr unsigned char unreached = 0xee;
    const int width = 300, height = 6;
    const render_job job({.iterations = 64}, width, height);
    const std::atomic<std::int32_t> stop{pass_stop};
    const struct {
        render_pass pass;
        int stored;
    } passes[] = {{render_pass::vectorised, lyap_products::block_pixels}, {render_pass::plain, 1}};
    for (const auto &p : passes) {
        std::vector<unsigned char> image(static_cast<std::size_t>(width) * height, unreached);
        job.render(0, 1, image.data(), width, stop, p.pass);
        for (int i = p.stored; i < width * height; ++i) {
            ASSERT_EQ(image[static_cast<std::size_t>(i)], unreached) << "byte " << i;
        }
        int stored = 0;
        // Counts changed bytes and asks for more than zero, not for p.stored, because a rendered
        // slot may happen to equal the fill value.
        for (int i = 0; i < p.stored; ++i)
            stored += image[static_cast<std::size_t>(i)] != unreached;
        EXPECT_GT(stored, 0) << "the first pixels are stored before the stop is seen";
        std::vector<unsigned char> row(width, unreached);
        job.render_row(job.rates().row_b(0, 1), row.data(), stop);
        EXPECT_EQ(row[static_cast<std::size_t>(width - 1)], unreached);
    }
}

}  // namespace
