// Go To: the fields read into a view or refused with their reasons, and the dialog as a person
// uses it, from View > Go To... and Iterations > Other..., to the image kestrova-render makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/go_to_fields.h"
#include "app/main_window.h"
#include "platform/controls/alert.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/string_view.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/model/window_names.h"
#include "tools/render.h"
#include "tools/render_options.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;

// Checks the eight Go To texts at two levels. The first tests call read_go_to directly on texts
// that go_to_texts_of made from a known view, and compare the reasons and the view that come back.
// The later ones drive the dialog in a running program by keys and clicks, then look at the view,
// the image and the menu of the main window. Those steps cross between windows and a computation,
// so an action is followed by a wait before its result is read.
const std::string go_to_title = "Go To";

// A view unlike the start-up one in every parameter Go To leaves alone.
lyap_view other_parameters() {
    lyap_view v;
    v.sequence = "BBABA";
    v.warm_up = 40;
    v.palette = 2;
    v.colours.mapping = colour_mapping::exp;
    v.morph_skew_x = 0.5;
    return v;
}

// The enum's order is the index order of the texts and the reasons: the two ends of a, the two
// ends of b, then the other four. The tests below count on an axis's max coming right after its
// min.
std::size_t at(go_to_field f) { return static_cast<std::size_t>(f); }

