// Restarts from every path a person has (commands posted or picked from the menus, resizes,
// sliders set or dragged, zooms in and out, the fractal type) at random moments of the
// computations, then the image against the engine's for the view the actions lead to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "app/commands.h"
#include "platform/testing/control_driver.h"
#include "tests/model/view_model.h"
#include "tests/stress/program_run.h"
#include "tests/stress/stress_counts.h"
#include "view/show_bit.h"

namespace {

using namespace std::chrono_literals;
using namespace platform::testing;

constexpr std::uint32_t iteration_codes[] = {
    MSG_ITER_2,   MSG_ITER_4,   MSG_ITER_8,   MSG_ITER_16,  MSG_ITER_32,  MSG_ITER_64,
    MSG_ITER_128, MSG_ITER_256, MSG_ITER_384, MSG_ITER_512, MSG_ITER_768, MSG_ITER_1024};
// The counts the Iterations menu offers.
constexpr int menu_iterations[] = {2, 4, 8, 16, 32, 64, 128, 256, 384, 512};

// The person: picks actions at random, performs them on the program and keeps the model of
// where they lead.
class person {
  public:
    person(program_run &run, std::uint32_t seed) : run_(run), random_(seed) {}

    enum class action {
        post_iterations,
        post_palette,
        pick_iterations,
        pick_palette,
        resize,
        set_slider,
        drag_slider,
        zoom_in,
        zoom_out,
        lyapunov_space,
        buffered_box
    };
    static const char *name(action a) {
        constexpr const char *names[] = {"posted iterations", "posted palette", "menu iterations",
                                         "menu palette",      "resize",         "slider set",
                                         "slider dragged",    "zoom in",        "zoom out",
                                         "Lyapunov Space",    "buffered box"};
        return names[static_cast<int>(a)];
    }

    action choose() { return static_cast<action>(weights_(random_)); }

    // Performs the action; returns whether the model says the program restarts for it.
    bool perform(action a) {
        switch (a) {
            case action::post_iterations: {
                const std::uint32_t code = pick_different(iteration_codes, model.iterations());
                run_.post(code);
                return model.set_iterations(static_cast<int>(code));
            }
            case action::post_palette: {
                const int p = uniform(0, 3);
                run_.post(MSG_PALETTE_0 + static_cast<std::uint32_t>(p));
                return model.set_palette(p);
            }
            case action::pick_iterations: {
                const int n = pick_different(menu_iterations, model.iterations());
                EXPECT_TRUE(
                    pick_menu_item(run_.hands(), main_title, "Iterations", std::to_string(n)));
                return model.set_iterations(n);
            }
            case action::pick_palette: {
                const int p = uniform(0, 3);
                EXPECT_TRUE(pick_menu_item(run_.hands(), main_title, "Palette",
                                           "Palette" + std::to_string(p + 1)));
                return model.set_palette(p);
            }
            case action::resize: {
                int w = 0, h = 0;
                do {
                    w = uniform(80, 384);
                    h = uniform(100 - run_.view_top(), 384);
                } while (w == model.width() && h == model.height());
                run_.hands().resize(main_title, w + 1, h + 1 + run_.view_top());
                return model.resize(w, h);
            }
            case action::set_slider: {
                const slider_bar bar = static_cast<slider_bar>(uniform(0, 2));
                const int p = different_position(bar);
                EXPECT_TRUE(run_.set_slider(bar, p)) << bar_name(bar) << " never applied at " << p;
                return model.move_slider(bar, p);
            }
            case action::drag_slider: {
                const slider_bar bar = static_cast<slider_bar>(uniform(0, 2));
                const std::optional<float> reached =
                    platform::testing::drag_slider(run_.hands(), panel_title, bar_name(bar),
                                                   static_cast<float>(different_position(bar)));
                EXPECT_TRUE(reached.has_value());
                const int p = reached ? static_cast<int>(*reached) : model.position(bar);
                EXPECT_TRUE(run_.wait_applied(bar, p))
                    << bar_name(bar) << " never applied at " << p;
                return model.move_slider(bar, p);
            }
            case action::zoom_in: {
                // Near the double's step the region stops changing; go back out instead.
                const lyap_view &r = model.view();
                if (r.a_max - r.a_min < 1e-12 || r.b_max - r.b_min < 1e-12)
                    return perform(action::zoom_out);
                const BPoint anchor(uniform(0, model.width() - 1), uniform(0, model.height() - 1));
                const int d = uniform(4, 160) * (uniform(0, 1) == 0 ? 1 : -1);
                const BPoint pointer(anchor.x + d + uniform(-3, 3), anchor.y + d);
                EXPECT_TRUE(run_.zoom_in(anchor, pointer));
                return model.drag(anchor, pointer);
            }
            case action::zoom_out: {
                EXPECT_TRUE(
                    run_.zoom_out(BPoint(uniform(0, model.width()), uniform(0, model.height()))));
                return model.zoom_out();
            }
            case action::lyapunov_space: {
                EXPECT_TRUE(
                    pick_menu_item(run_.hands(), main_title, "Fractal type", "Lyapunov Space"));
                // The bars are centred: the next poll may apply them once more, with the defaults.
                for (int b = 0; b < 3; ++b)
                    EXPECT_TRUE(run_.wait_applied(static_cast<slider_bar>(b), 100));
                return model.lyapunov_space();
            }
            case action::buffered_box:
                EXPECT_TRUE(click_check_box(run_.hands(), panel_title, "Buffered update"));
                return false;
        }
        return false;
    }

