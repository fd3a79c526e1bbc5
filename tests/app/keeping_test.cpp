// What a person keeps of a view: saving and opening images, the history of views, the render
// command on the clipboard, and the keys that do these.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "app/program_options.h"
#include "app/view_history.h"
#include "engine/jfractal.h"
#include "platform/app/message.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/app/test_files.h"
#include "tests/model/window_names.h"
#include "tests/support/child_process.h"
#include "tools/image_writers.h"
#include "tools/render.h"
#include "tools/render_image.h"
#include "tools/render_options.h"
#include "tools/view_parameters.h"
#include "view/relayed_label.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An opened view with the skew terms of saved: an image keeps no skew terms, so an opened one
// equals the saved view in all but those.
lyap_view with_skews_of(lyap_view opened, const lyap_view &saved) {
    opened.morph_skew_x = saved.morph_skew_x;
    opened.morph_skew_y = saved.morph_skew_y;
    opened.first_x_skew_x = saved.first_x_skew_x;
    opened.first_x_skew_y = saved.first_x_skew_y;
    return opened;
}

// Runs kestrova-render itself with the arguments; empty when it succeeded, else what it said.
std::string kestrova_render(std::vector<std::string> args) {
    kestrova_test::launch_options render;
    // The program's path goes in front of the arguments, so callers pass the arguments alone,
    // without a program name.
    args.insert(args.begin(), KESTROVA_RENDER);
    render.args = std::move(args);
    // After two minutes the run counts as failed, so a render that hangs cannot hold up the tests
    // for good.
    const kestrova_test::run_result done = kestrova_test::run(render, std::chrono::seconds(120));
    return done.ok ? std::string() : "kestrova-render failed: " + done.err;
}

// The helpers pair an action with wait_done, so a test can read the view and the pixels as soon as
// a helper returns. Saved and opened files go in the fixture's folder, which starts out empty;
// some tests count what is in it.
class keeping_test : public running_program {
  protected:
    // The image's pixels as the window shows them, below the rows the status text takes: at the
    // top, and along the baseline at 50 that a zoom moves the pen to.
    std::vector<std::uint32_t> image_rows() {
        // Taken from the screen and not from the view's bitmap, so the comparison also covers
        // palette and drawing.
        const picture p = hands.screenshot(main_title);
        std::vector<std::uint32_t> rows;
        for (int y = static_cast<int>(view_top) + 64; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) rows.push_back(p.at(x, y));
        return rows;
    }

    // Drags a band of 100 by 100 pixels whose corner is 40 pixels into the image.
    void zoom() {
        hands.drag(main_title, BPoint(40, view_top + 40), BPoint(140, view_top + 140));
        wait_done();
    }

    void zoom_out() {
        hands.click(main_title, BPoint(100, view_top + 100), B_SHIFT_KEY);
        wait_done();
    }

    // For commands that lead to a new image. A save changes no image, so the tests wait for the
    // window to be idle after it instead.
    void command(std::uint32_t what) {
        hands.post(main_title, what);
        wait_done();
    }

    // The label must be that of an existing item, since the item found is used without a check.
    bool item_enabled(const char *label) {
        bool enabled = false;
        hands.with_window(main_title, [&](BWindow &w) {
            enabled = static_cast<BMenu *>(w.FindView("MB"))->FindItem(label)->IsEnabled();
        });
        return enabled;
    }
};

