// Tests of the streamed rows: each row is the row of the whole image the program's workers
// render, in order, whatever part of the image is asked for.
#include "tools/row_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/render.h"

namespace {

struct stream_case {
    const char *name;
    lyap_view view;
    int width;
    int height;
    int threads;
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
            stream_rows(grid, first, end, false, [&](const rendered_row &row) {
                EXPECT_EQ(row.index, next) << c.name;
                EXPECT_EQ(row.exponents, nullptr) << c.name;
                EXPECT_EQ(std::memcmp(row.slots, &whole[std::size_t(row.index) * c.width], c.width),
                          0)
                    << c.name << ", row " << row.index << " of " << first << " to " << end;
                ++next;
            });
            EXPECT_EQ(next, end) << c.name;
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

}  // namespace
