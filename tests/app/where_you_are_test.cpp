// Where you are: the lines of the controls window that give the region, the zoom, the rates under
// the pointer and the time of the last image, and the numbers beside the sliders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "app/sequence_presets.h"
#include "platform/app/message.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tools/render_image.h"
#include "tools/render_options.h"
#include "view/relayed_label.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The region and zoom lines.
struct status {
    std::string a;
    std::string b;
    std::string zoom;
};

// What the panel shows of a view: the bars' positions, the numbers beside them and the Sequence
// and Warm-up fields.
struct panel {
    float morph, first_x, contrast;
    std::vector<std::string> numbers;
    std::string sequence, warm_up;

    bool operator==(const panel &) const = default;
};

void PrintTo(const panel &p, std::ostream *out) {
    *out << p.morph << " " << p.first_x << " " << p.contrast << " [";
    for (const std::string &n : p.numbers) *out << " " << n;
    *out << " ] '" << p.sequence << "' '" << p.warm_up << "'";
}

class where_you_are_test : public running_program {
  protected:
    status shown() {
        status s;
        hands.with_window(panel_title, [&](BWindow &) {
            const TShowBit &v = *window->view;
            s = {v.a_range_line->Text(), v.b_range_line->Text(), v.zoom_line->Text()};
        });
        return s;
    }

    std::string line(relayed_label *TShowBit::*which) {
        std::string text;
        hands.with_window(panel_title, [&](BWindow &) { text = (window->view->*which)->Text(); });
        return text;
    }

    std::vector<std::string> numbers() {
        std::vector<std::string> texts;
        hands.with_window(panel_title, [&](BWindow &) {
            const TShowBit &v = *window->view;
            texts = {v.morph_number->Text(), v.firstx_number->Text(), v.contrast_number->Text()};
        });
        return texts;
    }

    panel shown_panel() {
        panel p{};
        hands.with_window(panel_title, [&](BWindow &) {
            const TShowBit &v = *window->view;
            p = {v.morph_bar->Value(),     v.firstx_bar->Value(),  v.contrast_bar->Value(), {},
                 v.sequence_field->Text(), v.warm_up_field->Text()};
        });
        p.numbers = numbers();
        return p;
    }

    // Moves the pointer to a point of the view, or off it, and lets both windows catch up.
    void point_at(BPoint in_view) {
        hands.move(main_title, BPoint(in_view.x, in_view.y + view_top));
        ASSERT_TRUE(hands.wait_pulses(main_title, 2));
        ASSERT_TRUE(hands.wait_idle(panel_title));
    }

    // Types text into the panel's field, all of its text replaced, and presses Enter.
    void enter(const std::string &field, const std::string &text) {
        ASSERT_TRUE(replace_text(hands, panel_title, field, text)) << field;
        hands.key(panel_title, B_ENTER);
        ASSERT_TRUE(hands.wait_idle(panel_title));
        wait_done();
    }

    // Opens a 64 x 64 image of the view, as kestrova-render writes it.
    void open(const lyap_view &view) {
        render_options options;
        options.view = view;
        options.width = options.height = 64;
        const fs::path path = folder / "stored.png";
        std::FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(render_image(options, out, nullptr, {}).message, "");
        ASSERT_EQ(std::fclose(out), 0);
        send_path(B_REFS_RECEIVED, path);
        wait_done();
    }
};

TEST_F(where_you_are_test, the_region_and_zoom_of_known_views) {
    struct known_view {
        const char *how;
        status expected;
    };
    lyap_view deep;
    deep.a_min = deep.b_min = 3.8212345678901;
    deep.a_max = deep.b_max = 3.8212345678902;
    // The pass clamps a above 8, which leaves this region running backwards.
    lyap_view odd;
    odd.a_min = 9;
    odd.a_max = 10;
    odd.b_min = 1e-5;
    odd.b_max = 2e-5;
    const known_view cases[] = {
        {"start-up", {"a from 2 to 4", "b from 2 to 4", "zoom 1\u00d7"}},
        // The band from pixel 40 to 140 of 384.
        {"zoom", {"a from 2.208 to 2.729", "b from 2.208 to 2.729", "zoom 3.84\u00d7"}},
        {"zoom out", {"a from 1.948 to 2.99", "b from 1.948 to 2.99", "zoom 1.92\u00d7"}},
        {"open deep",
         {"a from 3.8212345678901 to 3.8212345678902", "b from 3.8212345678901 to 3.8212345678902",
          "zoom 1.99e+13\u00d7"}},
        {"open odd", {"a from 9 to 8", "b from 1e-05 to 2e-05", "zoom 632\u00d7"}},
        {"back",
         {"a from 3.8212345678901 to 3.8212345678902", "b from 3.8212345678901 to 3.8212345678902",
          "zoom 1.99e+13\u00d7"}},
        {"lyapunov space", {"a from 2 to 4", "b from 2 to 4", "zoom 1\u00d7"}},
    };
    for (const known_view &c : cases) {
        const std::string how = c.how;
        SCOPED_TRACE(how);
        if (how == "zoom") {
            hands.drag(main_title, BPoint(40, view_top + 40), BPoint(140, view_top + 140));
            wait_done();
        }
        if (how == "zoom out") {
            hands.click(main_title, BPoint(100, view_top + 100), B_SHIFT_KEY);
            wait_done();
        }
        if (how == "open deep") open(deep);
        if (how == "open odd") open(odd);
        if (how == "back") {
            hands.key(main_title, B_LEFT_ARROW, B_COMMAND_KEY);
            wait_done();
        }
        if (how == "lyapunov space") {
            hands.post(main_title, MSG_TYPE_LYAPUNOV);
            wait_done();
        }
        const status s = shown();
        EXPECT_EQ(s.a, c.expected.a);
        EXPECT_EQ(s.b, c.expected.b);
        EXPECT_EQ(s.zoom, c.expected.zoom);
        const std::string time = line(&TShowBit::time_line);
        EXPECT_EQ(time.rfind("last image ", 0), 0u) << time;
        EXPECT_TRUE(time.ends_with(" ms") || time.ends_with(" s")) << time;
    }
}

