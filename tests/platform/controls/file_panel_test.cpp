// File panels over a temporary tree: the list, moving between folders, picking and saving, the
// names refused, the Replace alert, where a panel starts; and files dropped on a window.
#include "platform/controls/file_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/message.h"
#include "platform/controls/alert.h"
#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/field_driver.h"
#include "tests/platform/controls/controls_fixture.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::testing;

// Drives open and save panels with clicks and keys over a folder tree made afresh for each test,
// and checks both what the panel shows and what its owner is told. The owner window opens a panel
// when a posted code asks for it and records other messages as pairs of code and path. A test
// usually shows a panel, acts on it, waits until it is idle or gone, and then compares the record.
// The tree has to exist before the owner does, since the owner hands its folder to both panels as
// it is built.
constexpr const char *owner_title = "Owner";
constexpr std::uint32_t open_panel = 1, save_panel = 2;

// A window that opens its panels on command and keeps every message with its path.
class owner_window : public BWindow {
  public:
    // Both panels are made once and shown again for each command, so the filter, suggested name
    // and extension are set here and not at each showing.
    explicit owner_window(std::string folder)
        : BWindow(BRect(50, 50, 249, 149), owner_title, B_TITLED_WINDOW, 0),
          open_(B_OPEN_PANEL, this, folder.c_str()),
          save_(B_SAVE_PANEL, this, folder.c_str()) {
        const auto png = [](const std::string &name) {
            // The size test keeps the subtraction from wrapping on short names, and a bare ".png"
            // does not pass. Case counts here: "Loud.PNG" is refused by this filter.
            return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        };
        open_.SetFilter(png);
        save_.SetFilter(png);
        save_.SetSaveText("view.png");
        save_.SetSaveExtension(".png");
    }
    void MessageReceived(BMessage *message) override {
        // The two commands return before the record is touched, so got holds only what panels and
        // drops send, and a test can expect it to be empty.
        if (message->what == open_panel) return open_.Show();
        if (message->what == save_panel) return save_.Show();
        got.emplace_back(message->what, message->path);
    }
    std::vector<std::pair<std::uint32_t, std::string>> got;  // under the window's lock

  private:
    // Declared after got, so the panels are destroyed before the record is.
    BFilePanel open_;
    BFilePanel save_;
};

class file_panel_test : public controls_test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so it needs a string it may
        // change.
        std::string dir = (fs::temp_directory_path() / "kestrova-panel-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        root = dir;
        // The names mix capitals and small letters to tell sorting by letter from sorting by byte,
        // and two begin with a dot to show that such names are left out.
        for (const char *folder : {"alpha", "Beta", "locked", ".hidden"})
            fs::create_directory(root / folder);
        for (const char *file :
             {"photo.png", "Zebra.png", "gamma.png", "notes.txt", ".dot.png", "alpha/inner.png"})
            std::ofstream(root / file) << "x";
        fs::permissions(root / "locked", fs::perms::none);
        // The folder is captured by value because the lambda runs on the application's thread.
        // Nothing here deletes the window: a BWindow is deleted when it quits.
        start([folder = root.string()] { (new owner_window(folder))->Show(); });
        ASSERT_TRUE(hands.wait_for_window(owner_title));
    }

    void TearDown() override {
        std::error_code ignored;
        // The locked folder gets its permissions back first, since remove_all has to read a folder
        // to empty it. The error_code forms report a failure there instead of throwing.
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    void show(std::uint32_t which, const std::string &title) {
        hands.post(owner_title, which);
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
    }

    file_panel_facts panel(const std::string &title) { return *file_panel(hands, title); }

    // Names must match as the list shows them, so a folder needs its slash: "alpha/", not "alpha".
    // Rows are asked for afresh because their numbers change with the folder. A missing name fails
    // the test and gives -1.
    std::int32_t row_of(const std::string &title, const std::string &name) {
        const std::vector<std::string> rows = panel(title).rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == name) return static_cast<std::int32_t>(i);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    // The wait's result is dropped because a double click on a file closes the panel, while one on
    // a folder leaves it open.
    void double_click_row(const std::string &title, const std::string &name) {
        hands.double_click(title, *file_panel_row(hands, title, row_of(title, name)));
        hands.wait_idle(title);
    }

    // Not for an Enter that brings up the Replace alert: the panel is busy until the alert is
    // answered, so those places call hands.key themselves.
    void key(const std::string &title, std::int32_t k) {
        hands.key(title, k);
        ASSERT_TRUE(hands.wait_idle(title));
    }

    // The owner is left to go idle first, so that a report already on its way to it is in the
    // copy.
    std::vector<std::pair<std::uint32_t, std::string>> got() {
        hands.wait_idle(owner_title);
        std::vector<std::pair<std::uint32_t, std::string>> messages;
        hands.with_window(owner_title,
                          [&](BWindow &w) { messages = dynamic_cast<owner_window &>(w).got; });
        return messages;
    }

    fs::path root;
};

