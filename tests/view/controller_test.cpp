// The render controller: whole computations, stop, restart, iterations and new sizes.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/jfractal.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/window.h"
#include "platform/kernel/os.h"
#include "tests/view/view_fixture.h"
#include "tools/render.h"
#include "view/render_globals.h"

namespace {

// Drives the view's computation through stop, killthreads, restart, set_iter, FrameResized and
// set_palette, and checks both the bookkeeping and the bytes of the image. Three global arrays
// indexed by worker slot carry the state: threads holds a thread id or -1, jfracdone the slot's
// own number while it is busy and -1 once done, and jfracg the slot's calculator, with the view's
// master in slot 0. Several tests set a slow iteration count to catch the workers in
// mid-computation; tests of the image wait for the end and compare it with a reference rendering
// of the same options.
void expect_no_threads_registered() {
    for (int i = 0; i < max_workers; ++i) EXPECT_EQ(threads[i], -1) << "slot " << i;
}

// Every worker ended its pass by itself: its busy mark is back at -1 and none was killed.
void expect_workers_stopped_by_themselves(std::int32_t killed_before) {
    for (int i = 0; i < cpucount; ++i)
        EXPECT_EQ(jfracdone[i].load(std::memory_order_acquire), -1) << "slot " << i;
    // The counter is a running total that need not be 0, so it is compared with a reading the
    // caller took before the stop.
    EXPECT_EQ(workers_killed.load(), killed_before) << "workers were killed";
}

}  // namespace

TEST_F(view_test, first_computation_renders_every_row_as_kestrova_render_does) {
    with_view([](TShowBit &v) {
        // The program's own count: a CPU quota may lower it below the affinity's.
        system_info info{};
        get_system_info(&info);
        EXPECT_EQ(cpucount, std::clamp(info.cpu_count, 1, max_workers));
        EXPECT_EQ(jfracg[0], v.master);
        for (int i = 0; i < max_workers; ++i) {
            EXPECT_EQ(jfracg[i] != nullptr, i < cpucount) << "slot " << i;
            if (i >= cpucount) {
                EXPECT_EQ(jfracdone[i].load(), -1) << "slot " << i;
                EXPECT_EQ(threads[i], -1) << "slot " << i;
            }
        }
    });
    expect_image(render_options{});
}

TEST_F(view_test, stop_while_idle_ends_the_registered_threads_without_a_stop_request) {
    with_view([](TShowBit &v) {
        ASSERT_GT(threads[0], 0) << "the finished workers stay registered";
        v.stop();
        EXPECT_FALSE(v.running);
        expect_no_threads_registered();
        // No worker was computing, so stop had none to ask: run_state must still be 0 on each
        // calculator although the thread slots were cleared.
        for (int i = 0; i < cpucount; ++i)
            EXPECT_EQ(jfracg[i]->run_state.load(), 0) << "slot " << i;
    });
}

TEST_F(view_test, stop_during_a_computation_ends_every_worker) {
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    // Without this wait, stop could come before the workers had begun, and no worker would be
    // interrupted in its work.
    ASSERT_TRUE(wait_workers_started());
    with_view([](TShowBit &v) {
        ASSERT_TRUE(v.running);
        const std::int32_t killed = workers_killed.load();
        v.stop();
        EXPECT_FALSE(v.running);
        expect_no_threads_registered();
        // find_thread returns a negative error code when no thread has the name, so this looks at
        // the threads themselves and not just at their slots.
        EXPECT_LT(find_thread("lcalc1"), 0) << "a worker still runs";
        expect_workers_stopped_by_themselves(killed);
    });
}

TEST_F(view_test, restart_during_a_computation_lets_every_worker_stop_by_itself) {
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    ASSERT_TRUE(wait_workers_started());
    std::int32_t killed = 0;
    with_view([&](TShowBit &v) {
        // Read before the restart, so that the last check covers both the workers the restart
        // stops and those that stop ends afterwards.
        killed = workers_killed.load();
        v.restart();
        ASSERT_TRUE(v.running);
    });
    ASSERT_TRUE(wait_workers_started());
    with_view([&](TShowBit &v) {
        v.stop();
        expect_workers_stopped_by_themselves(killed);
    });
}

