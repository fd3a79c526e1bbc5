// Saving at another size or supersampled: the panel's numbers, the save rendered in the
// background into kestrova-render's very file, the window answering meanwhile, and Cancel, a
// failure and quitting, each leaving no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/app/message.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/app/test_files.h"
#include "tests/model/screen_colours.h"
#include "tests/support/child_process.h"
#include "tools/render_options.h"
#include "view/colours_window.h"
#include "view/render_globals.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string saving_title = "Saving";
const std::string panel = "Save";

class big_save_test : public running_program {
  protected:
    // What the save panel sends for a file at that size and supersampling.
    void save_at(const fs::path &path, int width, int height, int supersample) {
        hands.with_window(main_title, [&](BWindow &w) {
            BMessage chosen(B_SAVE_REQUESTED);
            chosen.path = path.string();
            chosen.AddInt32("width", width);
            chosen.AddInt32("height", height);
            chosen.AddInt32("supersample", supersample);
            w.PostMessage(&chosen);
        });
    }

    // The file kestrova-render writes for the view at that size and supersampling, with the
    // program's worker count, as a person would run it.
    std::string rendered(const lyap_view &view, int width, int height, int supersample) {
        render_options options;
        options.view = view;
        options.width = width;
        options.height = height;
        options.supersample = supersample;
        options.threads = cpucount;
        const std::string command = render_command_line(options, "expected.png");
        kestrova_test::launch_options shell;
        shell.args = {"/bin/sh", "-c", fs::path(KESTROVA_RENDER).string() + command.substr(15)};
        shell.directory = folder.string();
        const kestrova_test::run_result ran = kestrova_test::run(shell, 120s);
        EXPECT_TRUE(ran.ok) << command << ": " << ran.err;
        const std::string bytes = file_bytes(folder / "expected.png");
        fs::remove(folder / "expected.png");
        return bytes;
    }

    // The names in the test's folder, temporary files included.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Waits until the save in the background has put the file in place and closed its window;
    // a small one may have come and gone before a look for its window.
    void wait_saved(const fs::path &path) {
        ASSERT_TRUE(hands.wait_until([&] { return fs::exists(path); }, 120s)) << path;
        ASSERT_TRUE(hands.wait_window_gone(saving_title));
    }

    void dismiss_alert() {
        hands.key(alert_title, B_ESCAPE);
        ASSERT_TRUE(hands.wait_window_gone(alert_title));
    }

    // A view of the most iterations, opened from kestrova-render's image of it: at 65536 x 65536
    // pixels of 8 x 8 samples its save is some 10^16 steps, which no machine ends within a test,
    // while the window's own image of it takes a moment.
    void show_a_view_no_save_of_which_ends() {
        const fs::path deep = folder / "deep.png";
        kestrova_test::launch_options render;
        render.args = {KESTROVA_RENDER, "--iterations", "65536",
                       "--size",        "384x384",      deep.string()};
        ASSERT_TRUE(kestrova_test::run(render, 120s).ok);
        send_path(B_REFS_RECEIVED, deep);
        wait_done();
        ASSERT_EQ(shown().iterations, 65536);
        save_at(folder / "huge.png", 65536, 65536, 8);
        ASSERT_TRUE(hands.wait_for_window(saving_title));
    }
};