// Starting from a view that reads well and changing one text at a time ties a reason to the field
// it was typed in.
TEST(go_to_fields, texts_read_into_the_view_or_each_refusal_with_its_reason) {
    lyap_view shown = other_parameters();
    shown.c = 3.25;
    // The next double above 3, which is 2^-51 or about 4.4e-16 away; the narrow regions further
    // down are measured in this gap.
    const double near_three = std::nextafter(3.0, 4.0);
    struct entry {
        const char *what;
        go_to_field field;
        std::string text;
        // The reason beside that field (and, for an axis, beside its other end); empty for a text
        // that reads, as `value`.
        std::string reason;
        // Left out by the entries that are refused, since the loop moves on before reading it for
        // them.
        double value = 0;
    };
    const entry entries[] = {
        {"a long number", go_to_field::a_min, "3.1415926535897931", "", 3.1415926535897931},
        {"an exponent", go_to_field::b_max, "3.5e0", "", 3.5},
        {"the most iterations", go_to_field::iterations, "65536", "", 65536},
        {"the fewest", go_to_field::iterations, "2", "", 2},
        {"a negative Morph", go_to_field::morph, "-1.5", "", -1.5},
        {"no contrast", go_to_field::contrast, "0", "", 0},
        {"reversed ends", go_to_field::a_min, "4.5", "the min is above the max"},
        {"equal ends", go_to_field::b_max, "2", "the min equals the max"},
        {"NaN", go_to_field::a_max, "nan", "expected a finite number"},
        {"infinity", go_to_field::b_min, "-inf", "expected a finite number"},
        {"too large for a double", go_to_field::a_max, "1e999", "expected a finite number"},
        {"an empty end", go_to_field::b_min, "", "empty: a number is needed"},
        {"words", go_to_field::a_min, "three", "expected a finite number"},
        {"a space after", go_to_field::a_max, "4 ", "expected a finite number"},
        {"a range in one field", go_to_field::a_min, "2:3", "expected a finite number"},
        {"odd iterations", go_to_field::iterations, "15",
         "expected an even number from 0 to 65536"},
        {"past the most", go_to_field::iterations, "65538",
         "expected an even number from 0 to 65536"},
        {"no steps", go_to_field::iterations, "0", "0 measures no step: at least 2"},
        {"a fraction of a step", go_to_field::iterations, "2.0",
         "expected an even number from 0 to 65536"},
        {"empty iterations", go_to_field::iterations, "", "empty: a number is needed"},
        {"a negative contrast", go_to_field::contrast, "-1",
         "expected a finite number, not negative"},
        {"NaN Morph", go_to_field::morph, "NaN", "expected a finite number"},
        {"empty First X", go_to_field::first_x, "", "empty: a number is needed"},
    };
    for (const entry &e : entries) {
        SCOPED_TRACE(e.what);
        // Built afresh for each entry, so that a text refused in one round is not there in the
        // next.
        go_to_texts texts = go_to_texts_of(shown);
        texts[at(e.field)] = e.text;
        const go_to_reading reading = read_go_to(texts, shown, 384, 384);
        EXPECT_EQ(reading.reasons[at(e.field)], e.reason);
        for (std::size_t i = 0; i < go_to_field_count; ++i) {
            // An axis's refusal as a whole stands beside both its ends; nothing else is refused.
            const bool same_axis = i / 2 == at(e.field) / 2 && i < 4;
            // Reasons that compare the ends belong to both. An end that does not read, such as
            // "nan", leaves its partner without a reason.
            const bool whole_axis = e.reason.starts_with("the min");
            if (i != at(e.field) && !(same_axis && whole_axis)) {
                EXPECT_EQ(reading.reasons[i], "") << go_to_field_label(static_cast<go_to_field>(i));
            }
        }
        // One refused field is enough to withhold the whole view.
        ASSERT_EQ(reading.view.has_value(), e.reason.empty());
        if (!reading.view) continue;
        // The other fields, and what Go To does not show, as they were.
        lyap_view expected = shown;
        // Lists just the fields that have a valid entry above. A valid entry for another field
        // needs a case here, or the default fails the test.
        switch (e.field) {
            case go_to_field::a_min:
                expected.a_min = e.value;
                break;
            case go_to_field::b_max:
                expected.b_max = e.value;
                break;
            case go_to_field::iterations:
                expected.iterations = static_cast<int>(e.value);
                break;
            case go_to_field::morph:
                expected.morph = e.value;
                break;
            case go_to_field::contrast:
                expected.contrast = e.value;
                break;
            default:
                FAIL() << "no valid entry for this field";
        }
        // Comparing whole views, not the typed field alone, also catches a parameter that was
        // reset to its default on the way.
        EXPECT_EQ(*reading.view, expected);
    }

    // A region too narrow for neighbouring pixels to get rates of their own is refused on its
    // axis, at the size it would be shown at: one step of a double apart resolves nowhere, ten
    // thousand at 384 pixels but not at 65536.
    struct narrow {
        go_to_field low;
        // Width in gaps between neighbouring doubles at 3, so 1e4 is a region about 4.4e-12 wide.
        double width_in_steps;
        int size;
        bool refused;
    };
    // The widths follow from steps per pixel: 1e4 over 384 pixels is about 26 each, over 65536
    // about 0.15, so neighbours there round to the same double. 1e9 over 65536 is about 15000
    // each.
    const narrow narrows[] = {
        {go_to_field::a_min, 1, 384, true},      {go_to_field::b_min, 1, 384, true},
        {go_to_field::a_min, 1e4, 384, false},   {go_to_field::b_min, 1e4, 65536, true},
        {go_to_field::a_min, 1e9, 65536, false},
    };
    for (const narrow &n : narrows) {
        SCOPED_TRACE(go_to_field_label(n.low));
        SCOPED_TRACE(n.size);
        // Just one axis is narrowed; the other keeps a region that resolves, and so must stay
        // without a reason.
        lyap_view region = shown;
        const bool is_a = n.low == go_to_field::a_min;
        (is_a ? region.a_min : region.b_min) = 3.0;
        (is_a ? region.a_max : region.b_max) = 3.0 + n.width_in_steps * (near_three - 3.0);
        // The texts have to carry the ends exactly. Were they rounded, ends one step apart could
        // read as equal and be refused for another reason.
        const go_to_reading reading = read_go_to(go_to_texts_of(region), shown, n.size, n.size);
        const std::string expected = n.refused
                                         ? std::string("too narrow: neighbouring ") +
                                               (is_a ? "columns" : "rows") + " would share rates"
                                         : "";
        EXPECT_EQ(reading.reasons[at(n.low)], expected);
        EXPECT_EQ(reading.reasons[at(n.low) + 1], expected);
        // Index 2 is the min of b and 0 the min of a, so this looks at the axis that was not
        // narrowed.
        EXPECT_EQ(reading.reasons[is_a ? 2 : 0], "");
        EXPECT_EQ(reading.view.has_value(), !n.refused);
    }
}