TEST_F(file_panel_test, ListsFoldersFirstThenTheFilesThatMatchSortedByName) {
    show(open_panel, "Open");
    const file_panel_facts f = panel("Open");
    EXPECT_EQ(f.folder, root.string());
    // Sorting ignores case: by bytes, Beta/ would come before alpha/ and Zebra.png before
    // gamma.png. The name .dot.png passes the filter but is hidden, notes.txt does not pass, and
    // locked/ is listed although it cannot be opened.
    EXPECT_EQ(f.rows, (std::vector<std::string>{"alpha/", "Beta/", "locked/", "gamma.png",
                                                "photo.png", "Zebra.png"}));
    EXPECT_EQ(f.selected, -1);
    EXPECT_TRUE(f.message.empty());
}

// A name longer than the list is wide ends inside its border, which stays whole.
TEST_F(file_panel_test, ALongNameStaysInsideTheList) {
    // The name has 204 bytes, within the 255 that file systems commonly allow.
    std::ofstream(root / (std::string(200, 'w') + ".png")) << "x";
    show(open_panel, "Open");
    BRect list;
    hands.with_window("Open", [&](BWindow &w) { list = w.FindView("files")->Frame(); });
    const picture p = hands.screenshot("Open");
    // Without this, an empty list would pass the next check too.
    EXPECT_GT(count_dark(p, list), 0);
    // The list's last columns: its border and the pixel inside it.
    EXPECT_EQ(count_dark(p, BRect(list.right - 1.0f, list.top, list.right, list.bottom)), 0);
}

// The wheel scrolls a long list three rows a notch, and stops at its ends.
TEST_F(file_panel_test, TheMouseWheelScrollsTheList) {
    // Counting from 100 gives each number three digits, so order by name is order by number. With
    // the six rows of the tree the list has 66.
    for (int i = 0; i < 60; ++i) std::ofstream(root / ("many" + std::to_string(100 + i) + ".png"));
    show(open_panel, "Open");
    const BPoint first = *file_panel_row(hands, "Open", 0);
    // Finds how far the list has scrolled: first is where row 0 stood at the start, so a click
    // there selects whichever row is now on top, and its number is the offset.
    const auto selected_under_first = [&] {
        hands.click("Open", first);
        hands.wait_idle("Open");
        return panel("Open").selected;
    };
    // Each turn starts where the one before it ended, so their order matters. Two notches give row
    // 6, one more 9, one back 6; ten back would be 24 rows too far and stop at 0. The -1 marks the
    // turn to the end, whose top row depends on the list's height.
    const struct {
        float notches;
        std::int32_t top;
    } turns[] = {{2.0f, 6}, {1.0f, 9}, {-1.0f, 6}, {-10.0f, 0}, {100.0f, -1}};
    for (const auto &t : turns) {
        SCOPED_TRACE(t.notches);
        hands.wheel("Open", first, t.notches);
        ASSERT_TRUE(hands.wait_idle("Open"));
        const std::int32_t top = selected_under_first();
        if (t.top >= 0) {
            EXPECT_EQ(top, t.top);
        } else {
            // At the end, the last row shows at the bottom, and no further.
            EXPECT_GT(top, 9);
            // Of 66 rows the last is number 65, so the top one must be from 10 to 64: scrolled
            // well down, but with rows still below it.
            EXPECT_LT(top, static_cast<std::int32_t>(panel("Open").rows.size()) - 1);
            hands.wheel("Open", first, 1.0f);
            EXPECT_EQ(selected_under_first(), top);
        }
    }
}

TEST_F(file_panel_test, FoldersOpenWithADoubleClickOrEnterAndBackspaceGoesUp) {
    show(open_panel, "Open");
    double_click_row("Open", "alpha/");
    EXPECT_EQ(panel("Open").folder, (root / "alpha").string());
    // The list holds the file alone: there is no row for the parent folder, which is reached by
    // key or button.
    EXPECT_EQ(panel("Open").rows, std::vector<std::string>{"inner.png"});
    key("Open", B_BACKSPACE);
    EXPECT_EQ(panel("Open").folder, root.string());
    // A click selects only; Enter then opens.
    hands.click("Open", *file_panel_row(hands, "Open", row_of("Open", "alpha/")));
    ASSERT_TRUE(hands.wait_idle("Open"));
    EXPECT_EQ(panel("Open").folder, root.string());
    key("Open", B_ENTER);
    EXPECT_EQ(panel("Open").folder, (root / "alpha").string());
    ASSERT_TRUE(click_button(hands, "Open", "Parent folder"));
    EXPECT_EQ(panel("Open").folder, root.string());
    // Moving between folders is the panel's own affair, and the owner hears nothing of it.
    EXPECT_TRUE(got().empty());
}

