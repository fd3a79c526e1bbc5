// The control panel: its window, and how its bars steer Morph, First X, Contrast and c.
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>

#include "engine/jfractal.h"
#include "platform/controls/check_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/window.h"
#include "tests/model/window_names.h"
#include "tests/view/view_fixture.h"
#include "view/render_globals.h"

// Checks the panel's children against a table of names, frames and labels, then moves the bars and
// checks what the view makes of it. A move takes two steps: SetValue changes the bar, and a later
// poll in the view's thread finds it unlike the last-applied value, sets the master's parameter
// and restarts the computation. Tests that apply a move therefore wait until the last-applied
// field matches and running is false before they read the master or the image. The two windows
// have separate threads, so view work goes through with_view and panel work through with_panel or
// the panel's lock.
TEST_F(view_test, control_panel_shows_its_bars_at_the_start_up_view_and_the_buffered_box) {
    struct child {
        const char *name;
        BRect frame;
        const char *label;  // the text of a label or check box; none for a bar or a status line
    };
    // The rows stand in child order, because row i is compared with ChildAt(i) and later checks
    // use fixed indices: 6 for c's bar, 8 for the info label, 9 for the box, 10 and 11 for the
    // text fields. A control inserted in the middle shifts these, so table, indices and
    // field_texts change together.
    const child children[] = {
        {morph_bar.c_str(), {10, 50, 190, 64}, nullptr},
        {"hmm", {10, 40, 190, 50}, "Morph"},
        {firstx_bar.c_str(), {10, 80, 190, 94}, nullptr},
        {"hmm", {10, 70, 190, 80}, "First X"},
        {contrast_bar.c_str(), {10, 110, 190, 124}, nullptr},
        {"hmm", {10, 100, 190, 110}, "Contrast"},
        {c_bar.c_str(), {10, 140, 190, 154}, nullptr},
        {"hmm", {10, 130, 190, 140}, "C"},
        {"hmm", {50, 10, 150, 40}, ""},
        {"buffered", {10, 170, 190, 180}, "Buffered update"},
        {"sequence", {10, 190, 190, 210}, "Sequence"},
        {"warm_up", {10, 226, 190, 246}, "Warm-up"},
        {"sequence_line", {10, 212, 290, 223}, ""},
        {"number", {198, 50, 290, 64}, "1.00"},
        {"number", {198, 80, 290, 94}, "0.500"},
        {"number", {198, 110, 290, 124}, "128"},
        {"number", {198, 140, 290, 154}, "3.00"},
        {"status", {10, 254, 290, 265}, nullptr},
        {"status", {10, 267, 290, 278}, nullptr},
        {"status", {10, 280, 290, 291}, nullptr},
        {"status", {10, 293, 290, 304}, nullptr},
        {"status", {10, 306, 290, 317}, nullptr},
    };
    constexpr int child_count = std::size(children);
    const char *const field_texts[] = {"AB", "0"};
    hands.with_window(panel_title, [&](BWindow &window) {
        EXPECT_EQ(window.Frame(), BRect(500, 100, 800, 421));
        EXPECT_EQ(window.Type(), B_TITLED_WINDOW);
        EXPECT_EQ(window.Flags(), B_NOT_CLOSABLE);
        // An assertion and not an expectation, because the loop dereferences each child: with too
        // few children it leaves the lambda before a missing one is used.
        ASSERT_EQ(window.CountChildren(), child_count);
        for (int i = 0; i < child_count; ++i) {
            SCOPED_TRACE(i);
            BView *shown = window.ChildAt(i);
            EXPECT_STREQ(shown->Name(), children[i].name);
            EXPECT_EQ(shown->Frame(), children[i].frame);
            if (auto *bar = dynamic_cast<BScrollBar *>(shown)) {
                float min = -1, max = -1;
                bar->GetRange(&min, &max);
                EXPECT_EQ(min, 0.0f);
                EXPECT_EQ(max, 200.0f);
                // The middle, but for c's 3 of 0 to 4.
                EXPECT_EQ(bar->Value(), shown == window.ChildAt(6) ? 150.0f : 100.0f);
                EXPECT_EQ(bar->Proportion(), 0.1f);
                EXPECT_EQ(bar->Orientation(), B_HORIZONTAL);
            } else if (auto *box = dynamic_cast<BCheckBox *>(shown)) {
                EXPECT_STREQ(box->Label(), children[i].label);
                EXPECT_EQ(box->Value(), B_CONTROL_OFF);
            } else if (auto *field = dynamic_cast<BTextControl *>(shown)) {
                EXPECT_STREQ(field->Label(), children[i].label);
                EXPECT_EQ(field->Text(), field_texts[i - 10]);
                EXPECT_TRUE(field->IsValid());
            } else {
                // Whatever is not a bar, check box or text field has to be a string view. The
                // status lines, rows 17 to 21, have a null label, so their text is left unchecked.
                auto *text = dynamic_cast<BStringView *>(shown);
                ASSERT_NE(text, nullptr);
                if (children[i].label != nullptr) {
                    EXPECT_STREQ(text->Text(), children[i].label);
                }
                EXPECT_EQ(shown->ResizingMode(), B_FOLLOW_LEFT);
            }
        }
        const TShowBit &v = *view.load();
        // The view's pointers must be the very objects in the window, since the other tests move
        // and read the controls through them; another control with the same name and frame would
        // not do.
        EXPECT_EQ(window.ChildAt(0), v.morph_bar);
        EXPECT_EQ(window.ChildAt(2), v.firstx_bar);
        EXPECT_EQ(window.ChildAt(4), v.contrast_bar);
        EXPECT_EQ(window.ChildAt(6), v.c_bar);
        EXPECT_EQ(window.ChildAt(8), v.info_label);
        EXPECT_EQ(window.ChildAt(9), v.buffered_box);
        EXPECT_EQ(window.ChildAt(10), v.sequence_field);
        EXPECT_EQ(window.ChildAt(11), v.warm_up_field);
        EXPECT_EQ(window.ChildAt(12), v.sequence_line);
    });
}

