// Tests of the streamed rows: each row is the row of the whole image the program's workers
// render, in order, whatever part of the image is asked for.
#include "tools/row_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/colour_painter.h"
#include "tools/render.h"
#include "tools/render_image.h"

namespace {

struct stream_case {
    const char *name;
    lyap_view view;
    int width;
    int height;
    int threads;
    std::size_t window_budget = row_window_budget;
};

// A low contrast keeps the slots of rates b far below 1 apart.
lyap_view with_b(double low, double high) {
    lyap_view view;
    view.b_min = low;
    view.b_max = high;
    view.contrast = 0.5;
    return view;
}

// Views whose rows come from every path of the placing of a row: b above the floor, a region
// clamped to 8 and running downwards, and b below the floor, negative or subnormal.
const stream_case cases[] = {
    {"start-up", lyap_view{}, 23, 19, 1},
    {"start-up, threads", lyap_view{}, 23, 19, 4},
    {"more threads than rows", lyap_view{}, 9, 5, 7},
    {"clamped to 8", with_b(9.0, 12.0), 17, 13, 3},
    {"b negative", with_b(-1.0, -0.5), 11, 9, 2},
    {"b below the floor", with_b(-1e-300, 1e-308), 11, 21, 3},
    {"b subnormal", with_b(-3.0, 1e-310), 11, 17, 5},
    // Rows handed over in several batches: of 64 rows, and of 4 rows of a wide image.
    {"several batches", lyap_view{}, 8, 300, 5},
    {"several batches of a wide image", lyap_view{}, 65536, 11, 3},
    // A window whose bytes hold fewer rows than there are threads, down to one row: fewer threads
    // render at once, each row still its worker's.
    {"a window of three rows for seven threads", lyap_view{}, 23, 40, 7, 3 * 24},
    {"a window of one row", with_b(-3.0, 1e-310), 11, 17, 5, 1},
};

TEST(RowStream, RowsAreThoseOfTheWholeImageInOrder) {
    for (const stream_case &c : cases) {
        render_options options;
        options.view = c.view;
        options.width = c.width;
        options.height = c.height;
        options.threads = c.threads;
        const std::vector<unsigned char> whole = render_slots(options);
        const row_grid grid{c.view, c.width, c.height, c.threads};
        // The whole image, and parts that start and end between one worker's rows.
        for (const auto &[first, end] : {std::pair{0, c.height}, std::pair{2, c.height - 1},
                                         std::pair{c.height - 1, c.height}}) {
            int next = first;
            const row_stream_use use = stream_rows(
                grid, first, end, false,
                [&](const rendered_row &row) {
                    EXPECT_EQ(row.index, next) << c.name;
                    EXPECT_EQ(row.exponents, nullptr) << c.name;
                    EXPECT_EQ(
                        std::memcmp(row.slots, &whole[std::size_t(row.index) * c.width], c.width),
                        0)
                        << c.name << ", row " << row.index << " of " << first << " to " << end;
                    ++next;
                },
                c.window_budget);
            EXPECT_EQ(next, end) << c.name;
            EXPECT_LE(use.window_bytes, std::max<std::size_t>(c.window_budget, c.width + 1))
                << c.name;
        }
    }
}

// The window's bytes are bounded whatever the threads: a row of 65536 pixels supersampled 8 times
// with its exponents is 4.5 MiB, and two of them for each of 64 threads would be 576 MiB. Where
// the rows are small, the bound costs no threads.
TEST(RowStream, TheWindowStaysWithinItsBudgetWhateverTheThreads) {
    struct budget_case {
        int width;
        int threads;
        bool exponents;
        int workers;  // the threads that must still render at once; 0 for as many as fit
    };
    const budget_case cases[] = {
        {524288, 64, true, 0},  {524288, 15, true, 0}, {65536, 64, true, 64},
        {524288, 64, false, 0}, {256, 64, true, 64},   {8, 1, false, 1},
    };
    lyap_view quick;
    quick.iterations = 2;
    for (const budget_case &c : cases) {
        const row_grid grid{quick, c.width, 16, c.threads};
        int rows = 0;
        const row_stream_use use =
            stream_rows(grid, 0, 2, c.exponents, [&](const rendered_row &) { ++rows; });
        const std::string name = std::to_string(c.width) + " wide, " + std::to_string(c.threads) +
                                 " threads" + (c.exponents ? ", exponents" : "");
        EXPECT_EQ(rows, 2) << name;
        EXPECT_LE(use.window_bytes, row_window_budget) << name;
        EXPECT_GE(use.window_rows, use.workers) << name;
        EXPECT_GE(use.workers, 1) << name;
        EXPECT_LE(use.workers, c.threads) << name;
        if (c.workers > 0) {
            EXPECT_EQ(use.workers, c.workers) << name;
        }
    }
}

// Painted rows are the rows of the whole image's exponents painted with their neighbours in the
// image, whatever part is asked for, and however few rows the window holds: down to the three a
// row painted with relief reads.
TEST(RowStream, PaintedRowsAreThoseOfTheWholeImagesExponents) {
    lyap_view view;
    view.a_min = 3.4;
    view.b_min = 2.5;
    view.b_max = 3.4;
    view.contrast = 300;
    view.colours.order = {{0.0, {0, 0, 40}}, {1.0, {255, 240, 120}}};
    view.colours.chaos = {{0.0, {10, 10, 10}}, {1.0, {200, 40, 0}}};
    const int width = 13;
    const int height = 29;
    for (const double strength : {0.0, 0.7}) {
        view.colours.relief.strength = strength;
        const colour_painter painter(view, exponent_distribution{});
        const row_grid grid{view, width, height, 3};
        std::vector<double> lambda;
        stream_rows(grid, 0, height, true, [&](const rendered_row &row) {
            lambda.insert(lambda.end(), row.exponents, row.exponents + width);
        });
        ASSERT_EQ(lambda.size(), std::size_t{width} * height);
        std::vector<unsigned char> expected(std::size_t{width} * height * 3);
        for (int r = 0; r < height; ++r) {
            const double *row = &lambda[std::size_t(r) * width];
            painter.paint_row(r > 0 ? row - width : nullptr, row,
                              r + 1 < height ? row + width : nullptr, width,
                              &expected[std::size_t(r) * width * 3]);
        }
        const std::size_t row_bytes = width * (1 + sizeof(double) + 3) + 1;
        for (const int threads : {1, 3, 7}) {
            for (const std::size_t budget : {3 * row_bytes, 5 * row_bytes, row_window_budget}) {
                for (const auto &[first, end] :
                     {std::pair{0, height}, std::pair{1, height - 1}, std::pair{height - 1, height},
                      std::pair{0, 1}, std::pair{10, 11}}) {
                    const std::string name = "strength " + std::to_string(strength) + ", " +
                                             std::to_string(threads) + " threads, budget " +
                                             std::to_string(budget) + ", rows " +
                                             std::to_string(first) + " to " + std::to_string(end);
                    int next = first;
                    const row_stream_use use = stream_rows(
                        row_grid{view, width, height, threads}, first, end, false,
                        [&](const rendered_row &row) {
                            EXPECT_EQ(row.index, next) << name;
                            EXPECT_EQ(row.exponents, nullptr) << name;
                            ASSERT_NE(row.colours, nullptr) << name;
                            EXPECT_EQ(std::memcmp(row.colours,
                                                  &expected[std::size_t(row.index) * width * 3],
                                                  std::size_t{width} * 3),
                                      0)
                                << name << ", row " << row.index;
                            ++next;
                        },
                        budget, &painter);
                    EXPECT_EQ(next, end) << name;
                    EXPECT_LE(use.window_bytes, budget) << name;
                }
            }
        }
    }
}

TEST(RowStream, WhatTheReaderThrowsEndsTheWorkersAndGoesOn) {
    const row_grid grid{lyap_view{}, 64, 400, 4};
    int rows = 0;
    EXPECT_THROW(stream_rows(grid, 0, 400, true,
                             [&](const rendered_row &) {
                                 if (++rows == 3) {
                                     throw std::runtime_error("stop");
                                 }
                             }),
                 std::runtime_error);
    EXPECT_EQ(rows, 3);
}

// A stop from another thread, whether it comes before the workers start or while they render,
// ends rows that no machine would finish within the test: 2^19 samples of 2^16 iterations each.
// The render then says it stopped, and hands over no row.
TEST(RowStream, AStopFromAnotherThreadEndsTheRowsUnderWay) {
    render_options options;
    options.view.iterations = 65536;
    options.width = 65536;
    options.height = 4;
    options.supersample = 8;
    options.threads = 4;
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::stop_source stop;
    const std::jthread stopper([&stop] { stop.request_stop(); });
    int rows = 0;
    const render_failure failure = render_image(
        options, out, nullptr, [&](int, int) { ++rows; }, nullptr, stop.get_token());
    std::fclose(out);
    EXPECT_TRUE(failure.stopped);
    EXPECT_EQ(failure.message, "");
    EXPECT_EQ(rows, 0);
}

}  // namespace