TEST_F(view_test, killthreads_alone_leaves_a_computation_that_never_ends) {
#if defined(KESTROVA_TSAN)
    GTEST_SKIP() << "under ThreadSanitizer kill_thread waits for a computing worker to return";
#endif
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) {
        v.set_iter(slow);
        const std::int32_t killed = workers_killed.load();
        v.killthreads();
        EXPECT_EQ(workers_killed.load(), killed + cpucount);
        EXPECT_TRUE(v.running);
        expect_no_threads_registered();
        // A killed worker cannot put its mark back, so slot 0 stays at 0, slot 1 at 1 and so on.
        // The stop further down has to clear running although no thread is left.
        for (int i = 0; i < cpucount; ++i) EXPECT_EQ(jfracdone[i].load(), i) << "slot " << i;
    });
    ASSERT_TRUE(hands.wait_pulses(view_title, 3));
    with_view([](TShowBit &v) {
        EXPECT_TRUE(v.running) << "the busy marks of killed workers stay, so no end is seen";
        v.stop();
        EXPECT_FALSE(v.running);
    });
}

TEST_F(view_test, restart_during_a_computation_ends_with_the_whole_image) {
    // The bitmap still holds the finished start-up image, so without other bytes put in first,
    // rows that the second restart missed would compare equal.
    fill_unlike(render_options{});
    with_view([&](TShowBit &v) {
        v.restart();
        ASSERT_TRUE(v.running);
        v.restart();
    });
    ASSERT_TRUE(wait_computed());
    expect_image(render_options{});
}

TEST_F(view_test, set_iter_changes_the_computation_only_for_a_new_count) {
    const BRect band(10, 20, 110, 120);
    with_view([&](TShowBit &v) {
        // The selection is a witness: it must survive a call with the count already in use, 16,
        // and be dropped when a new count starts a computation. The thread id shows the same for
        // the workers, as finished ones stay registered.
        v.selection = band;
        const thread_id first_worker = threads[0];
        v.set_iter(16);
        EXPECT_FALSE(v.running);
        EXPECT_EQ(v.selection, band);
        EXPECT_EQ(threads[0], first_worker);

        v.set_iter(256);
        EXPECT_TRUE(v.running);
        EXPECT_EQ(v.iter, 256);
        EXPECT_EQ(v.master->iterations, 256);
        EXPECT_EQ(v.selection, no_selection);
    });
    ASSERT_TRUE(wait_computed());
    render_options options;
    options.view.iterations = 256;
    expect_image(options);
}

struct resize_case {
    float width;
    float height;
    std::int32_t columns;  // size_x afterwards
    std::int32_t rows;     // size_y afterwards
};

void PrintTo(const resize_case &c, std::ostream *out) {
    *out << "FrameResized(" << c.width << ", " << c.height << ")";
}

class frame_resized_test : public view_test, public ::testing::WithParamInterface<resize_case> {};

TEST_P(frame_resized_test, computes_that_part_of_the_same_image_and_leaves_the_rest) {
    const resize_case c = GetParam();
    render_options options;
    options.width = c.columns;
    options.height = c.rows;
    fill_unlike(options);
    std::int32_t bytes_per_row = 0;
    with_view([&](TShowBit &v) {
        bytes_per_row = v.bitmap->BytesPerRow();
        v.FrameResized(c.width, c.height);
        EXPECT_EQ(size_x, c.columns);
        EXPECT_EQ(size_y, c.rows);
        // A smaller size computes part of the same bitmap, so the stride must stay the bitmap's;
        // with c.columns in its place, rows after the first would land at the wrong offsets.
        EXPECT_EQ(v.master->bytes_per_row, bytes_per_row);
    });
    ASSERT_TRUE(wait_computed());
    expect_image(options);
    with_view([&](TShowBit &v) {
        const auto *bits = static_cast<const unsigned char *>(v.bitmap->Bits());
        int touched = 0;
        // At one byte a pixel, i / bytes_per_row is the row and i % bytes_per_row the column. At
        // 300 by 200, byte 300 is row 0, column 300, the first that must still hold outside_fill.
        for (int i = 0; i < v.bitmap->BitsLength(); ++i)
            if ((i / bytes_per_row >= c.rows || i % bytes_per_row >= c.columns) &&
                bits[i] != outside_fill)
                ++touched;
        EXPECT_EQ(touched, 0) << "bytes outside the computed part changed";
    });
}