TEST_F(where_you_are_test, the_rates_under_the_pointer_while_it_is_over_the_image) {
    struct place {
        BPoint in_view;
        const char *rates;  // empty off the image
    };
    const place places[] = {
        {{96, 288}, "pointer a 2.5, b 3.5"},
        {{0, 0}, "pointer a 2, b 2"},
        // On the menu bar, above the image.
        {{96, -4}, ""},
        {{192, 96}, "pointer a 3, b 2.5"},
        // Beyond the window's corner, where the desktop reports the pointer as it leaves.
        {{400, 400}, ""},
    };
    for (const place &p : places) {
        SCOPED_TRACE(p.rates);
        point_at(p.in_view);
        EXPECT_EQ(line(&TShowBit::pointer_line), p.rates);
    }
    // A zoom changes the rates at the same pixel: a from 2.208 to 2.729 over 384 columns.
    point_at({192, 96});
    hands.drag(main_title, BPoint(40, view_top + 40), BPoint(140, view_top + 140));
    wait_done();
    point_at({192, 96});
    EXPECT_EQ(line(&TShowBit::pointer_line), "pointer a 2.469, b 2.339");
}

TEST_F(where_you_are_test, the_rates_follow_the_pointer_while_it_drags_a_band) {
    point_at({96, 96});
    hands.press(main_title, BPoint(96, view_top + 96));
    const auto shows = [&](const std::string &rates) {
        return hands.wait_until([&] { return line(&TShowBit::pointer_line) == rates; });
    };
    ASSERT_TRUE(shows("pointer a 2.5, b 2.5"));
    for (const auto &[at, rates] : {std::pair{BPoint(192, 96), "pointer a 3, b 2.5"},
                                    std::pair{BPoint(288, 192), "pointer a 3.5, b 3"}}) {
        hands.move(main_title, BPoint(at.x, at.y + view_top));
        EXPECT_TRUE(shows(rates)) << line(&TShowBit::pointer_line);
    }
    hands.release(main_title, BPoint(288, view_top + 192));
    wait_done();
}

TEST_F(where_you_are_test, the_numbers_beside_the_sliders_follow_them) {
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1.00", "0.500", "128"}));
    ASSERT_EQ(drag_slider(hands, panel_title, morph_bar, 150), 150.0f);
    ASSERT_EQ(drag_slider(hands, panel_title, firstx_bar, 40), 40.0f);
    ASSERT_EQ(drag_slider(hands, panel_title, contrast_bar, 200), 200.0f);
    ASSERT_TRUE(hands.wait_idle(panel_title));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1.50", "0.200", "2048"}));

    // Set with the sliders by an opened image, and by Lyapunov Space.
    lyap_view stored;
    stored.morph = 0.75;
    stored.first_x = 0.3;
    stored.contrast = 8;
    open(stored);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"0.75", "0.300", "8"}));
    hands.post(main_title, MSG_TYPE_LYAPUNOV);
    wait_done();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1.00", "0.500", "128"}));
}

