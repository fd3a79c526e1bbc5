// The Bookmarks menu: adding a bookmark by name, showing it, managing the list, and the file that
// keeps them across runs, damaged or not, written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/bookmarks.h"
#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/string_view.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/app/running_program.h"
#include "tests/app/test_files.h"
#include "tests/model/window_names.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string name_title = "Add Bookmark";
const std::string manage_title = "Manage Bookmarks";

lyap_view without_skews(lyap_view view) {
    const lyap_view start;
    view.morph_skew_x = start.morph_skew_x;
    view.morph_skew_y = start.morph_skew_y;
    view.first_x_skew_x = start.first_x_skew_x;
    view.first_x_skew_y = start.first_x_skew_y;
    return view;
}

lyap_view corner_view() {
    lyap_view corner;
    corner.a_min = 3.4;
    corner.a_max = 4;
    corner.b_min = 2.5;
    corner.b_max = 3.4;
    corner.iterations = 64;
    corner.palette = 2;
    return corner;
}

class bookmarks_menu_test : public running_program {
  protected:
    fs::path bookmarks_file() const { return config / "kestrova" / "bookmarks"; }

    // The bookmarks' items of the Bookmarks menu, after its two commands.
    std::vector<std::string> menu_items() {
        std::vector<std::string> labels;
        hands.with_window(main_title, [&](BWindow &w) {
            const BMenu *menu =
                static_cast<BMenu *>(w.FindView("MB"))->FindItem("Manage\u2026")->Menu();
            for (std::int32_t i = 2; i < menu->CountItems(); ++i)
                labels.push_back(menu->ItemAt(i)->Label());
        });
        return labels;
    }

    std::string line_of(const std::string &title) {
        std::string text;
        hands.with_window(title, [&](BWindow &w) {
            text = static_cast<BStringView *>(w.FindView("refusal"))->Text();
        });
        return text;
    }

    // The window has handled what it was sent, and then what that had it send itself: a menu's
    // shortcut posts its item's message, and the windows of bookmarks hand their buttons' and
    // fields' messages on to the main window.
    void relayed(const std::string &title) {
        ASSERT_TRUE(hands.wait_idle(title));
        ASSERT_TRUE(hands.wait_idle(title));
    }

    // Ctrl+D, the name typed in the window that asks for it, and Enter; the main window then
    // takes the name, and may put up an alert that holds it.
    void type_name(const std::string &name) {
        hands.key(main_title, 'd', B_CONTROL_KEY);
        // The window asks afresh once the main window has handled the key and then the menu
        // item's message: a window still up from the last name is set afresh before the typing.
        relayed(main_title);
        ASSERT_TRUE(hands.wait_for_window(name_title));
        ASSERT_TRUE(hands.wait_idle(name_title));
        ASSERT_TRUE(replace_text(hands, name_title, "name", name));
        hands.key(name_title, B_ENTER);
        relayed(name_title);
    }
    // The same, where no alert comes: the main window and then the name window have handled it.
    void name_bookmark(const std::string &name) {
        type_name(name);
        ASSERT_TRUE(hands.wait_idle(main_title));
        ASSERT_TRUE(hands.wait_idle(name_title));
    }

    void show(const lyap_view &view) {
        hands.with_window(main_title, [&](BWindow &) { window->view->show_view(view); });
        wait_done();
    }

    // The alert that is up says text, and button is pressed.
    void answer_alert(const std::string &text, std::int32_t button) {
        ASSERT_TRUE(hands.wait_for_window(alert_title));
        EXPECT_EQ(alert_text().substr(0, text.size()), text) << alert_text();
        ASSERT_TRUE(press_alert_button(hands, alert_title, button));
        ASSERT_TRUE(hands.wait_idle(main_title));
    }

    bool has_alert() {
        EXPECT_TRUE(hands.wait_idle(main_title));
        return hands.has_window(alert_title);
    }
};