// Fractions are cut off, 300.7 giving 300, and larger sizes are held at 384, so 500 by 1000
// becomes 384 by 384.
INSTANTIATE_TEST_SUITE_P(sizes, frame_resized_test,
                         ::testing::Values(resize_case{300, 200, 300, 200},
                                           resize_case{300.7f, 200.2f, 300, 200},
                                           resize_case{500, 1000, 384, 384}),
                         [](const ::testing::TestParamInfo<resize_case> &info) {
                             // The index keeps the names apart, since the first two cases both end
                             // at 300x200.
                             return std::to_string(info.index) + "_to_" +
                                    std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// A view loaded into the master and computed by the program's workers gives, byte for byte,
// what kestrova-render's renderer gives for the same view with as many threads.
struct view_case {
    const char *name;
    lyap_view view;
    std::int32_t columns;
    std::int32_t rows;
};

void PrintTo(const view_case &c, std::ostream *out) { *out << c.name; }

class view_table_test : public view_test, public ::testing::WithParamInterface<view_case> {};

TEST_P(view_table_test, the_program_computes_what_kestrova_render_does) {
    const view_case &c = GetParam();
    with_view([&](TShowBit &v) {
        v.stop();
        v.master->load_view(c.view);
        // The view keeps an iteration count beside the master's, and load_view is called on the
        // master alone, so this one is set by hand.
        v.iter = c.view.iterations;
        size_x = c.columns;
        size_y = c.rows;
        // Stops, builds the palette's table and starts the computation.
        v.set_palette(c.view.palette);
        EXPECT_TRUE(v.running);
    });
    ASSERT_TRUE(wait_computed());
    render_options options;
    options.view = c.view;
    options.width = c.columns;
    options.height = c.rows;
    expect_image(options);
}

// Fields a row leaves out keep lyap_view's defaults, so the empty braces of start_up mean the
// default view. The name goes into the test's name and must be unique, of letters, digits and
// underscores.
const view_case table_of_views[] = {
    {"start_up", {}, 384, 384},
    {"zoomed_and_skewed",
     {.a_min = 3.4,
      .a_max = 3.9,
      .b_min = 2.5,
      .b_max = 3.0,
      .iterations = 512,
      .morph = 1.07,
      .first_x = 0.31,
      .contrast = 400.0,
      .palette = 2,
      .morph_skew_x = 0.05,
      .morph_skew_y = -0.02,
      .first_x_skew_x = 0.003,
      .first_x_skew_y = 0.01},
     300,
     200},
    {"beyond_the_clamps",
     {.a_min = -3.0,
      .a_max = 10.0,
      .b_min = 0.0,
      .b_max = 9.0,
      .iterations = 64,
      .contrast = 0.0,
      .palette = 3},
     384,
     384},
    {"no_iterations", {.iterations = 0, .palette = 1}, 50, 70},
    {"steep_contrast",
     {.iterations = 1024, .morph = 0.2, .first_x = 1.0, .contrast = 2048.0},
     160,
     160},
    {"first_x_off_the_map",
     {.iterations = 128, .morph = -0.5, .first_x = 1.5, .palette = 1},
     384,
     100},
    {"one_row", {.palette = 2}, 200, 1},
    {"sequence_and_warm_up",
     {.a_min = 3.4,
      .a_max = 4.0,
      .b_min = 2.5,
      .b_max = 3.4,
      .iterations = 128,
      .sequence = "BBBBBBAAAAAA",
      .warm_up = 37,
      .palette = 1},
     200,
     150},
    {"three_rates",
     {.a_min = 2.5,
      .b_min = 2.5,
      .c = 3.7,
      .iterations = 128,
      .sequence = "ABBBCA",
      .warm_up = 20,
      .palette = 3},
     200,
     150},
};

INSTANTIATE_TEST_SUITE_P(views, view_table_test, ::testing::ValuesIn(table_of_views),
                         [](const ::testing::TestParamInfo<view_case> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(view_test, destroying_the_view_during_a_computation_stops_the_workers_first) {
    const std::int32_t slow = slow_block_iterations();
    with_view([slow](TShowBit &v) { v.set_iter(slow); });
    ASSERT_TRUE(wait_workers_started());
    hands.with_window(view_title, [&](BWindow &window) {
        // The shared pointer is emptied before the view is deleted, so that nothing can reach the
        // dead view through it.
        TShowBit *v = view.exchange(nullptr);
        ASSERT_TRUE(v->running);
        // RemoveChild hands the view back to the caller; deleted while still attached, it would be
        // destroyed under the window that owns it.
        window.RemoveChild(v);
        delete v;
        for (int i = 0; i < max_workers; ++i) EXPECT_EQ(jfracg[i], nullptr) << "slot " << i;
        EXPECT_LT(find_thread("lcalc1"), 0) << "a worker outlived the view";
    });
}