// The odd view gathers values that a shorter or rounded text would lose: sums with a rounding
// error, a negative zero, the smallest positive double and a very large one.
TEST(go_to_fields, every_view_reads_back_from_its_texts_bit_for_bit) {
    lyap_view odd = other_parameters();
    odd.a_min = 0.1 + 0.2;
    odd.a_max = std::nextafter(0.30000000000000004, 1.0) + 1e-9;
    odd.b_min = 3.82123456789;
    // Ends 1e-11 apart leave about 59 doubles to a column or row at 384, so the region is narrow
    // and still accepted.
    odd.b_max = 3.8212345679;
    odd.iterations = 4096;
    odd.morph = -0.0;
    odd.first_x = 5e-324;
    odd.contrast = 1e300;
    for (const lyap_view &v : {lyap_view{}, odd}) {
        const go_to_reading reading = read_go_to(go_to_texts_of(v), v, 384, 384);
        ASSERT_TRUE(reading.view.has_value()) << testing::PrintToString(reading.reasons);
        EXPECT_EQ(*reading.view, v);
        // Negative zero equals zero under ==, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(reading.view->morph), std::signbit(v.morph));
    }
    // 17 digits are needed here: 0.3 would read back as a different double.
    EXPECT_EQ(go_to_texts_of(odd)[0], "0.30000000000000004");
}

// The dialog in the running program.
class go_to_test : public running_program {
  protected:
    // Puts the view in place without the dialog, and returns once its image is computed.
    void show(const lyap_view &v) {
        hands.with_window(main_title, [&](BWindow &) { window->view->show_view(v); });
        wait_done();
    }

    // A field that is not found gives the text of a default text_field_facts, so the comparison
    // that follows reports it.
    std::string field_text(const std::string &name) {
        return text_field(hands, go_to_title, name).value_or(text_field_facts{}).text;
    }

    // The reason's view has the row's name with "_reason" added, as in "iterations_reason". The
    // text is copied while inside with_window, since the view belongs to the dialog.
    std::string reason(const std::string &row) {
        std::string text;
        hands.with_window(go_to_title, [&](BWindow &w) {
            text = static_cast<BStringView *>(w.FindView((row + "_reason").c_str()))->Text();
        });
        return text;
    }

    // A failed ASSERT in this helper returns from the helper alone; the test that called it goes
    // on with the failure recorded.
    void type_into(const std::string &field, const std::string &text) {
        ASSERT_TRUE(replace_text(hands, go_to_title, field, text)) << field;
    }

    // The wait for idle comes after the window appears, so that texts and focus are read from a
    // dialog that has finished opening.
    void open_with_ctrl_g() {
        hands.key(main_title, 'g', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_for_window(go_to_title));
        ASSERT_TRUE(hands.wait_idle(go_to_title));
    }

    // The slots the view computed, row after row of the image it shows.
    std::vector<unsigned char> shown_slots() {
        std::vector<unsigned char> slots;
        hands.with_window(main_title, [&](BWindow &) {
            const BBitmap &bitmap = *window->view->bitmap;
            const auto *bits = static_cast<const unsigned char *>(bitmap.Bits());
            // A bitmap row may be longer than the image is wide. Copying size_x bytes from the
            // start of each row leaves the spare bytes out, as render_slots' result has none.
            for (int row = 0; row < size_y; ++row)
                slots.insert(slots.end(), bits + row * bitmap.BytesPerRow(),
                             bits + row * bitmap.BytesPerRow() + size_x);
        });
        return slots;
    }

    // Gives an empty text when no item is marked, which is how a count outside the menu shows.
    std::string marked_iterations() {
        std::string label;
        hands.with_window(main_title, [&](BWindow &w) {
            const BMenuItem *marked = static_cast<BMenu *>(w.FindView("MB"))
                                          ->FindItem("Iterations")
                                          ->Submenu()
                                          ->FindMarked();
            label = marked != nullptr ? marked->Label() : "";
        });
        return label;
    }
};