TEST_F(view_test, the_panel_keeps_the_size_of_its_contents) {
    // The panel is 300 wide and 321 high, so the first size is smaller on both axes and the second
    // larger; neither may change the frame.
    for (const auto &[width, height] : {std::pair{150, 120}, std::pair{600, 500}}) {
        SCOPED_TRACE(width);
        hands.resize(panel_title, width, height);
        ASSERT_TRUE(hands.wait_idle(panel_title));
        EXPECT_EQ(hands.frame(panel_title), BRect(500, 100, 800, 421));
    }
}

namespace {

// The bars are set from the view's thread with the panel locked, as setcontrols does, so that no
// poll of the view falls between two of the moves.
void move_bars(TShowBit &v, const std::function<void()> &moves) {
    v.control_window->Lock();
    moves();
    v.control_window->Unlock();
}

}  // namespace

TEST_F(view_test, bars_at_their_last_applied_positions_start_nothing) {
    std::int32_t started = 0;
    // Moved and moved back between two polls: no change.
    with_view([&](TShowBit &v) {
        started = computations_started.load();
        move_bars(v, [&] {
            v.morph_bar->SetValue(150);
            v.morph_bar->SetValue(100);
        });
    });
    // Checking right after the moves would prove little, as no poll might have run yet; the pulses
    // give the view time to look at the bars.
    ASSERT_TRUE(hands.wait_pulses(view_title, 3));
    with_view([&](TShowBit &v) {
        EXPECT_FALSE(v.running);
        EXPECT_EQ(computations_started.load(), started);
    });
}

// One bar position and the parameter value it must give. Pointers to members let one test body
// serve the four bars. Positions must be whole numbers: last_applied is an integer, so the wait
// for a position such as 50.5 could not succeed.
struct slider_case {
    const char *bar;
    BScrollBar *TShowBit::*field;
    std::int32_t TShowBit::*last_applied;
    float position;
    double JFRACTAL::*parameter;
    double value;
};

// GoogleTest finds this by argument-dependent lookup and prints, for example, "contrast bar at 50"
// instead of the struct's raw bytes.
void PrintTo(const slider_case &c, std::ostream *out) { *out << c.bar << " bar at " << c.position; }

class slider_test : public view_test, public ::testing::WithParamInterface<slider_case> {};

TEST_P(slider_test, bar_position_sets_its_parameter) {
    const slider_case c = GetParam();
    with_panel([&](TShowBit &v) { (v.*c.field)->SetValue(c.position); });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        // Both halves count: the matching last-applied value shows that the poll took the move,
        // and running being false that the computation has ended.
        with_view([&](TShowBit &v) { applied = v.*c.last_applied == c.position && !v.running; });
        return applied;
    }));
    with_view([&](TShowBit &v) { EXPECT_EQ(v.master->*c.parameter, c.value); });
}