TEST_F(bookmarks_menu_test, a_bookmark_shows_its_view_and_survives_a_restart) {
    show(corner_view());
    const lyap_view kept = shown();
    const std::vector<std::uint32_t> kept_image = image();
    name_bookmark("  Corner  ");
    EXPECT_FALSE(hands.has_window(name_title));
    EXPECT_EQ(menu_items(), std::vector<std::string>{"Corner"});
    EXPECT_NE(file_bytes(bookmarks_file()).find("\n[Corner]\n"), std::string::npos);

    hands.post(main_title, MSG_TYPE_LYAPUNOV);
    wait_done();
    ASSERT_NE(shown(), kept);
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Bookmarks", "Corner"));
    wait_done();
    EXPECT_EQ(shown(), without_skews(kept));
    EXPECT_EQ(image(), kept_image);

    // A second run of the program reads the file.
    hands.close(main_title);
    ASSERT_EQ(hands.wait_exit(), 0);
    driver again;
    again.start([] { return kestrova_main(0, nullptr); });
    ASSERT_TRUE(again.wait_for_window(main_title));
    TMainWindow *second = nullptr;
    again.with_window(main_title, [&](BWindow &w) { second = static_cast<TMainWindow *>(&w); });
    ASSERT_TRUE(pick_menu_item(again, main_title, "Bookmarks", "Corner"));
    ASSERT_TRUE(again.wait_idle(main_title));
    ASSERT_TRUE(again.wait_until([&] {
        bool done = false;
        again.with_window(main_title, [&](BWindow &) {
            done = !second->view->running && second->view->current_view() == without_skews(kept);
        });
        return done;
    }));
    ASSERT_TRUE(again.wait_pulses(main_title, 2));
    const picture p = again.screenshot(main_title);
    EXPECT_EQ(std::vector<std::uint32_t>(p.pixels.begin() + std::ptrdiff_t(view_top + 64) * p.width,
                                         p.pixels.end()),
              kept_image);
    again.close(main_title);
    EXPECT_EQ(again.wait_exit(), 0);
}

TEST_F(bookmarks_menu_test, empty_long_and_taken_names_are_refused_with_a_line) {
    name_bookmark("First");
    const std::string file = file_bytes(bookmarks_file());
    const std::string too_long(max_bookmark_name + 1, 'x');
    const struct {
        std::string name;
        const char *refusal;
    } refused[] = {{"", "A bookmark needs a name."},
                   {"   ", "A bookmark needs a name."},
                   {too_long, "A name has at most 64 characters."},
                   {"First", "There is already a bookmark named 'First'."}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        name_bookmark(r.name);
        EXPECT_TRUE(hands.has_window(name_title)) << "the window stays for another name";
        EXPECT_EQ(line_of(name_title), r.refusal);
    }
    EXPECT_EQ(menu_items(), std::vector<std::string>{"First"});
    EXPECT_EQ(file_bytes(bookmarks_file()), file);
    hands.key(name_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(name_title));
}

class damaged_bookmarks_test : public bookmarks_menu_test {
  protected:
    static constexpr const char *damaged =
        "Kestrova bookmarks 1\n"
        "[Good]\n"
        "iterations = 64\n"
        "[Bad]\n"
        "zoom = 2\n";
    void before_start() override {
        fs::create_directories(bookmarks_file().parent_path());
        std::ofstream(bookmarks_file(), std::ios::binary) << damaged;
    }
    // The alert comes as the window shows, and holds it until it is answered.
    void started() override {
        ASSERT_TRUE(hands.wait_for_window(alert_title));
        fault = alert_text();
        ASSERT_TRUE(press_alert_button(hands, alert_title, 0));
    }
    std::string fault;
};

TEST_F(damaged_bookmarks_test, is_reported_once_and_replaced_only_when_the_person_says_so) {
    EXPECT_TRUE(fault.starts_with("The bookmarks file is damaged: '" + bookmarks_file().string() +
                                  "', line 5: unknown option 'zoom'."))
        << fault;
    EXPECT_EQ(menu_items(), std::vector<std::string>{"Good"});

    type_name("New");
    answer_alert("Replace the damaged bookmarks file?", 0);
    EXPECT_FALSE(has_alert()) << "the fault is reported once";
    EXPECT_EQ(file_bytes(bookmarks_file()), damaged);
    EXPECT_EQ(menu_items(), std::vector<std::string>{"Good"});

    type_name("New");
    answer_alert("Replace the damaged bookmarks file?", 1);
    EXPECT_FALSE(has_alert());
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"Good", "New"}));
    const bookmarks_read read = read_bookmarks(bookmarks_file());
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.bookmarks.size(), 2u);
    EXPECT_EQ(read.bookmarks[0].view.iterations, 64);
}