// Each road to a view sets every slider, number and field to what is computed, starting the
// one computation of the view and no other: the panel set from a view moves nothing it polls.
TEST_F(where_you_are_test, every_road_to_a_view_sets_the_panel_to_the_values_in_use) {
    lyap_view first;
    first.morph = 0.75;
    first.first_x = 0.3;
    first.contrast = 300;
    first.sequence = "BBA";
    first.warm_up = 7;
    lyap_view second;
    second.morph = 1.2345;
    second.contrast = 1.28e-6;
    const sequence_preset &preset = sequence_presets().back();
    struct road {
        const char *how;
        panel expected;
    };
    const panel start_up{100, 100, 100, {"1.00", "0.500", "128"}, "AB", "0"};
    // The band over a quarter to a half across and a half to three quarters down: First X
    // moves by 0.25 x 0.1 + 0.5 x 0.2 along the skew terms an image starts with.
    const panel zoomed{123,
                       125,
                       1,
                       {"1.234", "0.625", "0.00000128"},
                       preset.sequence,
                       std::to_string(preset.warm_up)};
    const road roads[] = {
        // The moved slider applied at the pulse; Lyapunov Space then brings every bar back and
        // the pulse after it finds nothing moved.
        {"slider", {120, 100, 100, {"1.20", "0.500", "128"}, "AB", "0"}},
        {"lyapunov space", start_up},
        // Sent on Enter: the fields show the letters in capitals and the digits as a number.
        {"sequence", {100, 100, 100, {"1.00", "0.500", "128"}, "BBA", "0"}},
        {"warm-up", {100, 100, 100, {"1.00", "0.500", "128"}, "BBA", "7"}},
        {"open first", {75, 60, 124, {"0.75", "0.300", "300"}, "BBA", "7"}},
        {"open second", {123, 100, 1, {"1.234", "0.500", "0.00000128"}, "AB", "0"}},
        {"back", {75, 60, 124, {"0.75", "0.300", "300"}, "BBA", "7"}},
        {"forward", {123, 100, 1, {"1.234", "0.500", "0.00000128"}, "AB", "0"}},
        {"preset",
         {123,
          100,
          1,
          {"1.234", "0.500", "0.00000128"},
          preset.sequence,
          std::to_string(preset.warm_up)}},
        {"zoom", zoomed},
        // The menus change what the panel does not show: it stays as the zoom left it.
        {"iterations", zoomed},
        {"palette", zoomed},
    };
    for (const road &r : roads) {
        const std::string how = r.how;
        SCOPED_TRACE(how);
        const int started = computations_started.load();
        if (how == "slider") {
            // A click on the track, right of the knob: one page further, one move.
            const std::optional<slider_facts> facts = slider(hands, panel_title, morph_bar);
            ASSERT_TRUE(facts.has_value());
            hands.click(panel_title,
                        BPoint(facts->knob.right + 5, (facts->knob.top + facts->knob.bottom) / 2));
            ASSERT_TRUE(hands.wait_idle(panel_title));
            wait_done();
        }
        if (how == "lyapunov space") {
            hands.post(main_title, MSG_TYPE_LYAPUNOV);
            wait_done();
        }
        if (how == "sequence") enter("sequence", "bbA");
        if (how == "warm-up") enter("warm_up", "007");
        if (how == "open first") open(first);
        if (how == "open second") open(second);
        if (how == "back") {
            hands.key(main_title, B_LEFT_ARROW, B_COMMAND_KEY);
            wait_done();
        }
        if (how == "forward") {
            hands.key(main_title, B_RIGHT_ARROW, B_COMMAND_KEY);
            wait_done();
        }
        if (how == "preset") {
            hands.post(main_title, MSG_SEQUENCE_PRESET_0 + sequence_presets().size() - 1);
            wait_done();
        }
        if (how == "zoom") {
            hands.drag(main_title, BPoint(96, view_top + 192), BPoint(150, view_top + 288));
            wait_done();
        }
        if (how == "iterations") {
            hands.post(main_title, MSG_ITER_64);
            wait_done();
        }
        if (how == "palette") {
            hands.post(main_title, MSG_PALETTE_0 + 2);
            wait_done();
        }
        ASSERT_TRUE(hands.wait_pulses(main_title, 3));
        wait_done();
        EXPECT_EQ(shown_panel(), r.expected);
        EXPECT_EQ(computations_started.load(), started + 1);
    }
    hands.with_window(main_title, [&](BWindow &) {
        EXPECT_EQ(window->view->master->iterations, 64);
        EXPECT_EQ(window->view->current_view().palette, 2);
        EXPECT_EQ(window->view->master->first_x, 0.625);
    });

    // A move of the slider from the zoom's value sets its step's value, not the start-up one's.
    ASSERT_EQ(drag_slider(hands, panel_title, firstx_bar, 126), 126.0f);
    wait_done();
    EXPECT_EQ(numbers()[1], "0.630");
    double first_x = 0;
    hands.with_window(main_title, [&](BWindow &) { first_x = window->view->master->first_x; });
    EXPECT_EQ(first_x, 0.63);
}

}  // namespace
