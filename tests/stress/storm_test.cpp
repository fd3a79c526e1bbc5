// A storm of a person's input at random (presses, drags, shift-clicks, menu picks, sliders, the
// check box, resizes) mixed with message codes from 0 to 10,000 posted straight to the main
// window; then the program must still compute the right image and quit normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "app/commands.h"
#include "platform/controls/menu_bar.h"
#include "platform/interface/interface_defs.h"
#include "platform/testing/control_driver.h"
#include "tests/stress/program_run.h"
#include "tests/stress/stress_counts.h"
#include "view/show_bit.h"

namespace {

using namespace std::chrono_literals;
using namespace platform::testing;

struct menu_items {
    const char *menu;
    std::vector<std::string> items;
};

const menu_items menus[] = {
    {"File", {"About..."}},
    {"Palette", {"Palette1", "Palette2", "Palette3", "Palette4"}},
    {"Iterations", {"2", "4", "8", "16", "32", "64", "128", "256", "384", "512"}},
    {"Fractal type", {"Lyapunov Space"}},
};

// The codes the main window knows, MSG_KILL_THREADS aside, which the storm rations.
constexpr std::uint32_t known_codes[] = {
    MSG_ITER_2,    MSG_ITER_4,    MSG_ITER_8,        MSG_ITER_16,   MSG_ITER_32,
    MSG_ITER_64,   MSG_ITER_128,  MSG_ITER_256,      MSG_ITER_384,  MSG_ITER_512,
    MSG_ITER_768,  MSG_ITER_1024, MSG_PALETTE_0,     MSG_PALETTE_1, MSG_PALETTE_2,
    MSG_PALETTE_3, MSG_TYPE_NONE, MSG_TYPE_LYAPUNOV, MSG_ABOUT};

class storm {
  public:
    storm(program_run &run, std::uint32_t seed) : run_(run), random_(seed) {}

    enum class input {
        click_main,
        click_panel,
        drag_view,
        shift_click,
        menu_pick,
        slider_drag,
        check_box,
        resize,
        post_any,
        post_known
    };
    static const char *name(input i) {
        constexpr const char *names[] = {"click main",   "click panel", "drag view", "shift-click",
                                         "menu pick",    "slider drag", "check box", "resize",
                                         "post 0-10000", "post known"};
        return names[static_cast<int>(i)];
    }

    void event(int number, int kills_left_at) {
        const input i = static_cast<input>(weights_(random_));
        ++seen[name(i)];
        const BRect main = run_.hands().frame(main_title);
        const int main_width = static_cast<int>(main.Width()) + 1;
        const int main_height = static_cast<int>(main.Height()) + 1;
        switch (i) {
            case input::click_main:
                run_.hands().click(main_title, point(main_width + 10, main_height + 10));
                break;
            case input::click_panel: {
                const BRect panel = run_.hands().frame(panel_title);
                run_.hands().click(panel_title, point(static_cast<int>(panel.Width()) + 10,
                                                      static_cast<int>(panel.Height()) + 10));
                break;
            }
            case input::drag_view:
                run_.hands().drag(main_title, point(main_width, main_height),
                                  point(main_width + 20, main_height + 20), 0, uniform(1, 3));
                break;
            case input::shift_click:
                run_.hands().click(main_title, point(main_width, main_height), B_SHIFT_KEY);
                break;
            case input::menu_pick: {
                close_popups();
                const menu_items &m = menus[uniform(0, 3)];
                const std::string &item = m.items[uniform(0, static_cast<int>(m.items.size()) - 1)];
                if (pick_menu_item(run_.hands(), main_title, m.menu, item) && item == "About...")
                    dismiss_about();
                break;
            }
            case input::slider_drag: {
                close_popups();
                const std::string *bars[] = {&morph_bar, &firstx_bar, &contrast_bar};
                drag_slider(run_.hands(), panel_title, *bars[uniform(0, 2)],
                            static_cast<float>(uniform(0, 200)));
                break;
            }
            case input::check_box:
                click_check_box(run_.hands(), panel_title, "Buffered update");
                break;
            case input::resize:
                run_.hands().resize(main_title, uniform(81, 385),
                                    uniform(101, run_.view_top() + 385));
                break;
            case input::post_any:
            case input::post_known: {
                std::uint32_t code = i == input::post_any
                                         ? static_cast<std::uint32_t>(uniform(0, 10000))
                                         : known_codes[uniform(0, std::size(known_codes) - 1)];
                // The kills are rationed and spread: each holds up the next stop for a second.
                if (code == MSG_KILL_THREADS) code = 0;
                if (kills_ < counts.storm_kills && number >= kills_left_at) {
                    code = MSG_KILL_THREADS;
                    ++kills_;
                }
                run_.post(code);
                if (code == MSG_ABOUT) dismiss_about();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 3000)));
    }

