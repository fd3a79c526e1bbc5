// Views at the edges of what the controls reach: zoomed in as far as a double's precision lets
// pixels get rates of their own, zoomed out past the clamps, 1024 iterations, and the sliders'
// ends. The program must not crash, and its
// image must be the engine's, every pixel one of the palette's entries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/commands.h"
#include "tests/model/view_model.h"
#include "tests/stress/program_run.h"

namespace {

using namespace std::chrono_literals;

// One thing a person does to reach the view.
struct step {
    enum kind { zoom_in_to_the_limit, zoom_out_past_clamps, iterations, slider } what;
    int value = 0;  // the iteration count, or the slider's position
    slider_bar bar = slider_bar::morph;
};

struct extreme_case {
    const char *name;
    std::vector<step> steps;
};

void PrintTo(const extreme_case &c, std::ostream *out) { *out << c.name; }

class extreme_views : public ::testing::TestWithParam<extreme_case> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_computed(120s));
    }

    // The image after each computation is the engine's.
    void expect_engine_image(const std::string &after) {
        ASSERT_TRUE(run.wait_computed(120s)) << after;
        ASSERT_EQ(run.image_difference(model.expected()), "") << after;
    }

    void take(const step &s) {
        switch (s.what) {
            case step::zoom_in_to_the_limit: {
                // The smallest band that zooms, 4 pixels across, at a corner of the image and
                // then its middle: each zoom narrows the region about a hundredfold, until the
                // limit refuses two zooms in a row and the image stays.
                int zooms = 0;
                for (int refused = 0; refused < 2; zooms++) {
                    ASSERT_LT(zooms, 40) << "the zooms never stopped";
                    const int x = zooms % 2 == 0 ? model.width() - 1 : model.width() / 2;
                    const int y = zooms % 2 == 0 ? model.height() - 1 : model.height() / 3;
                    const BPoint anchor(x, y), pointer(x - 4, y - 4);
                    ASSERT_TRUE(run.zoom_in(anchor, pointer));
                    refused = model.drag(anchor, pointer) ? 0 : refused + 1;
                    expect_engine_image("zoom " + std::to_string(zooms));
                }
                const lyap_view &r = model.view();
                EXPECT_LT(r.a_min, r.a_max);
                EXPECT_LT(r.b_min, r.b_max);
                break;
            }
            case step::zoom_out_past_clamps:
                // Six zooms out reach the clamps at 1e-307 and 8 from the start view; the rest
                // press against them.
                for (int zooms = 0; zooms < 10; ++zooms) {
                    ASSERT_TRUE(run.zoom_out(BPoint(zooms * 30, zooms * 20)));
                    model.zoom_out();
                    expect_engine_image("zoom out " + std::to_string(zooms));
                }
                model.computed();
                EXPECT_EQ(model.view().a_min, 1e-307);
                EXPECT_EQ(model.view().a_max, 8.0);
                EXPECT_EQ(model.view().b_min, 1e-307);
                EXPECT_EQ(model.view().b_max, 8.0);
                break;
            case step::iterations:
                run.post(static_cast<std::uint32_t>(s.value));
                model.set_iterations(s.value);
                expect_engine_image(std::to_string(s.value) + " iterations");
                break;
            case step::slider:
                ASSERT_TRUE(run.set_slider(s.bar, s.value));
                model.move_slider(s.bar, s.value);
                expect_engine_image(bar_name(s.bar) + " at " + std::to_string(s.value));
                break;
        }
    }

    program_run run;
    view_model model;
};

TEST_P(extreme_views, compute_the_engines_image) {
    for (const step &s : GetParam().steps) {
        take(s);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(run.screen_difference(model.expected()), "");
    EXPECT_EQ(run.quit(), "");
}

const step zoomed_in{step::zoom_in_to_the_limit};
const step zoomed_out{step::zoom_out_past_clamps};
const step most_iterations{step::iterations, MSG_ITER_1024};
step bar_at(slider_bar bar, int position) { return {step::slider, position, bar}; }

INSTANTIATE_TEST_SUITE_P(
    views, extreme_views,
    ::testing::Values(
        extreme_case{"zoomed_in_to_the_limit", {zoomed_in}},
        extreme_case{"zoomed_out_past_the_clamps", {zoomed_out}},
        extreme_case{
            "iterations_1024_contrast_0_and_2048",
            {most_iterations, bar_at(slider_bar::contrast, 0), bar_at(slider_bar::contrast, 200)}},
        extreme_case{"morph_0_and_2",
                     {bar_at(slider_bar::morph, 0), bar_at(slider_bar::morph, 200)}},
        extreme_case{"first_x_0_and_1",
                     {bar_at(slider_bar::first_x, 0), bar_at(slider_bar::first_x, 200)}},
        extreme_case{
            "every_end_at_once_zoomed_in",
            {most_iterations, bar_at(slider_bar::morph, 200), bar_at(slider_bar::first_x, 200),
             bar_at(slider_bar::contrast, 200), zoomed_in}},
        extreme_case{"every_other_end_zoomed_out",
                     {most_iterations, bar_at(slider_bar::morph, 0), bar_at(slider_bar::first_x, 0),
                      bar_at(slider_bar::contrast, 0), zoomed_out}}),
    [](const ::testing::TestParamInfo<extreme_case> &info) {
        return std::string(info.param.name);
    });

}  // namespace