// Through the panel first, as a person saves: the numbers open at the window's size, and the
// file is kestrova-render's for the size typed. Then saves at other sizes and samplings of a
// zoomed, coloured view.
TEST_F(big_save_test, a_save_at_any_size_is_kestrova_renders_file_for_that_size) {
    hands.post(main_title, MSG_SAVE_IMAGE);
    ASSERT_TRUE(hands.wait_for_window(panel));
    ASSERT_TRUE(hands.wait_idle(panel));
    for (const auto &[field, opened] :
         {std::pair{"width", std::to_string(size_x)}, std::pair{"height", std::to_string(size_y)},
          std::pair{"supersample", std::string("1")}})
        EXPECT_EQ(text_field(hands, panel, field)->text, opened) << field;
    ASSERT_TRUE(replace_text(hands, panel, "width", "500"));
    ASSERT_TRUE(replace_text(hands, panel, "height", "300"));
    ASSERT_TRUE(replace_text(hands, panel, "supersample", "2"));
    ASSERT_TRUE(replace_text(hands, panel, "name", (folder / "typed").string()));
    ASSERT_TRUE(click_button(hands, panel, "Save"));
    ASSERT_TRUE(hands.wait_window_gone(panel));
    wait_saved(folder / "typed.png");
    EXPECT_FALSE(hands.has_window(alert_title));
    EXPECT_TRUE(file_bytes(folder / "typed.png") == rendered(shown(), 500, 300, 2));

    hands.drag(main_title, BPoint(40, view_top + 40), BPoint(140, view_top + 140));
    wait_done();
    hands.post(main_title, MSG_PALETTE_2);
    wait_done();
    struct size {
        int width, height, supersample;
    };
    for (const size s : {size{1000, 700, 1}, size{size_x, size_y, 3}, size{97, 211, 8}}) {
        const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height) + "-" +
                                 std::to_string(s.supersample) + ".png";
        save_at(folder / name, s.width, s.height, s.supersample);
        wait_saved(folder / name);
        EXPECT_TRUE(file_bytes(folder / name) ==
                    rendered(shown(), s.width, s.height, s.supersample))
            << name;
    }
    // A gradient colouring is painted on the render's workers, and supersampled in linear light.
    hands.with_window(main_title, [&](BWindow &w) {
        BMessage preset(MSG_COLOUR_PRESET);
        preset.AddInt32(preset_field, 4);  // Markus, the first gradient after the four palettes
        w.PostMessage(&preset);
    });
    wait_done();
    ASSERT_FALSE(shown().colours.is_default());
    save_at(folder / "coloured.png", 640, 480, 2);
    wait_saved(folder / "coloured.png");
    EXPECT_TRUE(file_bytes(folder / "coloured.png") == rendered(shown(), 640, 480, 2));
}

// The numbers are checked as typed by kestrova-render's own rules: each bad text is refused
// with its line, the field is marked, and Save writes nothing until it is put right.
TEST_F(big_save_test, the_panel_refuses_a_size_or_supersampling_kestrova_render_would_not_take) {
    hands.post(main_title, MSG_SAVE_IMAGE);
    ASSERT_TRUE(hands.wait_for_window(panel));
    ASSERT_TRUE(replace_text(hands, panel, "name", (folder / "refused.png").string()));
    struct refusal {
        const char *field;
        const char *text;
        const char *line;
    };
    const std::string side = " must be a whole number from 1 to 65536.";
    for (const refusal &r : {
             refusal{"width", "abc", "The width"},
             refusal{"width", "0", "The width"},
             refusal{"width", "65537", "The width"},
             refusal{"width", "", "The width"},
             refusal{"width", "12x", "The width"},
             refusal{"width", "-5", "The width"},
             refusal{"height", "65537", "The height"},
             refusal{"height", " 40", "The height"},
             refusal{"supersample", "0", "Supersampling"},
             refusal{"supersample", "9", "Supersampling"},
         }) {
        ASSERT_TRUE(replace_text(hands, panel, r.field, r.text));
        const std::string line = r.line + (std::string(r.field) == "supersample"
                                               ? std::string(" must be a whole number from 1 to 8.")
                                               : side);
        EXPECT_EQ(file_panel(hands, panel)->message, line) << r.field << " " << r.text;
        EXPECT_FALSE(text_field(hands, panel, r.field)->valid) << r.text;
        ASSERT_TRUE(click_button(hands, panel, "Save"));
        EXPECT_TRUE(hands.has_window(panel)) << r.text;
        EXPECT_EQ(file_panel(hands, panel)->message, line) << r.text;
        // Put right, the line goes.
        ASSERT_TRUE(replace_text(hands, panel, r.field,
                                 r.field == std::string("width")    ? "64"
                                 : r.field == std::string("height") ? "48"
                                                                    : "1"));
        EXPECT_EQ(file_panel(hands, panel)->message, "") << r.text;
    }
    EXPECT_EQ(files(), std::vector<std::string>{});
    // The greatest of each is taken.
    ASSERT_TRUE(replace_text(hands, panel, "width", "65536"));
    ASSERT_TRUE(replace_text(hands, panel, "supersample", "8"));
    EXPECT_EQ(file_panel(hands, panel)->message, "");
    EXPECT_TRUE(text_field(hands, panel, "width")->valid);
    EXPECT_TRUE(text_field(hands, panel, "supersample")->valid);
    hands.key(panel, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(panel));
}