    // A pop-up menu left open by a click on the bar takes the next click; a person closes it.
    void close_popups() {
        // A click on the bar opens its pop-up on the window's thread, later than the click: the
        // pop-ups are listed once both windows have handled what they were sent.
        run_.hands().wait_idle(main_title);
        run_.hands().wait_idle(panel_title);
        for (const std::string &title : run_.hands().window_titles()) {
            if (title == main_title || title == panel_title) continue;
            run_.hands().key(title, B_ESCAPE);
            run_.hands().wait_window_gone(title, 5s);
        }
    }

    int kills() const { return kills_; }
    std::map<std::string, int> seen;

  private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    // A point anywhere up to the given bounds, now and then a little outside.
    BPoint point(int width, int height) { return BPoint(uniform(-5, width), uniform(-5, height)); }

    // The About box holds the main window; a person closes it, with Escape or its button.
    void dismiss_about() {
        ASSERT_TRUE(run_.hands().wait_for_window(about_title, 60s));
        if (uniform(0, 1) == 0) {
            run_.hands().key(about_title, B_ESCAPE);
            ASSERT_TRUE(run_.hands().wait_window_gone(about_title));
        } else {
            ASSERT_TRUE(press_alert_button(run_.hands(), about_title, 0));
        }
    }

    program_run &run_;
    std::mt19937 random_;
    std::discrete_distribution<int> weights_{12, 8, 8, 6, 6, 3, 4, 12, 25, 16};
    int kills_ = 0;
};

TEST(storm, of_random_input_and_codes_leaves_a_program_that_computes_and_quits) {
    constexpr std::uint32_t seed = 977;
    const int threads_before = baseline_threads();
    {
        program_run run;
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_computed(120s));
        storm s(run, seed);
        const int kill_spacing = counts.storm_events / (counts.storm_kills + 1);
        for (int n = 0; n < counts.storm_events; ++n) {
            s.event(n, (s.kills() + 1) * kill_spacing);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "event " << n;
        }
        s.close_popups();
        EXPECT_EQ(s.kills(), counts.storm_kills);

        // Still the explorer: a known palette, size and the defaults give the engine's image.
        render_options expected;
        expected.view.palette = 2;
        expected.width = 300;
        expected.height = 200;
        run.post(MSG_PALETTE_2);
        run.hands().resize(main_title, expected.width + 1, expected.height + 1 + run.view_top());
        run.post(MSG_TYPE_LYAPUNOV);
        ASSERT_TRUE(run.hands().wait_until(
            [&] {
                bool centred = false;
                run.with_view([&](TShowBit &v) {
                    centred = v.last_morph == 100 && v.last_firstx == 100 && v.last_contrast == 100;
                });
                return centred;
            },
            60s));
        ASSERT_TRUE(run.wait_computed(120s));
        EXPECT_EQ(run.image_difference(expected), "");
        EXPECT_EQ(run.screen_difference(expected), "");

        // Every other code from 0 to 10,000 is ignored: nothing restarts, the image stays.
        const std::int32_t worker = run.worker_zero();
        for (std::uint32_t code = 0; code <= 10000; ++code) {
            const bool known = std::find(std::begin(known_codes), std::end(known_codes), code) !=
                               std::end(known_codes);
            if (!known && code != MSG_KILL_THREADS) run.post(code);
        }
        EXPECT_EQ(run.worker_zero(), worker);
        EXPECT_EQ(run.image_difference(expected), "");

        std::printf("%d events (seed %u):", counts.storm_events, seed);
        for (const auto &[kind, n] : s.seen) std::printf(" %s %d,", kind.c_str(), n);
        std::printf("\n");
        EXPECT_EQ(run.quit(), "");
    }
    EXPECT_TRUE(wait_process_threads(threads_before, 10s))
        << process_threads() << " threads, " << threads_before << " before the program";
}

}  // namespace