    // Two commands back to back: the second stop finds workers that have not begun.
    void burst() {
        const int p = uniform(0, 3);
        const std::uint32_t code = pick_different(iteration_codes, model.iterations());
        run_.post(code);
        run_.post(MSG_PALETTE_0 + static_cast<std::uint32_t>(p));
        model.set_iterations(static_cast<int>(code));
        model.set_palette(p);
    }

    // A random moment of the computation under way, or just after its end.
    void pause() { std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 2000))); }

    view_model model;

  private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    template <typename T, std::size_t n>
    T pick_different(const T (&values)[n], int current) {
        T v;
        do {
            v = values[uniform(0, static_cast<int>(n) - 1)];
        } while (static_cast<int>(v) == current);
        return v;
    }

    int different_position(slider_bar bar) {
        int p = 0;
        do {
            // The ends often: they are the extreme parameters.
            p = uniform(0, 9) == 0 ? 200 * uniform(0, 1) : uniform(0, 200);
        } while (p == model.position(bar));
        return p;
    }

    program_run &run_;
    std::mt19937 random_;
    // Per thousand actions, in the order of the actions: the cheap paths carry the count, the
    // slow ones (a slider waits for a pulse, a zoom for the end of the computation, a drag for
    // its steps) come often enough to be many.
    std::discrete_distribution<int> weights_{300, 230, 30, 20, 390, 10, 1, 10, 5, 2, 2};
};

TEST(restarts, from_every_path_at_random_moments_end_in_the_engines_image) {
    constexpr std::uint32_t seed = 20240610;
    const int threads_before = baseline_threads();
    program_run run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_computed(120s));
    person someone(run, seed);

    std::map<std::string, int> by_path;
    int restarts = 0;
    int missed = 0, unexpected = 0;
    std::int32_t worker = run.worker_zero();
    const int burst_every = counts.restarts / (counts.bursts + 1);
    for (int step = 1; restarts < counts.restarts; ++step) {
        const bool bursting = step % burst_every == 0;
        person::action a = person::action::post_iterations;
        bool expected = true;
        if (bursting) {
            someone.burst();
        } else {
            a = someone.choose();
            expected = someone.perform(a);
        }
        const std::int32_t now = run.worker_zero();
        const bool restarted = now != worker && now > 0;
        worker = now;
        if (restarted) {
            ++restarts;
            ++by_path[bursting ? "burst" : person::name(a)];
        }
        if (expected && !restarted && missed++ < 5)
            ADD_FAILURE() << "step " << step << ": " << person::name(a) << " did not restart";
        if (!expected && restarted && unexpected++ < 5)
            ADD_FAILURE() << "step " << step << ": " << person::name(a) << " restarted";
        if (!bursting) {
            ASSERT_TRUE(run.wait_workers_begun(20s)) << "step " << step;
        }
        someone.pause();
        if (restarts % 2500 == 0 && restarted) {
            ASSERT_TRUE(run.wait_computed(120s));
            ASSERT_EQ(run.image_difference(someone.model.expected()), "") << "after step " << step;
        }
    }

    ASSERT_TRUE(run.wait_computed(120s));
    EXPECT_EQ(run.image_difference(someone.model.expected()), "");
    EXPECT_EQ(run.screen_difference(someone.model.expected()), "");
    std::printf("%d restarts (seed %u):", restarts, seed);
    for (const auto &[path, n] : by_path) std::printf(" %s %d,", path.c_str(), n);
    std::printf("\n");
    EXPECT_EQ(run.quit(), "");
    EXPECT_TRUE(wait_process_threads(threads_before, 10s))
        << process_threads() << " threads, " << threads_before << " before the program";
}

}  // namespace