// While the save renders, a zoom in the window computes the zoomed view, kestrova-render's image
// of it; a second save is refused with a line; Cancel ends the render and leaves no file.
TEST_F(big_save_test, the_window_answers_during_a_save_and_cancel_leaves_nothing) {
    show_a_view_no_save_of_which_ends();
    const lyap_view before = shown();
    hands.wheel(main_title, BPoint(100, view_top + 100), -2.0f);
    wait_done();
    const lyap_view zoomed = shown();
    ASSERT_NE(zoomed.a_max - zoomed.a_min, before.a_max - before.a_min);
    std::vector<unsigned char> slots;
    int width = 0, height = 0;
    hands.with_window(main_title, [&](BWindow &) {
        width = size_x;
        height = size_y;
        const BBitmap &bitmap = *window->view->bitmap;
        const auto *bits = static_cast<const unsigned char *>(bitmap.Bits());
        for (int y = 0; y < size_y; ++y)
            slots.insert(slots.end(), bits + y * bitmap.BytesPerRow(),
                         bits + y * bitmap.BytesPerRow() + size_x);
    });
    render_options options;
    options.view = zoomed;
    options.width = width;
    options.height = height;
    EXPECT_TRUE(test_model::expected_slots(options, cpucount) == slots);
    EXPECT_TRUE(hands.has_window(saving_title)) << "the save is still under way";

    hands.post(main_title, MSG_SAVE_IMAGE);
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    EXPECT_NE(alert_text().find("still saving huge.png"), std::string::npos) << alert_text();
    dismiss_alert();
    EXPECT_FALSE(hands.has_window(panel));

    ASSERT_TRUE(click_button(hands, saving_title, "Cancel"));
    ASSERT_TRUE(hands.wait_window_gone(saving_title));
    // The window goes once the render has ended and its temporary file is gone.
    EXPECT_EQ(files(), std::vector<std::string>{"deep.png"});
    EXPECT_FALSE(hands.has_window(alert_title));
}

TEST_F(big_save_test, quitting_during_a_save_leaves_no_file) {
    show_a_view_no_save_of_which_ends();
    hands.close(main_title);
    EXPECT_EQ(hands.wait_exit(), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"deep.png"});
}

// The saving window's close button is its Cancel.
TEST_F(big_save_test, closing_the_saving_window_cancels_the_save) {
    show_a_view_no_save_of_which_ends();
    hands.close(saving_title);
    ASSERT_TRUE(hands.wait_window_gone(saving_title));
    EXPECT_EQ(files(), std::vector<std::string>{"deep.png"});
    // The program saves again.
    save_at(folder / "after.png", 40, 30, 2);
    wait_saved(folder / "after.png");
    EXPECT_EQ(files(), (std::vector<std::string>{"after.png", "deep.png"}));
}

// A folder that cannot be written is found before the render; a full disk, as a file-size limit
// makes it, while the render writes. Each is an alert, and nothing is left behind.
TEST_F(big_save_test, a_save_that_cannot_be_written_says_why_and_leaves_no_file) {
    save_at(folder / "no such folder" / "big.png", 800, 800, 1);
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    EXPECT_NE(alert_text().find("No such file or directory"), std::string::npos) << alert_text();
    EXPECT_FALSE(hands.has_window(saving_title));
    dismiss_alert();

    bool alerted = false;
    {
        const file_size_limit small(4096);
        save_at(folder / "full.png", 1200, 900, 1);
        alerted = hands.wait_for_window(alert_title, 120s);
    }
    ASSERT_TRUE(alerted);
    EXPECT_NE(alert_text().find("File too large"), std::string::npos) << alert_text();
    EXPECT_TRUE(hands.wait_window_gone(saving_title));
    EXPECT_EQ(files(), std::vector<std::string>{});
    dismiss_alert();
}

}  // namespace