// Three bars are linear: morph is position / 100, first_x position / 200 and c position / 50, so c
// at 75 is 1.5. The contrast cases fit 8 times the fourth power of position / 50: 50 gives 8, 150
// gives 8 * 81 = 648 and 200 gives 8 * 256 = 2048. The bars' start positions are left out, because
// the wait would be met there before a move was applied.
INSTANTIATE_TEST_SUITE_P(
    mappings, slider_test,
    ::testing::Values(slider_case{"contrast", &TShowBit::contrast_bar, &TShowBit::last_contrast, 0,
                                  &JFRACTAL::contrast, 0.0},
                      slider_case{"contrast", &TShowBit::contrast_bar, &TShowBit::last_contrast, 50,
                                  &JFRACTAL::contrast, 8.0},
                      slider_case{"contrast", &TShowBit::contrast_bar, &TShowBit::last_contrast,
                                  150, &JFRACTAL::contrast, 648.0},
                      slider_case{"contrast", &TShowBit::contrast_bar, &TShowBit::last_contrast,
                                  200, &JFRACTAL::contrast, 2048.0},
                      slider_case{"morph", &TShowBit::morph_bar, &TShowBit::last_morph, 200,
                                  &JFRACTAL::morph, 2.0},
                      slider_case{"first_x", &TShowBit::firstx_bar, &TShowBit::last_firstx, 200,
                                  &JFRACTAL::first_x, 1.0},
                      slider_case{"c", &TShowBit::c_bar, &TShowBit::last_c, 75, &JFRACTAL::c, 1.5},
                      slider_case{"c", &TShowBit::c_bar, &TShowBit::last_c, 200, &JFRACTAL::c,
                                  4.0}),
    [](const ::testing::TestParamInfo<slider_case> &info) {
        // The position is part of the name because contrast occurs four times and GoogleTest
        // refuses duplicate names.
        return std::string(info.param.bar) + "_at_" + std::to_string(int(info.param.position));
    });

TEST_F(view_test, several_bars_moved_together_restart_the_computation_once) {
    std::int32_t started = 0;
    with_view([&](TShowBit &v) {
        started = computations_started.load();
        move_bars(v, [&] {
            v.morph_bar->SetValue(150);
            v.firstx_bar->SetValue(50);
            v.contrast_bar->SetValue(150);
        });
    });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        // Contrast stands for the three bars here; the checks after the wait, with the count of
        // computations, catch a poll that took just some of the moves.
        with_view([&](TShowBit &v) { applied = v.last_contrast == 150 && !v.running; });
        return applied;
    }));
    // Later polls find nothing left to apply.
    ASSERT_TRUE(hands.wait_pulses(view_title, 3));
    with_view([&](TShowBit &v) {
        EXPECT_FALSE(v.running);
        EXPECT_EQ(computations_started.load(), started + 1);
        EXPECT_EQ(v.last_morph, 150);
        EXPECT_EQ(v.last_firstx, 50);
        EXPECT_EQ(v.master->morph, 1.5);
        EXPECT_EQ(v.master->first_x, 0.25);
        EXPECT_EQ(v.master->contrast, 648.0);
    });
    render_options options;
    options.view.morph = 1.5;
    options.view.first_x = 0.25;
    options.view.contrast = 648.0;
    expect_image(options);
}

// With a sequence that has C, moving the C bar redraws the image once, as Morph's does: the
// image shown is kestrova-render's slice of the three-rate space at the bar's c.
TEST_F(view_test, the_c_bar_redraws_a_sequence_with_c_at_its_value) {
    with_view([&](TShowBit &v) {
        lyap_view view = v.current_view();
        view.sequence = "BCABA";
        v.show_view(view);
    });
    // The computation that show_view began has to end first, so that the one counted below is the
    // bar's own.
    ASSERT_TRUE(wait_computed());
    std::int32_t started = 0;
    with_view([&](TShowBit &v) {
        started = computations_started.load();
        move_bars(v, [&] { v.c_bar->SetValue(75); });
    });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        with_view([&](TShowBit &v) { applied = v.last_c == 75 && !v.running; });
        return applied;
    }));
    ASSERT_TRUE(hands.wait_pulses(view_title, 3));
    EXPECT_EQ(computations_started.load(), started + 1);
    render_options options;
    options.view.sequence = "BCABA";
    options.view.c = 1.5;
    expect_image(options);
    EXPECT_TRUE(screen_shows_image());
}

