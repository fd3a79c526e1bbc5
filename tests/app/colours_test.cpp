// The colouring of the view as a person changes it: the Colours window, the Palette menu, Back and
// Forward, and a coloured image saved, copied as a command and opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "engine/colour_presets.h"
#include "platform/controls/colour_picker.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/window.h"
#include "platform/testing/colour_driver.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/app/test_files.h"
#include "tests/model/window_names.h"
#include "tests/support/child_process.h"
#include "tools/render_options.h"
#include "view/colours_window.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Adds to the running program the three things these tests compare after a change: the colouring
// the Colours window holds, the pixels on screen and the marked palette. A test acts, calls
// settle, then compares them.
class colours_test : public running_program {
  protected:
    // Copies the colouring out while with_window gives access, so the caller can compare it
    // afterwards without holding up the program.
    colouring in_window() {
        colouring c;
        hands.with_window(main_title,
                          [&](BWindow &) { c = window->view->colour_window->edited(); });
        return c;
    }
    // The image's pixels as the window shows them, below the rows of the status text.
    std::vector<std::uint32_t> screen() {
        const picture p = hands.screenshot(main_title);
        // Skips the menu bar above the view and the view's first 16 rows. With view_top at 20,
        // first is 36 and the copy starts 36 full rows into the picture, as the pixels lie row
        // after row.
        const int first = static_cast<int>(view_top) + 16;
        return {p.pixels.begin() + std::ptrdiff_t(first) * p.width, p.pixels.end()};
    }

    void open_colours() {
        hands.key(main_title, 'k', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_for_window(colours_title));
        ASSERT_TRUE(hands.wait_idle(colours_title));
    }
    // The Colours window has handled what it was given, the main window what it sent, and the
    // view has drawn the result.
    void settle() {
        // The order matters: the Colours window sends its changes to the main window, so waiting
        // for the main window first could find it idle before the message arrives. The pulses then
        // give the view time to draw.
        ASSERT_TRUE(hands.wait_idle(colours_title));
        ASSERT_TRUE(hands.wait_idle(main_title));
        ASSERT_TRUE(hands.wait_pulses(main_title, 2));
    }
    void back() {
        hands.key(main_title, B_LEFT_ARROW, B_COMMAND_KEY);
        settle();
    }
    void forward() {
        hands.key(main_title, B_RIGHT_ARROW, B_COMMAND_KEY);
        settle();
    }
    std::string marked_palette() {
        std::string label;
        hands.with_window(main_title, [&](BWindow &w) {
            const BMenu *bar = static_cast<BMenu *>(w.FindView("MB"));
            // Finds the palette menu through one of its items, then asks that menu for its marked
            // one. The result stays empty when none is marked, which is what a gradient colouring
            // should give.
            if (const BMenuItem *item = bar->FindItem("Palette1")->Menu()->FindMarked())
                label = item->Label();
        });
        return label;
    }
};

// The reference leads into the preset itself, so a test that needs a variation copies it first.
const colouring &preset(const char *name) {
    const colour_preset *found = find_colour_preset(name);
    EXPECT_NE(found, nullptr) << name;
    return found->colours;
}