TEST_F(file_panel_test, PickingAFileReportsItsPathAndTheNextPanelStartsThere) {
    show(open_panel, "Open");
    double_click_row("Open", "alpha/");
    double_click_row("Open", "inner.png");
    ASSERT_TRUE(hands.wait_window_gone("Open"));
    const auto picked = std::make_pair(B_REFS_RECEIVED, (root / "alpha" / "inner.png").string());
    EXPECT_EQ(got(), std::vector{picked});
    // StartFolder needs no panel. It answers with the folder of the file just picked, not the one
    // the panel was made with.
    EXPECT_EQ(BFilePanel::StartFolder(), (root / "alpha").string());
    // Cancel and Escape report a cancel, with no path.
    show(open_panel, "Open");
    ASSERT_TRUE(click_button(hands, "Open", "Cancel"));
    ASSERT_TRUE(hands.wait_window_gone("Open"));
    show(open_panel, "Open");
    hands.key("Open", B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone("Open"));
    // The path is written std::string() and not "" because the vector's element type is deduced
    // from this pair and must equal that of the record.
    const auto cancelled = std::make_pair(B_CANCEL, std::string());
    EXPECT_EQ(got(), (std::vector{picked, cancelled, cancelled}));
}

TEST_F(file_panel_test, TypingInTheListJumpsToTheFirstNameWithThoseLetters) {
    show(open_panel, "Open");
    hands.type("Open", "ph");
    ASSERT_TRUE(hands.wait_idle("Open"));
    EXPECT_EQ(panel("Open").selected, row_of("Open", "photo.png"));
    key("Open", B_DOWN_ARROW);
    EXPECT_EQ(panel("Open").selected, row_of("Open", "Zebra.png"));
    // Enter on a selected file picks it, as a double click does.
    key("Open", B_ENTER);
    ASSERT_TRUE(hands.wait_window_gone("Open"));
    EXPECT_EQ(got(), std::vector{std::make_pair(B_REFS_RECEIVED, (root / "Zebra.png").string())});
}

TEST_F(file_panel_test, AFolderThatCannotBeReadIsShownAsSuchAndThePanelGoesOn) {
    show(open_panel, "Open");
    // A folder gone since it was listed cannot be read, whoever runs the test.
    fs::remove_all(root / "Beta");
    double_click_row("Open", "Beta/");
    file_panel_facts f = panel("Open");
    // The panel does move to the folder it cannot read, so Backspace then leads from there to the
    // parent.
    EXPECT_EQ(f.folder, (root / "Beta").string());
    EXPECT_TRUE(f.rows.empty());
    EXPECT_NE(f.message.find("cannot be read"), std::string::npos) << f.message;
    key("Open", B_BACKSPACE);
    f = panel("Open");
    EXPECT_TRUE(f.message.empty());
    EXPECT_EQ(f.rows.front(), "alpha/");
    if (::access((root / "locked").c_str(), R_OK) == 0) {
        // Root reads any folder: the whole case runs again in a process of nobody's.
        const std::vector<std::string> as_user = kestrova_test::as_nobody();
        // Only root can start the test again as another user. A folder that an ordinary user can
        // read in spite of its permissions ends in the skip as well.
        if (geteuid() != 0 || as_user.empty())
            GTEST_SKIP() << "skipped: the locked folder can be read, and nobody cannot be used";
        kestrova_test::launch_options again;
        again.args = as_user;
        // The user-switching command comes first, then this same program, then a filter that names
        // the running test, so the second process runs this case alone.
        again.args.push_back(fs::read_symlink("/proc/self/exe").string());
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        again.args.push_back(std::string("--gtest_filter=") + info->test_suite_name() + "." +
                             info->name());
        // SetUp makes its tree under temp_directory_path, which follows TMPDIR, so the second
        // process is pointed at a folder that any user can normally write to.
        again.environment = {"TMPDIR=/tmp", "HOME=/tmp"};
        const kestrova_test::run_result r = kestrova_test::run(again, std::chrono::minutes(2));
        EXPECT_TRUE(r.ok) << r.out << r.err;
        // A good exit is not enough: a filter that matches nothing, or a test that is skipped,
        // also ends well. One test must have passed and none been skipped.
        EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << r.out;
        return;
    }
    double_click_row("Open", "locked/");
    EXPECT_NE(panel("Open").message.find("cannot be read"), std::string::npos);
}