// setcontrols from the main window's thread, while the panel's own thread runs: the bars go back
// to the centre, the last-applied values stay, and the next poll finds the bars moved and applies
// them.
TEST_F(view_test, setcontrols_centres_the_bars_and_the_next_poll_applies_the_centre) {
    with_panel([](TShowBit &v) {
        v.morph_bar->SetValue(150);
        v.c_bar->SetValue(20);
    });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        with_view(
            [&](TShowBit &v) { applied = v.last_morph == 150 && v.last_c == 20 && !v.running; });
        return applied;
    }));
    // Centring and checking share one turn of the view's thread, so no poll can apply the centred
    // bars before last_morph is read.
    with_view([](TShowBit &v) {
        v.setcontrols();
        EXPECT_EQ(v.morph_bar->Value(), 100.0f);
        EXPECT_EQ(v.c_bar->Value(), 150.0f) << "c's 3, not the middle";
        EXPECT_EQ(v.last_morph, 150) << "setcontrols leaves the last-applied values";
    });
    ASSERT_TRUE(hands.wait_until([&] {
        bool applied = false;
        with_view(
            [&](TShowBit &v) { applied = v.last_morph == 100 && v.last_c == 150 && !v.running; });
        return applied;
    }));
    with_view([](TShowBit &v) {
        EXPECT_EQ(v.master->morph, 1.0);
        EXPECT_EQ(v.master->c, 3.0);
    });
}

// In buffered mode a move waits for the computation under way: the poll in the same turn of the
// view's thread as the restart applies nothing, and a pulse after the computation's end does.
// Unbuffered, the same poll applies the move at once.
TEST_F(view_test, buffered_update_holds_a_move_back_until_the_computation_ends) {
    // The second pass begins where the first left the bar, at 120 with morph 1.2, so 80 is again a
    // move and the 0.8 expected below can come from nothing but the poll.
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
        const float position = buffered ? 120.0f : 80.0f;
        ASSERT_TRUE(wait_computed());
        with_panel([&](TShowBit &v) {
            v.buffered_box->SetValue(buffered ? B_CONTROL_ON : B_CONTROL_OFF);
        });
        double morph_during = 0;
        // The restart, the move and the poll called by hand share one turn, so no other poll comes
        // between them. A failed assertion leaves just this lambda; morph_during is then still 0
        // and the check below fails too.
        with_view([&](TShowBit &v) {
            v.restart();
            ASSERT_TRUE(v.running);
            v.morph_bar->SetValue(position);
            v.shouldweredraw();
            morph_during = v.master->morph;
        });
        EXPECT_EQ(morph_during, buffered ? 1.0 : 0.8);
        ASSERT_TRUE(hands.wait_until([&] {
            bool applied = false;
            with_view([&](TShowBit &v) { applied = v.last_morph == position && !v.running; });
            return applied;
        }));
        render_options options;
        options.view.morph = position / 100.0;
        expect_image(options);
    }
}

// A sequence text is the view's only while it gives the view's letters: a view whose letters
// changed under the text it had (as a change of the letters alone leaves it) shows and keeps its
// letters alone, in the panel too.
TEST_F(view_test, a_sequence_text_that_does_not_give_the_letters_is_dropped) {
    // The text "(AB)2" does not spell BBA, so the view ends with an empty text; "b2 a" does and
    // stays as typed, lower case and space included.
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {{"(AB)2", ""}, {"b2 a", "b2 a"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        lyap_view view;
        view.sequence = "BBA";
        view.sequence_text = c.text;
        with_view([&](TShowBit &v) { v.show_view(view); });
        ASSERT_TRUE(wait_computed());
        with_view([&](TShowBit &v) {
            EXPECT_EQ(v.current_view().sequence, "BBA");
            EXPECT_EQ(v.current_view().sequence_text, c.kept);
        });
        with_panel([&](TShowBit &v) {
            // With no text kept the field falls back to the letters: BBA in the first case, b2 a
            // in the second.
            EXPECT_EQ(v.sequence_field->Text(), c.kept.empty() ? "BBA" : c.kept);
        });
    }
}