TEST_F(go_to_test, the_dialog_opens_filled_and_enter_shows_kestrova_renders_image) {
    lyap_view start = other_parameters();
    start.a_min = 0.1 + 0.2;
    show(start);
    open_with_ctrl_g();
    EXPECT_EQ(focused_view(hands, go_to_title), "a_min");
    // Has to stay in the order of go_to_field, since the loop below uses one index for both these
    // names and the texts.
    const char *names[go_to_field_count] = {"a_min",      "a_max", "b_min",   "b_max",
                                            "iterations", "morph", "first_x", "contrast"};
    const go_to_texts texts = go_to_texts_of(start);
    for (std::size_t i = 0; i < go_to_field_count; ++i) EXPECT_EQ(field_text(names[i]), texts[i]);
    EXPECT_EQ(field_text("a_min"), "0.30000000000000004");

    type_into("a_min", "3.4");
    type_into("a_max", "3.9");
    type_into("b_min", "2.5");
    type_into("b_max", "3.5");
    type_into("iterations", "1000");
    type_into("morph", "0.75");
    type_into("first_x", "0.25");
    type_into("contrast", "300");
    // Enter stands for OK here. The window going away shows that the texts were accepted; the
    // computation is waited for after that.
    hands.key(go_to_title, B_ENTER);
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    wait_done();

    // Built on the start view, so the sequence, palette and the rest must come through the dialog
    // unchanged.
    lyap_view expected = start;
    expected.a_min = 3.4;
    expected.a_max = 3.9;
    expected.b_min = 2.5;
    expected.b_max = 3.5;
    expected.iterations = 1000;
    expected.morph = 0.75;
    expected.first_x = 0.25;
    expected.contrast = 300;
    EXPECT_EQ(shown(), expected);
    render_options options;
    options.view = expected;
    options.width = size_x;
    options.height = size_y;
    // The same number of workers as the program uses, so that both images are computed alike.
    options.threads = cpucount;
    options.slots = true;
    // Compared inside EXPECT_TRUE, so a mismatch prints the message and not the whole image.
    EXPECT_TRUE(shown_slots() == render_slots(options)) << "the image is kestrova-render's";
    EXPECT_EQ(marked_iterations(), "") << "1000 is no item of the menu";

    // Back returns to the view before.
    hands.post(main_title, MSG_BACK);
    wait_done();
    EXPECT_EQ(shown(), start);
}

TEST_F(go_to_test, iterations_other_opens_the_dialog_at_the_iterations_field) {
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Iterations", "Other\u2026"));
    ASSERT_TRUE(hands.wait_for_window(go_to_title));
    ASSERT_TRUE(hands.wait_idle(go_to_title));
    EXPECT_EQ(focused_view(hands, go_to_title), "iterations");
    const text_field_facts iterations = *text_field(hands, go_to_title, "iterations");
    EXPECT_EQ(iterations.start, 0);
    // The text is "16", two characters, so a selection from 0 to 2 covers it.
    EXPECT_EQ(iterations.end, 2) << "its text is selected, to be typed over";
    EXPECT_EQ(marked_iterations(), "16") << "picking Other... leaves the view's count marked";

    // Typed straight over the selection, without clearing the field; were nothing selected, the
    // digits would join the 16.
    hands.type(go_to_title, "65536");
    ASSERT_TRUE(click_button(hands, go_to_title, "OK"));
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    // Waits for the window and not for the image: the new count is in the view before its long
    // computation ends.
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(shown().iterations, 65536);
    // Not waited for: the menu's count is shown again at once.
    hands.post(main_title, MSG_ITER_32);
    wait_done();
    EXPECT_EQ(shown().iterations, 32);
    EXPECT_EQ(marked_iterations(), "32");
    // The program quits with the dialog open, as the fixture's end closes the main window.
    open_with_ctrl_g();
}