TEST_F(colours_test, EachChangeInTheColoursWindowRecoloursAndIsAStepOfBack) {
    open_colours();
    // Taken before the first change and compared at the end: recolouring has to work from the
    // values already computed.
    const std::int32_t computations = computations_started.load();
    const lyap_view start = shown();
    std::vector<std::vector<std::uint32_t>> screens{screen()};
    // Both lists grow together: index 0 is the start and index i the state after the i-th change,
    // which the walks back and forward rely on.
    std::vector<colouring> steps{start.colours};

    ASSERT_TRUE(pick_menu_item(hands, colours_title, "Preset", "Markus"));
    settle();
    steps.push_back(preset("Markus"));
    screens.push_back(screen());
    ASSERT_TRUE(pick_menu_item(hands, colours_title, "Mapping", "Exp"));
    settle();
    // Each expected colouring is the previous one with a single field changed, so a control that
    // disturbed another field would fail the full comparison.
    steps.push_back(steps.back());
    steps.back().mapping = colour_mapping::exp;
    screens.push_back(screen());
    ASSERT_TRUE(click_check_box(hands, colours_title, "Relief"));
    settle();
    steps.push_back(steps.back());
    // Ticking the box is expected to set the strength to 0.5 and leave the other relief values
    // alone.
    steps.back().relief.strength = 0.5;
    screens.push_back(screen());
    // A stop dragged along its strip, and its colour dragged in the picker: one step each.
    const std::optional<BPoint> handle = stop_handle(hands, colours_title, "order", 1);
    const std::optional<BPoint> place = strip_point(hands, colours_title, "order", 0.4);
    ASSERT_TRUE(handle && place);
    // Keeps the handle's own height, so the drag runs straight along the strip.
    hands.drag(colours_title, *handle, BPoint(place->x, handle->y));
    settle();
    steps.push_back(steps.back());
    // Where the stop lands depends on whole pixels, so the exact position is read from the window
    // and then held to within 0.01 of the 0.4 aimed at.
    steps.back().order[1].position = in_window().order[1].position;
    EXPECT_NEAR(steps.back().order[1].position, 0.4, 0.01);
    screens.push_back(screen());
    // The picker acts on the stop just dragged, so this must follow that drag; the red goes from
    // near one end of its track to near the other.
    ASSERT_TRUE(
        drag_track(hands, colours_title, "stop colour", BColourPicker::channel::red, 0.9, 0.1));
    settle();
    steps.push_back(steps.back());
    steps.back().order[1].colour = in_window().order[1].colour;
    // The expected colour was read from the window itself, so without this check a drag that did
    // nothing would pass.
    EXPECT_NE(steps.back().order[1].colour, steps[steps.size() - 2].order[1].colour);
    screens.push_back(screen());

    EXPECT_EQ(shown().colours, steps.back());
    EXPECT_EQ(in_window(), steps.back()) << "the window shows the colouring it set";
    // Neighbouring images must differ, or the walk below could match its pictures without anything
    // having moved.
    for (std::size_t i = 1; i < screens.size(); ++i)
        EXPECT_NE(screens[i], screens[i - 1]) << "step " << i << " changed the image";
    // Going back, each step shows its colouring and its image again; forward, the same.
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        back();
        EXPECT_EQ(shown().colours, steps[i]);
        EXPECT_EQ(in_window(), steps[i]) << "the Colours window follows Back";
        EXPECT_EQ(screen(), screens[i]);
    }
    // Compares the whole view, not the colouring alone: going back must not have touched the
    // region, the iterations or anything else.
    EXPECT_EQ(shown(), start);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        forward();
        EXPECT_EQ(shown().colours, steps[i]);
        EXPECT_EQ(screen(), screens[i]);
    }
    EXPECT_EQ(computations_started.load(), computations) << "no step computed anything";
}

// The default colouring has no gradients: any change in the window starts from the first
// gradient preset's, which the strips show meanwhile.
TEST_F(colours_test, TheFieldsTakeGoodTextOnEnterAndAChangeOfTheDefaultStartsFromMarkus) {
    open_colours();
    ASSERT_TRUE(replace_text(hands, colours_title, "cycles", "3"));
    // Typing alone does not apply the text; Enter sends it.
    hands.key(colours_title, B_ENTER);
    settle();
    colouring expected = preset("Markus");
    expected.cycles = 3;
    EXPECT_EQ(shown().colours, expected);
    ASSERT_TRUE(replace_text(hands, colours_title, "nan colour", "#FF00aa"));
    hands.key(colours_title, B_ENTER);
    settle();
    // The hexadecimal digits are taken in either case: FF is 255, 00 is 0 and aa is 170.
    expected.nan_colour = {255, 0, 170};
    EXPECT_EQ(shown().colours, expected);
    // Text that is no value is marked and changes nothing.
    const std::int32_t computations = computations_started.load();
    // 1025 is a well-formed number refused for its size, and #12345 has five digits where a colour
    // takes six. The expected colouring stays that of the last good entry in both rounds.
    for (const auto &[field, text] : {std::pair{"cycles", "1025"}, {"nan colour", "#12345"}}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(replace_text(hands, colours_title, field, text));
        hands.key(colours_title, B_ENTER);
        settle();
        const std::optional<text_field_facts> facts = text_field(hands, colours_title, field);
        ASSERT_TRUE(facts.has_value());
        EXPECT_FALSE(facts->valid);
        EXPECT_EQ(shown().colours, expected);
    }
    EXPECT_EQ(computations_started.load(), computations);
}

// The strips show each gradient in its own colours: its stops' colours at its ends, as the image
// has them for the exponents at the ends of the gradient.
TEST_F(colours_test, TheStripsShowTheGradientsInTheirOwnColours) {
    open_colours();
    ASSERT_TRUE(pick_menu_item(hands, colours_title, "Preset", "Markus"));
    settle();
    const colouring &markus = preset("Markus");
    const picture shown = hands.screenshot(colours_title);
    for (const auto &[name, stops] : {std::pair{"order", markus.order}, {"chaos", markus.chaos}}) {
        SCOPED_TRACE(name);
        const std::optional<gradient_strip_facts> strip =
            gradient_strip(hands, colours_title, name);
        ASSERT_TRUE(strip.has_value());
        // Packs a colour the way a screenshot holds its pixels, red highest: 255, 0, 170 becomes
        // 0xff00aa.
        const auto word = [](rgb_triple c) {
            return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
        };
        // The middle row of the strip, read at its first and last columns, where the colour must
        // be exactly that of the end stops with no blending.
        const int y = static_cast<int>((strip->row.top + strip->row.bottom) / 2);
        EXPECT_EQ(shown.at(static_cast<int>(strip->row.left), y), word(stops.front().colour));
        EXPECT_EQ(shown.at(static_cast<int>(strip->row.right), y), word(stops.back().colour));
        // Stops the test on a different count, since the loop indexes both lists.
        ASSERT_EQ(strip->stops.size(), stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i)
            EXPECT_EQ(strip->stops[i].position, stops[i].position);
    }
}