class unwritable_bookmarks_test : public bookmarks_menu_test {
  protected:
    void before_start() override {
        fs::create_directories(bookmarks_file().parent_path());
        ASSERT_EQ(write_bookmarks(bookmarks_file(), {{"Old", corner_view()}}), "");
    }
};

// The file is written whole or not at all: a write that fails leaves the file as it was and no
// temporary beside it, and the menu as it was.
TEST_F(unwritable_bookmarks_test, a_write_that_fails_leaves_the_file_as_it_was) {
    const std::string before = file_bytes(bookmarks_file());
    std::string text;
    {
        // Files this process writes stop at 64 bytes: the new text does not fit.
        const file_size_limit small(64);
        type_name("New");
        ASSERT_TRUE(hands.wait_for_window(alert_title));
        text = alert_text();
    }
    EXPECT_TRUE(text.starts_with("The bookmarks cannot be saved: cannot write")) << text;
    ASSERT_TRUE(press_alert_button(hands, alert_title, 0));
    EXPECT_EQ(file_bytes(bookmarks_file()), before);
    std::vector<std::string> beside;
    for (const fs::directory_entry &e : fs::directory_iterator(bookmarks_file().parent_path()))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"bookmarks"});
    EXPECT_EQ(menu_items(), std::vector<std::string>{"Old"});
}

TEST_F(bookmarks_menu_test, a_folder_that_cannot_be_made_gets_an_alert_and_no_file) {
    // The configuration folder is a file, so the program's folder cannot be made in it.
    fs::remove(config);
    std::ofstream(config) << "not a folder";
    type_name("New");
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    EXPECT_TRUE(alert_text().starts_with("The bookmarks cannot be saved: cannot write '" +
                                         bookmarks_file().string() + "': "))
        << alert_text();
    ASSERT_TRUE(press_alert_button(hands, alert_title, 0));
    EXPECT_EQ(file_bytes(config), "not a folder");
    EXPECT_TRUE(menu_items().empty());
}

class managed_bookmarks_test : public bookmarks_menu_test {
  protected:
    void before_start() override {
        fs::create_directories(bookmarks_file().parent_path());
        ASSERT_EQ(write_bookmarks(bookmarks_file(), {{"One", {}}, {"Two", corner_view()}}), "");
    }
    std::vector<std::string> in_file() {
        std::vector<std::string> names;
        for (const bookmark &b : read_bookmarks(bookmarks_file()).bookmarks)
            names.push_back(b.name);
        return names;
    }
};

TEST_F(managed_bookmarks_test, manage_renames_and_deletes_in_the_menu_and_the_file) {
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"One", "Two"}));
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Bookmarks", "Manage\u2026"));
    ASSERT_TRUE(hands.wait_for_window(manage_title));
    ASSERT_TRUE(hands.wait_idle(manage_title));

    ASSERT_TRUE(replace_text(hands, manage_title, "name 0", "First"));
    hands.key(manage_title, B_ENTER);
    relayed(manage_title);
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"First", "Two"}));
    EXPECT_EQ(in_file(), (std::vector<std::string>{"First", "Two"}));

    ASSERT_TRUE(replace_text(hands, manage_title, "name 1", "First"));
    hands.key(manage_title, B_ENTER);
    relayed(manage_title);
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(line_of(manage_title), "There is already a bookmark named 'First'.");
    EXPECT_EQ(in_file(), (std::vector<std::string>{"First", "Two"}));

    // The first row's Delete, asked first.
    ASSERT_TRUE(click_button(hands, manage_title, "Delete"));
    relayed(manage_title);
    answer_alert("Delete the bookmark 'First'?", 1);
    EXPECT_EQ(menu_items(), std::vector<std::string>{"Two"});
    EXPECT_EQ(in_file(), std::vector<std::string>{"Two"});
    ASSERT_TRUE(pick_menu_item(hands, main_title, "Bookmarks", "Two"));
    wait_done();
    EXPECT_EQ(shown(), corner_view());
}

}  // namespace