TEST_F(keeping_test, a_saved_image_is_kestrova_renders_and_opens_to_the_same_view_and_pixels) {
    zoom();
    // A palette other than the start-up one, so that opening has more than the region to restore.
    hands.post(main_title, MSG_PALETTE_2);
    wait_done();
    const lyap_view saved = shown();
    const std::vector<std::uint32_t> saved_pixels = image_rows();
    send_path(B_SAVE_REQUESTED, folder / "view.png");
    // The file is read further down, so the window has to be through with the save first.
    ASSERT_TRUE(hands.wait_idle(main_title));

    // The bytes kestrova-render writes for the same view, size and workers.
    render_options options;
    options.view = saved;
    options.width = size_x;
    options.height = size_y;
    options.threads = cpucount;
    // The command is split at blanks, with no regard to quoting, so this works for a folder whose
    // path has no blank in it.
    std::istringstream line(render_command_line(options, (folder / "expected.png").string()));
    std::vector<std::string> args{std::istream_iterator<std::string>(line),
                                  std::istream_iterator<std::string>()};
    // Drops the program's name, in whose place kestrova_render puts the path of the built program.
    args.erase(args.begin());
    ASSERT_EQ(kestrova_render(args), "");
    EXPECT_EQ(file_bytes(folder / "view.png"), file_bytes(folder / "expected.png"));
    // The two are view.png and expected.png; a temporary file left by the save would make a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "no temporary file is left";

    command(MSG_TYPE_LYAPUNOV);
    // Were the view still the saved one, an Open that did nothing would pass the checks below.
    ASSERT_NE(shown(), saved);
    send_path(B_REFS_RECEIVED, folder / "view.png");
    wait_done();
    EXPECT_EQ(with_skews_of(shown(), saved), saved);
    EXPECT_EQ(image_rows(), saved_pixels);
    hands.with_window(main_title, [&](BWindow &w) {
        auto *bar = static_cast<BMenu *>(w.FindView("MB"));
        // MSG_PALETTE_2 belongs to the item labelled Palette3: the labels count one ahead of the
        // commands.
        EXPECT_TRUE(bar->FindItem("Palette3")->IsMarked());
        EXPECT_TRUE(bar->FindItem("16")->IsMarked());
    });
}

TEST_F(keeping_test, a_save_that_cannot_be_written_says_why_and_leaves_no_file) {
    send_path(B_SAVE_REQUESTED, folder / "no such folder" / "view.png");
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    hands.key(alert_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(alert_title));
    // An empty folder shows that neither an image, nor a temporary file, nor the absent folder
    // itself was made.
    EXPECT_TRUE(fs::is_empty(folder));
}