TEST_F(colours_test, APaletteIsTheDefaultColouringAgainAndAGradientMarksNone) {
    EXPECT_EQ(marked_palette(), "Palette1");
    // Kept from before the gradient, to show later that choosing the palette restores the very
    // same pixels.
    const std::vector<std::uint32_t> palette_screen = screen();
    open_colours();
    ASSERT_TRUE(pick_menu_item(hands, colours_title, "Preset", "Markus"));
    settle();
    EXPECT_EQ(marked_palette(), "") << "a gradient colouring is none of the palettes";
    // Palette 0 is still the view's palette under the gradient, so this choice changes the
    // colouring alone; it must not be ignored as a palette already in force.
    hands.post(main_title, MSG_PALETTE_0);
    settle();
    EXPECT_TRUE(shown().colours.is_default());
    EXPECT_TRUE(in_window().is_default());
    EXPECT_EQ(marked_palette(), "Palette1");
    EXPECT_EQ(screen(), palette_screen) << "the same palette, recoloured with no computation";
    back();
    EXPECT_EQ(shown().colours, preset("Markus")) << "the palette's choice was a step";
    // Codes count from 0 and labels from 1, so this one is marked as Palette3.
    hands.post(main_title, MSG_PALETTE_2);
    wait_done();
    EXPECT_EQ(shown().palette, 2);
    EXPECT_TRUE(shown().colours.is_default());
    EXPECT_EQ(marked_palette(), "Palette3");
}

TEST_F(colours_test, ACopiedCommandAndASavedImageCarryTheColouringAndOpenToIt) {
    lyap_view coloured = shown();
    coloured.colours = preset("Markus");
    coloured.colours.mapping = colour_mapping::equalise;
    coloured.colours.cycles = 2;
    coloured.colours.relief = {200.0, 30.0, 0.25};
    // Sets the view directly rather than through the controls, as this test is about carrying a
    // colouring out of the program and back in.
    hands.with_window(main_title, [&](BWindow &) { window->view->show_view(coloured); });
    settle();
    const std::vector<std::uint32_t> coloured_screen = screen();

    // The copied command, run by a shell as a person pastes it, writes kestrova.png.
    hands.post(main_title, MSG_COPY_COMMAND);
    // The command is posted and handled later, so the clipboard has to be waited for.
    ASSERT_TRUE(hands.wait_until([&] { return !hands.clipboard().empty(); }));
    const std::string command = hands.clipboard();
    ASSERT_TRUE(command.starts_with("kestrova-render ")) << command;
    kestrova_test::launch_options shell;
    // Cuts the 15 letters of "kestrova-render" and puts the built program's path in their place.
    // The space after the name stays, so the options follow as they were copied, still quoted for
    // the shell.
    shell.args = {"/bin/sh", "-c", fs::path(KESTROVA_RENDER).string() + command.substr(15)};
    // The command writes kestrova.png to the directory it runs in, so this puts it beside the
    // saved image.
    shell.directory = folder.string();
    const kestrova_test::run_result ran = kestrova_test::run(shell, std::chrono::seconds(120));
    ASSERT_TRUE(ran.ok) << command << ": " << ran.err;
    send_path(B_SAVE_REQUESTED, folder / "saved.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    // Compares the files byte for byte, so whatever they record besides the pixels has to agree as
    // well.
    EXPECT_EQ(file_bytes(folder / "saved.png"), file_bytes(folder / "kestrova.png"))
        << "Save writes what the copied command renders";

    // Moves to another palette and the default colouring first; otherwise opening the image could
    // do nothing and the checks below would still pass.
    hands.post(main_title, MSG_PALETTE_1);
    wait_done();
    ASSERT_TRUE(shown().colours.is_default());
    send_path(B_REFS_RECEIVED, folder / "saved.png");
    // Opening may compute the image anew, so the end of that is awaited before settle lets both
    // windows catch up.
    wait_done();
    settle();
    EXPECT_EQ(shown().colours, coloured.colours);
    EXPECT_EQ(in_window(), coloured.colours);
    EXPECT_EQ(screen(), coloured_screen);
}

}  // namespace