TEST_F(file_panel_test, SavingRefusesBadNamesAndAsksBeforeReplacing) {
    show(save_panel, "Save");
    EXPECT_EQ(text_field(hands, "Save", "name")->text, "view.png");
    // The suggested name is selected, so typing replaces it.
    const struct {
        std::string typed;
        const char *message;
    } refused[] = {{"nowhere/b.png", "There is no folder"},
                   {"photo.png/b.png", "There is no folder"},
                   {std::string(300, 'n'), "at most 255 bytes"}};
    // photo.png exists but is a file, so it gets the same answer as a folder that is missing. The
    // 300 letters are over the limit before any extension is added.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        // Selecting all first makes the typed name replace the one refused in the round before.
        hands.key("Save", 'a', B_CONTROL_KEY);
        hands.type("Save", r.typed);
        key("Save", B_ENTER);
        EXPECT_NE(panel("Save").message.find(r.message), std::string::npos)
            << panel("Save").message;
    }
    hands.key("Save", 'a', B_CONTROL_KEY);
    key("Save", B_BACKSPACE);
    ASSERT_TRUE(click_button(hands, "Save", "Save"));
    EXPECT_NE(panel("Save").message.find("Type a name"), std::string::npos);
    EXPECT_TRUE(got().empty());

    // A file that is there is replaced only once the person says so. The panel waits for the
    // answer, so nothing waits for the panel here.
    hands.type("Save", "photo.png");
    hands.key("Save", B_ENTER);
    ASSERT_TRUE(hands.wait_for_window("Replace"));
    // Button 0 turns the replacement down: the panel stays open and the owner is told nothing.
    // Button 1, pressed further on, agrees to it, and the panel closes with its report.
    ASSERT_TRUE(press_alert_button(hands, "Replace", 0));
    ASSERT_TRUE(hands.wait_idle("Save"));
    EXPECT_TRUE(got().empty());
    // Clicking a file in the list takes its name.
    hands.click("Save", *file_panel_row(hands, "Save", row_of("Save", "gamma.png")));
    ASSERT_TRUE(hands.wait_idle("Save"));
    EXPECT_EQ(text_field(hands, "Save", "name")->text, "gamma.png");
    hands.key("Save", B_ENTER);
    ASSERT_TRUE(hands.wait_for_window("Replace"));
    ASSERT_TRUE(press_alert_button(hands, "Replace", 1));
    ASSERT_TRUE(hands.wait_window_gone("Save"));
    EXPECT_EQ(got(), std::vector{std::make_pair(B_SAVE_REQUESTED, (root / "gamma.png").string())});
}

// A name is completed with the panel's extension, and a typed path is taken from the folder
// shown, the home folder or the root, as file dialogs take them.
TEST_F(file_panel_test, ATypedNameOrPathIsSavedWhereItSaysWithTheExtension) {
    const fs::path home = root / "home";
    fs::create_directories(home);
    const char *saved_home = std::getenv("HOME");
    // The value is copied because setenv may invalidate what getenv returned. After that,
    // saved_home only tells whether HOME was set.
    const std::string old_home = saved_home != nullptr ? saved_home : "";
    setenv("HOME", home.c_str(), 1);
    const struct {
        std::string typed;
        fs::path saved;
    } cases[] = {
        {"plain", root / "plain.png"},
        {"Loud.PNG", root / "Loud.PNG"},
        {"view.v2", root / "view.v2.png"},
        {"alpha/deep", root / "alpha" / "deep.png"},
        {"alpha/../Beta/./up.png", root / "Beta" / "up.png"},
        {"~/tilde.png", home / "tilde.png"},
        {(root / "alpha" / "absolute").string(), root / "alpha" / "absolute.png"},
    };
    // Loud.PNG keeps its name, so the extension is compared without regard to case, while .v2 is
    // not the panel's extension and gets .png after it. Relative paths still count from root after
    // a round that saved elsewhere, and dots in a path are resolved before it is reported.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        show(save_panel, "Save");
        hands.key("Save", 'a', B_CONTROL_KEY);
        hands.type("Save", c.typed);
        hands.key("Save", B_ENTER);
        ASSERT_TRUE(hands.wait_window_gone("Save"));
        // The record grows over the rounds, so only its last entry belongs to this one.
        EXPECT_EQ(got().back(), std::make_pair(B_SAVE_REQUESTED, c.saved.string()));
    }
    // A path to a folder opens it.
    show(save_panel, "Save");
    hands.key("Save", 'a', B_CONTROL_KEY);
    hands.type("Save", "alpha/../Beta/");
    key("Save", B_ENTER);
    // The folder is shown without the dots and the closing slash that were typed.
    EXPECT_EQ(panel("Save").folder, root.string() + "/Beta");
    EXPECT_TRUE(hands.has_window("Save"));
    if (saved_home != nullptr) setenv("HOME", old_home.c_str(), 1);
}