// Open reads an image up to its pixels and no further: one whose image data is cut short after
// its first bytes opens to its view as the whole image does.
TEST_F(keeping_test, an_image_opens_to_its_view_without_reading_its_pixels) {
    zoom();
    const lyap_view saved = shown();
    send_path(B_SAVE_REQUESTED, folder / "view.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    const std::string whole = file_bytes(folder / "view.png");
    // In a PNG file the four letters IDAT are followed by that chunk's data, so 16 bytes from the
    // name keep the letters and 12 bytes of data.
    std::ofstream(folder / "cut.png", std::ios::binary) << whole.substr(0, whole.find("IDAT") + 16);

    command(MSG_TYPE_LYAPUNOV);
    ASSERT_NE(shown(), saved);
    send_path(B_REFS_RECEIVED, folder / "cut.png");
    wait_done();
    EXPECT_EQ(with_skews_of(shown(), saved), saved);
}

// Files that hold no view of ours: each gets an alert, and the view stays as it was.
TEST_F(keeping_test, an_image_that_holds_no_view_gets_an_alert_and_changes_nothing) {
    // Four grey pixels make a valid 2 by 2 PNG, so what is refused is the absence of a view and
    // not a broken file.
    const unsigned char grey[4] = {0, 80, 160, 240};
    std::FILE *foreign = std::fopen((folder / "foreign.png").c_str(), "wb");
    ASSERT_NE(foreign, nullptr);
    ASSERT_EQ(write_png_grey(foreign, grey, 2, 2), "");
    std::fclose(foreign);
    send_path(B_SAVE_REQUESTED, folder / "whole.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    // Cutting 20 bytes before the name IDAT removes the 4 bytes of its length and the last 16 of
    // the chunk before it: 12 of data and the 4 of its checksum.
    const std::string whole = file_bytes(folder / "whole.png");
    // Cut within the view's chunks: what follows them is not read.
    std::ofstream(folder / "damaged.png", std::ios::binary)
        << whole.substr(0, whole.find("IDAT") - 20);

    // Away from the start-up view, so that a failed open which reset the view would be noticed.
    zoom();
    const lyap_view before = shown();
    const std::vector<std::uint32_t> pixels = image_rows();
    // The last name was never written, so it stands for a path with no file behind it.
    for (const char *name : {"foreign.png", "damaged.png", "missing.png"}) {
        SCOPED_TRACE(name);
        // The same files arrive by both messages that can bring a path, and each must end in one
        // alert that Escape closes.
        for (const std::uint32_t how : {B_REFS_RECEIVED, B_SIMPLE_DATA}) {
            send_path(how, folder / name);
            ASSERT_TRUE(hands.wait_for_window(alert_title));
            hands.key(alert_title, B_ESCAPE);
            ASSERT_TRUE(hands.wait_window_gone(alert_title));
            wait_done();
            EXPECT_EQ(shown(), before);
            EXPECT_EQ(image_rows(), pixels);
        }
    }
}

// Each action, and where Back and Forward can go after it.
struct history_case {
    const char *action;
    bool back;
    bool forward;
};

TEST_F(keeping_test, back_and_forward_step_through_the_changes_of_region) {
    send_path(B_SAVE_REQUESTED, folder / "start.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_FALSE(item_enabled("Back"));
    EXPECT_FALSE(item_enabled("Forward"));

    // These two lists and the index mirror the history the program should hold. At each point
    // seen[at] is the view on screen, and the entries after it are those Forward would reach.
    std::vector<lyap_view> seen{shown()};
    std::vector<std::vector<std::uint32_t>> pictures{image_rows()};
    std::size_t at = 0;
    // The index runs 1, 2, 2, 3 for the first four actions. Open makes two steps, to 5; then back
    // 4, back 3, forward 4, zoom 5, back 4 and forward 5. The last zoom drops the older entry 5,
    // so the final forward has nothing beyond it.
    const history_case cases[] = {
        {"zoom", true, false},  {"zoom out", true, false}, {"iterations", true, false},
        {"reset", true, false}, {"open", true, false},     {"back", true, true},
        {"back", true, true},   {"forward", true, true},   {"zoom", true, false},
        {"back", true, true},   {"forward", true, false},
    };
    for (const history_case &c : cases) {
        const std::string action = c.action;
        SCOPED_TRACE(action);
        if (action == "zoom") zoom();
        if (action == "zoom out") zoom_out();
        if (action == "iterations") command(MSG_ITER_64);
        if (action == "reset") command(MSG_TYPE_LYAPUNOV);
        if (action == "open") {
            zoom();  // away from the start-up view, to which the image brings it back
            // Shortening the lists to the new index first drops the entries Forward could have
            // reached, as a new step does in the program. The image opened next is a step of its
            // own, added by the last branch.
            seen.resize(++at);
            pictures.resize(at);
            seen.push_back(shown());
            pictures.push_back(image_rows());
            send_path(B_REFS_RECEIVED, folder / "start.png");
            wait_done();
        }
        if (action == "back") {
            // B_COMMAND_KEY is the key the menu shows as Alt.
            hands.key(main_title, B_LEFT_ARROW, B_COMMAND_KEY);
            wait_done();
            --at;
            EXPECT_EQ(shown(), seen[at]);
            EXPECT_EQ(image_rows(), pictures[at]) << "the same bytes on screen";
        } else if (action == "forward") {
            hands.key(main_title, B_RIGHT_ARROW, B_COMMAND_KEY);
            wait_done();
            ++at;
            EXPECT_EQ(shown(), seen[at]);
            EXPECT_EQ(image_rows(), pictures[at]);
        } else if (action == "iterations") {
            // Not a step: the step's view follows what is shown.
            seen[at] = shown();
            pictures[at] = image_rows();
        } else {
            // Zooms, the reset and the opened image end here: whatever lay ahead is dropped and
            // the new view becomes the last entry.
            seen.resize(++at);
            pictures.resize(at);
            seen.push_back(shown());
            pictures.push_back(image_rows());
        }
        EXPECT_EQ(item_enabled("Back"), c.back);
        EXPECT_EQ(item_enabled("Forward"), c.forward);
    }
}

// The capacity counts views, the present one included. 1500 steps make 1501 views with a_min from
// the default up to 1500; the newest 1001 run from 500 to 1500, so Back works 1000 times and ends
// at 500.
TEST(view_history, keeps_its_newest_steps_up_to_its_capacity) {
    lyap_view v;
    view_history history(v, 1001);
    for (int i = 1; i <= 1500; ++i) {
        lyap_view next = v;
        next.a_min = i;
        history.step(v, next);
        v = next;
    }
    int steps = 0;
    // back takes the view being left and gives nothing once the oldest one is reached, which ends
    // the loop.
    while (const std::optional<lyap_view> back = history.back(v)) {
        v = *back;
        ++steps;
    }
    EXPECT_EQ(steps, 1000);
    EXPECT_EQ(v.a_min, 500.0);
}

struct burst_case {
    const char *name;
    // Each step's time in milliseconds, and whether it is a navigation step; a negative time is
    // a Back before the step at its absolute value.
    std::vector<std::pair<int, bool>> steps;
    // Fewer than the steps above when some of them were joined into one.
    int back_steps;  // how many times Back goes back from the last view
};

class burst_test : public ::testing::TestWithParam<burst_case> {};

// The times are handed to navigate as arguments, so the half second is tested without waiting for
// it.
TEST_P(burst_test, steps_within_half_a_second_of_each_other_are_one) {
    const auto start = std::chrono::steady_clock::time_point{};
    lyap_view v;
    view_history history(v);
    int moved = 0;
    for (const auto &[ms, navigation] : GetParam().steps) {
        // value() throws when there is nothing to go back to, so a case with a Back needs a step
        // before it.
        if (ms < 0) v = history.back(v).value();
        lyap_view next = v;
        // The counter gives each step a view of its own, 101, 102 and so on, none of them the
        // start-up one, so two steps can be told apart.
        next.a_min = 100 + ++moved;
        if (navigation) {
            history.navigate(v, next, start + std::chrono::milliseconds(std::abs(ms)));
        } else {
            // A plain step takes no time, and it must also end the burst before it.
            history.step(v, next);
        }
        v = next;
    }
    int steps = 0;
    while (const std::optional<lyap_view> back = history.back(v)) {
        v = *back;
        ++steps;
    }
    EXPECT_EQ(steps, GetParam().back_steps);
    // The number alone could be right with the wrong views kept; joined steps must still lead back
    // to where the burst began.
    EXPECT_EQ(v.a_min, lyap_view{}.a_min) << "Back ends at the first view";
}

// In gaps_measured_between_steps the whole lasts 1200 ms but no gap exceeds 400, so it is one
// step. In a_pause 499 joins 0, while 1000 comes 501 ms after it and starts a second. In
// after_back the last step is 100 ms after the one at 600, but the Back between them keeps it
// apart, which leaves two.
INSTANTIATE_TEST_SUITE_P(
    history, burst_test,
    ::testing::Values(burst_case{"close_steps", {{0, true}, {100, true}, {200, true}}, 1},
                      burst_case{"gaps_measured_between_steps",
                                 {{0, true}, {400, true}, {800, true}, {1200, true}},
                                 1},
                      burst_case{"a_pause", {{0, true}, {499, true}, {1000, true}}, 2},
                      burst_case{"a_band_between", {{0, true}, {100, false}, {200, true}}, 3},
                      burst_case{"after_back", {{0, true}, {600, true}, {-700, true}}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The words of a command line with no quoting in it.
std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

TEST_F(keeping_test, the_copied_command_renders_the_shown_image) {
    zoom();
    hands.post(main_title, MSG_PALETTE_3);
    wait_done();
    const lyap_view view = shown();
    hands.key(main_title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
    // The clipboard is the display thread's, which takes the text after the window hands it on.
    ASSERT_TRUE(hands.wait_until([&] { return !hands.clipboard().empty(); }));
    const std::vector<std::string> command = words(hands.clipboard());
    // Guards front, back and the ranges below, which leave out the first and the last word.
    ASSERT_GE(command.size(), 2u);
    EXPECT_EQ(command.front(), "kestrova-render");
    EXPECT_EQ(command.back(), "kestrova.png");

    // Read by the renderer's own parser, so the copied options are checked as kestrova-render
    // would take them, without the program's name.
    const parse_outcome parsed =
        parse_render_options(std::vector<std::string>(command.begin() + 1, command.end()), 1);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.width, size_x);
    EXPECT_EQ(parsed.options.height, size_y);
    EXPECT_EQ(parsed.options.threads, cpucount);
    lyap_view rendered = parsed.options.view;
    // The command carries no skew terms, so they are filled in from the shown view before the two
    // are compared whole.
    rendered.morph_skew_x = view.morph_skew_x;
    rendered.morph_skew_y = view.morph_skew_y;
    rendered.first_x_skew_x = view.first_x_skew_x;
    rendered.first_x_skew_y = view.first_x_skew_y;
    EXPECT_EQ(rendered, view);

    // Rendered, it is the image Save writes.
    send_path(B_SAVE_REQUESTED, folder / "saved.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    // The first word is the program's name and the last the output's; that one is replaced so the
    // image lands in the test's folder.
    std::vector<std::string> args(command.begin() + 1, command.end() - 1);
    args.push_back((folder / "command.png").string());
    ASSERT_EQ(kestrova_render(args), "");
    EXPECT_EQ(file_bytes(folder / "command.png"), file_bytes(folder / "saved.png"));
}

// A sequence written as a text is kept as typed by Save, Open and the copied command, whose
// quoting a real shell takes back.
TEST_F(keeping_test, a_sequence_text_is_kept_by_save_open_and_the_copied_command) {
    // Three times ab and then b twice: ABABAB and BB, which is the ABABABBB expected below.
    ASSERT_TRUE(replace_text(hands, panel_title, "sequence", "(ab)3 b2"));
    hands.key(panel_title, B_ENTER);
    // Enter is taken in the panel, which passes the sequence on, so the panel is waited for first
    // and the image after it.
    ASSERT_TRUE(hands.wait_idle(panel_title));
    wait_done();
    const lyap_view typed = shown();
    ASSERT_EQ(typed.sequence, "ABABABBB");
    ASSERT_EQ(typed.sequence_text, "(ab)3 b2");

    hands.key(main_title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
    ASSERT_TRUE(hands.wait_until([&] { return !hands.clipboard().empty(); }));
    const std::string line = hands.clipboard();
    // The text has a blank and parentheses in it, which a shell would take apart without the
    // quotes.
    EXPECT_NE(line.find(" --sequence '(ab)3 b2' "), std::string::npos) << line;
    kestrova_test::launch_options shell;
    // Everything from the first blank on is kept as copied, and just the program's name gives way
    // to the path of the built program. The line goes to the shell as one text, so that the shell
    // does the unquoting.
    shell.args = {"/bin/sh", "-c", std::string(KESTROVA_RENDER) + line.substr(line.find(' '))};
    // The command names its output kestrova.png without a folder, so the shell has to run in the
    // one looked at below.
    shell.directory = folder.string();
    const kestrova_test::run_result rendered = kestrova_test::run(shell, 120s);
    ASSERT_TRUE(rendered.ok) << rendered.err;
    send_path(B_SAVE_REQUESTED, folder / "saved.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(file_bytes(folder / "kestrova.png"), file_bytes(folder / "saved.png"));

    command(MSG_TYPE_LYAPUNOV);
    // The field has gone back to the start-up text, so the text found at the end must have come
    // from the opened image.
    ASSERT_EQ(text_field(hands, panel_title, "sequence")->text, "AB");
    send_path(B_REFS_RECEIVED, folder / "saved.png");
    wait_done();
    EXPECT_EQ(with_skews_of(shown(), typed), typed);
    // The typed text and not its expansion ABABABBB, which would give the same image.
    EXPECT_EQ(text_field(hands, panel_title, "sequence")->text, "(ab)3 b2");
}

TEST_F(keeping_test, the_menus_show_the_shortcuts_and_ctrl_q_quits) {
    hands.with_window(main_title, [&](BWindow &w) {
        auto *bar = static_cast<BMenu *>(w.FindView("MB"));
        EXPECT_EQ(bar->FindItem("Save Image\u2026")->ShortcutLabel(), "Ctrl+S");
        EXPECT_EQ(bar->FindItem("Open Image\u2026")->ShortcutLabel(), "Ctrl+O");
        EXPECT_EQ(bar->FindItem("Copy Render Command")->ShortcutLabel(), "Ctrl+Shift+C");
        EXPECT_EQ(bar->FindItem("Quit")->ShortcutLabel(), "Ctrl+Q");
        EXPECT_EQ(bar->FindItem("Back")->ShortcutLabel(), "Alt+Left");
        EXPECT_EQ(bar->FindItem("Forward")->ShortcutLabel(), "Alt+Right");
    });
    hands.key(main_title, 'q', B_CONTROL_KEY);
    // The program has ended here, so no window can be asked for anything after this.
    EXPECT_EQ(hands.wait_exit(), 0);
}

TEST_F(keeping_test, the_menus_shortcuts_work_from_the_panel_too) {
    zoom();
    // The keyboard is in the panel's Sequence field, which keeps its own Ctrl keys.
    const text_field_facts field = *text_field(hands, panel_title, "sequence");
    const BRect r = field.text_rect;
    // A click in the middle of the text puts the keyboard in the field, as a person would do it.
    hands.click(panel_title, BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    hands.key(panel_title, 'a', B_CONTROL_KEY);
    hands.key(panel_title, 'c', B_CONTROL_KEY);
    // Exactly the field's text: Ctrl+C without Shift belongs to the field and must not reach the
    // menu's command.
    ASSERT_TRUE(hands.wait_until([&] { return hands.clipboard() == "AB"; }));

    hands.key(panel_title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
    EXPECT_TRUE(hands.wait_until([&] { return hands.clipboard().starts_with("kestrova-render "); }))
        << hands.clipboard();
    hands.key(panel_title, B_LEFT_ARROW, B_COMMAND_KEY);
    ASSERT_TRUE(hands.wait_idle(panel_title));
    wait_done();
    // One zoom was made, so one Back from the panel leads to the start-up view.
    EXPECT_EQ(shown(), lyap_view{});
    // Each title is that of the file panel its shortcut opens; Escape closes it without a choice
    // of file.
    for (const std::string panel : {"Save", "Open"}) {
        hands.key(panel_title, panel == "Save" ? 's' : 'o', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_for_window(panel));
        hands.key(panel, B_ESCAPE);
        ASSERT_TRUE(hands.wait_window_gone(panel));
    }
    // The letters of the shortcuts were not typed into the field that held the keyboard.
    EXPECT_EQ(text_field(hands, panel_title, "sequence")->text, "AB");
    hands.key(panel_title, 'q', B_CONTROL_KEY);
    EXPECT_EQ(hands.wait_exit(), 0);
}

}  // namespace

namespace {

struct arguments_case {
    std::vector<std::string> args;
    int width;
    int height;
    std::string image;
    std::string error;  // the start of the one line, or empty
};

TEST(program_options, the_command_line_takes_a_size_an_image_help_and_version) {
    // 64 and 4096 are accepted while 63 and 4097 are refused, which pins both ends of the range.
    // The sizes in the refused entries are fillers: they are compared only where no error is
    // expected.
    const arguments_case cases[] = {
        {{}, 384, 384, "", ""},
        {{"--size", "64x4096"}, 64, 4096, "", ""},
        {{"view.png", "--size", "800x600"}, 800, 600, "view.png", ""},
        {{"--size=800x600"}, 800, 600, "", ""},
        {{"--size="}, 384, 384, "", "--size: expected WxH"},
        {{"--", "--odd.png"}, 384, 384, "--odd.png", ""},
        {{"--size", "63x100"}, 384, 384, "", "--size: expected WxH"},
        {{"--size", "100x4097"}, 384, 384, "", "--size: expected WxH"},
        {{"--size", "+100x100"}, 384, 384, "", "--size: expected WxH"},
        {{"--size", "100"}, 384, 384, "", "--size: expected WxH"},
        {{"--size"}, 384, 384, "", "--size: expected a value"},
        {{"--sise", "100x100"}, 384, 384, "", "unknown option '--sise'"},
        {{"a.png", "b.png"}, 384, 384, "a.png", "one IMAGE at most"},
    };
    for (const arguments_case &c : cases) {
        const program_options o = parse_program_options(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Compares as much of the message as the case gives. For a case without an error that is
        // an empty text, which matches whatever was said, so the next line checks that nothing
        // was.
        EXPECT_EQ(o.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(o.error.empty(), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(o.width, c.width);
            EXPECT_EQ(o.height, c.height);
            EXPECT_EQ(o.image, c.image);
        }
    }
    EXPECT_TRUE(parse_program_options({"--fit", "--size", "800x600"}).fit);
    // After "--" the same word is the name of an image and no longer an option.
    EXPECT_FALSE(parse_program_options({"--", "--fit"}).fit);
    EXPECT_TRUE(parse_program_options({"--help"}).help);
    EXPECT_TRUE(parse_program_options({"--version"}).version);
}

// Nine zooms into squares of 5 pixels stop where the pixels would share rates, and say so; the
// view reached then saves, copies, opens and renders like any other.
TEST_F(keeping_test, zooms_stop_at_the_limit_and_what_they_reach_saves_and_opens) {
    // A band of 5 out of 384 columns makes the region about 77 times narrower. Nine of those would
    // come to nearly 1e17 times, more than a double's 16 or so digits can tell apart, so the last
    // drags are refused on the way.
    for (int zooms = 0; zooms < 9; ++zooms) {
        hands.drag(main_title, BPoint(190, view_top + 190), BPoint(195, view_top + 195));
        wait_done();
    }
    const lyap_view deepest = shown();
    // A zoom past the limit would leave both ends of an axis equal; the limit has to stop before
    // that.
    EXPECT_LT(deepest.a_min, deepest.a_max);
    EXPECT_LT(deepest.b_min, deepest.b_max);
    std::string zoom_line;
    hands.with_window(panel_title, [&](BWindow &) { zoom_line = window->view->zoom_line->Text(); });
    EXPECT_TRUE(zoom_line.ends_with(", the deepest: pixels would share rates")) << zoom_line;
    // A magnification worked out from a region of no width would read as infinite.
    EXPECT_EQ(zoom_line.find("inf"), std::string::npos) << zoom_line;
    // One more is refused too, with no computation and the image as it was.
    const int started = computations_started.load();
    const std::vector<std::uint32_t> pixels = image_rows();
    hands.drag(main_title, BPoint(190, view_top + 190), BPoint(195, view_top + 195));
    wait_done();
    EXPECT_EQ(computations_started.load(), started);
    EXPECT_EQ(shown(), deepest);
    EXPECT_TRUE(image_rows() == pixels) << "the band is gone and the image stays";

    send_path(B_SAVE_REQUESTED, folder / "deep.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    ASSERT_TRUE(fs::exists(folder / "deep.png"));
    hands.key(main_title, 'c', B_CONTROL_KEY | B_SHIFT_KEY);
    ASSERT_TRUE(hands.wait_until([&] { return !hands.clipboard().empty(); }));
    std::vector<std::string> copied = words(hands.clipboard());
    ASSERT_GE(copied.size(), 2u);
    copied.erase(copied.begin());
    // The copied output name is replaced, so that the image lands beside the saved one.
    copied.back() = (folder / "command.png").string();
    EXPECT_EQ(kestrova_render(copied), "");
    EXPECT_TRUE(file_bytes(folder / "command.png") == file_bytes(folder / "deep.png"));
    // A third way to the same bytes: the view is taken from the saved image itself instead of from
    // options.
    EXPECT_EQ(
        kestrova_render({"--from", (folder / "deep.png").string(), (folder / "from.png").string()}),
        "");
    EXPECT_TRUE(file_bytes(folder / "from.png") == file_bytes(folder / "deep.png"));

    command(MSG_TYPE_LYAPUNOV);
    send_path(B_REFS_RECEIVED, folder / "deep.png");
    wait_done();
    // Opening must not apply the zoom's limit in a way that turns down what the program itself
    // saved.
    EXPECT_FALSE(hands.has_window(alert_title));
    const lyap_view opened = shown();
    // Compared for equality and not for nearness, since at this depth a rounding of the last
    // digits would move the region by whole pixels.
    EXPECT_EQ(opened.a_min, deepest.a_min);
    EXPECT_EQ(opened.a_max, deepest.a_max);
    EXPECT_EQ(opened.b_min, deepest.b_min);
    EXPECT_EQ(opened.b_max, deepest.b_max);
}

// A region collapsed to one rate, as older versions saved it, opens, and a zoom out leaves it.
TEST_F(keeping_test, a_collapsed_region_opens_and_a_zoom_out_leaves_it) {
    render_options collapsed;
    // Both ends are the same number, so every column has one rate. The image is written by
    // render_image because a zoom in the program stops before such a region.
    collapsed.view.a_min = collapsed.view.a_max = 3.4;
    collapsed.view.b_min = collapsed.view.b_max = 2.9;
    collapsed.width = collapsed.height = 64;
    std::FILE *out = std::fopen((folder / "collapsed.png").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(render_image(collapsed, out, nullptr, {}).message, "");
    // Closing writes out what is still buffered, so its result is checked before the program opens
    // the file.
    ASSERT_EQ(std::fclose(out), 0);
    send_path(B_REFS_RECEIVED, folder / "collapsed.png");
    wait_done();
    ASSERT_FALSE(hands.has_window(alert_title));
    EXPECT_EQ(shown().a_min, 3.4);
    EXPECT_EQ(shown().a_max, 3.4);

    // Scaling a width of 0 by a factor gives 0 again, so the zoom out has to widen the region in
    // some other way.
    zoom_out();
    const lyap_view wider = shown();
    // The old rate has to lie strictly inside the new region on both axes, so the view opens up
    // around it.
    EXPECT_LT(wider.a_min, 3.4);
    EXPECT_GT(wider.a_max, 3.4);
    EXPECT_LT(wider.b_min, 2.9);
    EXPECT_GT(wider.b_max, 2.9);
    JFRACTAL record;
    record.setsize(nullptr, size_x, size_y, 0);
    // Wider is not enough: at the image's present size neighbouring columns and rows must get
    // rates of their own again.
    EXPECT_TRUE(record.resolves(wider.a_min, wider.a_max, wider.b_min, wider.b_max));
}

}  // namespace