TEST_F(go_to_test, refused_fields_say_why_and_cancel_or_closing_changes_nothing) {
    const lyap_view before = shown();
    // Compared again at the end, so nothing in this test may start a computation.
    const int computations = computations_started.load();
    open_with_ctrl_g();
    type_into("a_min", "5");
    EXPECT_EQ(reason("a_min"), "the min is above the max");
    // The order of the ends is a matter for the axis, so a_max turns invalid although it was not
    // touched.
    EXPECT_FALSE(text_field(hands, go_to_title, "a_min")->valid);
    EXPECT_FALSE(text_field(hands, go_to_title, "a_max")->valid);
    // Mending the other end clears both.
    type_into("a_max", "6");
    EXPECT_EQ(reason("a_min"), "");
    EXPECT_TRUE(text_field(hands, go_to_title, "a_min")->valid);
    type_into("iterations", "17");
    EXPECT_EQ(reason("iterations"), "expected an even number from 0 to 65536");
    type_into("contrast", "");
    EXPECT_EQ(reason("contrast"), "empty: a number is needed");

    // OK refuses while a field is refused, and puts the keyboard in the first one.
    ASSERT_TRUE(click_button(hands, go_to_title, "OK"));
    ASSERT_TRUE(hands.wait_idle(go_to_title));
    EXPECT_TRUE(hands.has_window(go_to_title));
    // The ends of a were mended, so of the two fields still refused, iterations comes before
    // contrast.
    EXPECT_EQ(focused_view(hands, go_to_title), "iterations");
    // That nothing happened cannot be waited for as an event; once the main window is idle, a view
    // sent by OK would have arrived.
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(shown(), before);

    // Ctrl+G in the open dialog, as in the main window, keeps what was typed.
    hands.key(go_to_title, 'g', B_CONTROL_KEY);
    // The dialog hands the shortcut to the main window, which brings the dialog up again.
    ASSERT_TRUE(hands.wait_idle(go_to_title));
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(field_text("a_min"), "5");
    // The texts stay, but the keyboard returns from iterations to the first field, as on opening.
    EXPECT_EQ(focused_view(hands, go_to_title), "a_min");

    ASSERT_TRUE(click_button(hands, go_to_title, "Cancel"));
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    open_with_ctrl_g();
    EXPECT_EQ(field_text("a_min"), "2") << "opened again, it shows the view";
    type_into("a_min", "3");
    // Escape and the close box are each tried with a changed text, so a path that applied it would
    // show in the view at the end.
    hands.key(go_to_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    open_with_ctrl_g();
    type_into("a_min", "3");
    hands.close(go_to_title);
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    // OK on what it opened with is no change.
    open_with_ctrl_g();
    hands.key(go_to_title, B_ENTER);
    ASSERT_TRUE(hands.wait_window_gone(go_to_title));
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(computations_started.load(), computations) << "nothing was computed again";
}

TEST_F(go_to_test,
       a_region_the_image_no_longer_resolves_once_ok_is_pressed_is_refused_in_an_alert) {
    // The narrowest region of a from 3 that resolves at the image's 384 columns, which 1500 do
    // not.
    lyap_view narrow = shown();
    // Doubling overshoots the narrowest width by less than two times, while 1499 columns are about
    // 3.9 times 384. What just resolves at 384 is therefore still too narrow at 1499.
    double steps = 1;
    for (; steps < 1e6; steps *= 2) {
        narrow.a_min = 3.0;
        narrow.a_max = 3.0 + steps * (std::nextafter(3.0, 4.0) - 3.0);
        if (read_go_to(go_to_texts_of(narrow), narrow, 384, 384).view) break;
    }
    // Makes sure of the test's premise before the dialog comes into it.
    ASSERT_FALSE(read_go_to(go_to_texts_of(narrow), narrow, 1499, 384).view);
    const go_to_texts texts = go_to_texts_of(narrow);

    // set_fit is called directly from the test's thread, so the window is locked around it.
    window->Lock();
    window->set_fit(true);
    window->Unlock();
    wait_done();
    // Taken after fitting is on and its computation done, so a later difference comes from the
    // resize.
    const lyap_view before = shown();
    open_with_ctrl_g();
    type_into("a_min", texts[0]);
    type_into("a_max", texts[1]);
    // At the present size the region is accepted, so the refusal further down can come only from
    // the size at the time of OK.
    EXPECT_EQ(reason("a_min"), "");
    // The window grows while the dialog is open.
    hands.resize(main_title, 1500, static_cast<int>(view_top) + 384);
    wait_done();
    // The image must have grown with the window, or the region would still resolve and no alert
    // would come.
    ASSERT_GE(size_x, 1499);
    // Growing the window changes the view too, so the refused Go To is measured against this view
    // and not the earlier one.
    const lyap_view resized = shown();
    ASSERT_TRUE(click_button(hands, go_to_title, "OK"));
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    std::string said;
    // The cast relies on the window under alert_title being a BAlert; the text is copied before
    // the window closes.
    hands.with_window(alert_title, [&](BWindow &w) { said = static_cast<BAlert &>(w).Text(); });
    EXPECT_EQ(said, "Go To: a min: too narrow: neighbouring columns would share rates");
    hands.key(alert_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(alert_title));
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(shown(), resized);
    EXPECT_NE(resized, before);
}

}  // namespace