// Replacing takes a new file in the old one's place, which its permissions do not stop: the
// Replace alert says when the file is read-only.
TEST_F(file_panel_test, TheReplaceAlertSaysWhenTheFileIsReadOnly) {
    fs::permissions(root / "gamma.png", fs::perms::owner_read | fs::perms::group_read);
    // The names are typed without .png, so the alert can only appear if the extension is added
    // before the panel looks for an existing file.
    for (const auto &[name, read_only] : {std::pair{"photo", false}, std::pair{"gamma", true}}) {
        SCOPED_TRACE(name);
        show(save_panel, "Save");
        hands.key("Save", 'a', B_CONTROL_KEY);
        hands.type("Save", name);
        hands.key("Save", B_ENTER);
        ASSERT_TRUE(hands.wait_for_window("Replace"));
        ASSERT_TRUE(hands.wait_idle("Replace"));
        std::string text;
        hands.with_window("Replace", [&](BWindow &w) { text = dynamic_cast<BAlert &>(w).Text(); });
        EXPECT_EQ(text.find("read-only") != std::string::npos, read_only) << text;
        // The full file name starts at index 1, after a single character.
        EXPECT_EQ(text.find(std::string(name) + ".png"), 1u) << text;
        ASSERT_TRUE(press_alert_button(hands, "Replace", 0));
        // Refusing the replacement leaves the panel open, so it is closed here for the next round
        // to show it anew.
        key("Save", B_ESCAPE);
        ASSERT_TRUE(hands.wait_window_gone("Save"));
    }
}

TEST_F(file_panel_test, ANewNameIsSavedInTheFolderShown) {
    show(save_panel, "Save");
    hands.click("Save", *file_panel_row(hands, "Save", row_of("Save", "alpha/")));
    double_click_row("Save", "alpha/");
    // Neither the click on the folder nor opening it changes the suggested name, whereas a click
    // on a file would have taken that file's name.
    ASSERT_TRUE(click_button(hands, "Save", "Save"));
    ASSERT_TRUE(hands.wait_window_gone("Save"));
    EXPECT_EQ(got(), std::vector{
                         std::make_pair(B_SAVE_REQUESTED, (root / "alpha" / "view.png").string())});
}

TEST_F(file_panel_test, WithoutALastFolderAPanelStartsInThePicturesFolderElseAtHome) {
    // The last folder used, once gone, gives way to the pictures folder of the user-dirs file.
    show(open_panel, "Open");
    double_click_row("Open", "alpha/");
    double_click_row("Open", "inner.png");
    ASSERT_TRUE(hands.wait_window_gone("Open"));
    // Picking inner.png made alpha the last folder used; removing it leaves that memory pointing
    // nowhere.
    fs::remove_all(root / "alpha");
    const fs::path home = root / "home";
    fs::create_directories(home / "config");
    fs::create_directories(home / "Bilder");
    // $HOME goes into the file as plain text, so the panel has to put in the value itself. The
    // comment and the desktop line are there to be passed over.
    std::ofstream(home / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                      << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const char *saved_home = std::getenv("HOME");
    const std::string old_home = saved_home != nullptr ? saved_home : "";
    setenv("HOME", home.c_str(), 1);
    // The folder is called config and not .config, so the file is found only if this variable is
    // followed.
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    EXPECT_EQ(BFilePanel::StartFolder(), (home / "Bilder").string());
    // The file still names Bilder, but a folder that does not exist is not used, and the home
    // folder comes next.
    fs::remove_all(home / "Bilder");
    EXPECT_EQ(BFilePanel::StartFolder(), home.string());
    unsetenv("XDG_CONFIG_HOME");
    if (saved_home != nullptr) setenv("HOME", old_home.c_str(), 1);
}

TEST_F(file_panel_test, AFileDroppedOnAWindowReachesItWithItsPath) {
    const std::string path = (root / "photo.png").string();
    // The point lies inside the owner's 200 by 100 area. The message is neither of the panel
    // commands, so MessageReceived records it with its path.
    hands.drop_file(owner_title, path, BPoint(20, 30));
    EXPECT_EQ(got(), std::vector{std::make_pair(B_SIMPLE_DATA, path)});
}

}  // namespace
