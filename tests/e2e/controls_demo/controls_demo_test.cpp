// The controls demo in a real window under Xvfb and openbox: typing into a text field, pasting
// what another program put on the X clipboard, copying out of it, picking a file in an open
// panel, and adding a gradient's stop and giving it a colour, all with xdotool as a person
// would, read back from what the demo prints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/x_harness/x_display.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

class controls_demo_test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string missing = kestrova_e2e::x_display::missing_tools();
        if (!missing.empty()) {
            skip_reason_ = "the real-window test needs " + missing;
            return;
        }
        std::string dir = (fs::temp_directory_path() / "kestrova-controls-demo-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) {
            start_error_ = "cannot make a work directory";
            return;
        }
        work_ = dir;
        x_ = std::make_unique<kestrova_e2e::x_display>(work_);
        start_error_ = x_->error();
    }

    static void TearDownTestSuite() {
        x_.reset();
        std::error_code ignored;
        if (!work_.empty()) fs::remove_all(work_, ignored);
    }

    void SetUp() override {
        if (!skip_reason_.empty()) GTEST_SKIP() << "skipped: " << skip_reason_;
        ASSERT_TRUE(start_error_.empty()) << start_error_;
        pictures_ =
            fs::path(work_) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(pictures_ / "zooms");
        for (const char *name : {"start-up.png", "zoom.png", "notes.txt"})
            std::ofstream(pictures_ / name) << "x";
        log_ = (pictures_ / "demo.out").string();
        kestrova_test::launch_options demo;
        demo.args = {KESTROVA_CONTROLS_DEMO, "--folder", pictures_.string()};
        demo.environment = x_->client_environment();
        demo.environment.push_back("SDL_RENDER_DRIVER=software");
        demo.environment.push_back("SDL_VIDEODRIVER=x11");
        demo.out = demo.err = kestrova_test::output::log_file;
        demo.log_file = log_;
        demo_ = std::make_unique<kestrova_test::child_process>(demo);
        fields_ = window("Rate sequence");
        ASSERT_FALSE(fields_.empty());
        // A click in the field gives its window the keyboard and the field the caret.
        xdotool({"mousemove", "--window", fields_, "200", "22", "click", "1"});
    }

    void TearDown() override { demo_.reset(); }

    std::string window(const std::string &title) {
        const kestrova_test::run_result found =
            x_->run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        return found.ok ? found.out.substr(0, found.out.find('\n')) : std::string();
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const kestrova_test::run_result done = x_->run(args);
        ASSERT_TRUE(done.ok) << done.err;
    }

    // Waits for the demo to print the line; false after 20 s.
    bool printed(const std::string &line) {
        const auto deadline = steady::now() + std::chrono::seconds(20);
        while (steady::now() < deadline) {
            std::ifstream log(log_);
            for (std::string l; std::getline(log, l);)
                if (l == line) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The point the demo printed after prefix ("strip row at 10 20"); empty after 20 s.
    std::vector<std::string> printed_point(const std::string &prefix) {
        const auto deadline = steady::now() + std::chrono::seconds(20);
        while (steady::now() < deadline) {
            std::ifstream log(log_);
            for (std::string l; std::getline(log, l);) {
                if (!l.starts_with(prefix)) continue;
                std::istringstream in(l.substr(prefix.size()));
                std::string x, y;
                if (in >> x >> y) return {x, y};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    inline static std::unique_ptr<kestrova_e2e::x_display> x_;
    inline static std::string work_;
    inline static std::string skip_reason_;
    inline static std::string start_error_;
    fs::path pictures_;
    std::string log_;
    std::string fields_;
    std::unique_ptr<kestrova_test::child_process> demo_;
};

TEST_F(controls_demo_test, TypedTextReachesTheFieldAndEnterSendsIt) {
    // The field holds "AB" and takes only a and b: the x is refused.
    xdotool({"key", "--window", fields_, "End", "BackSpace"});
    xdotool({"type", "--window", fields_, "xbaB"});
    xdotool({"key", "--window", fields_, "Home", "shift+Right", "Delete", "Return"});
    EXPECT_TRUE(printed("entered baB"));
}

TEST_F(controls_demo_test, TheXClipboardPastesIntoTheFieldAndTakesWhatIsCopied) {
    if (!kestrova_test::on_path("xclip")) GTEST_SKIP() << "skipped: the clipboard test needs xclip";
    // xclip stays in the background to hand the text to whoever asks.
    ASSERT_TRUE(
        x_->run({"sh", "-c", "printf 'abba\\n' | xclip -selection clipboard >/dev/null 2>&1"}).ok);
    xdotool({"key", "--window", fields_, "ctrl+a", "ctrl+v", "Return"});
    EXPECT_TRUE(printed("entered abba"));
    xdotool({"key", "--window", fields_, "shift+Left", "shift+Left", "ctrl+c"});
    const auto deadline = steady::now() + std::chrono::seconds(20);
    std::string copied;
    while (copied != "ba" && steady::now() < deadline) {
        copied = x_->run({"xclip", "-o", "-selection", "clipboard"}).out;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(copied, "ba");
}

TEST_F(controls_demo_test, AFileIsPickedInTheOpenPanel) {
    xdotool({"mousemove", "--window", fields_, "50", "72", "click", "1"});
    const std::string panel = window("Open");
    ASSERT_FALSE(panel.empty());
    // The panel takes the keyboard once the window manager has given it the focus.
    xdotool({"windowactivate", "--sync", panel});
    // "zo" would find the folder zooms first, folders coming first.
    xdotool({"key", "z", "o", "o", "m", "period", "Return"});
    EXPECT_TRUE(printed("open " + (pictures_ / "zoom.png").string()));
}

TEST_F(controls_demo_test, ADoubleClickAddsAStopAndThePickerGivesItTheTypedColour) {
    const std::string colours = window("Colours");
    ASSERT_FALSE(colours.empty());
    const std::vector<std::string> row = printed_point("strip row at ");
    const std::vector<std::string> field = printed_point("hex field at ");
    ASSERT_EQ(row.size(), 2u);
    ASSERT_EQ(field.size(), 2u);
    // The new stop, at three quarters, comes between the second stop and the last.
    xdotool({"mousemove", "--window", colours, row[0], row[1], "click", "--repeat", "2", "--delay",
             "60", "1"});
    EXPECT_TRUE(printed("stops 4 selected 2 final"));
    xdotool({"mousemove", "--window", colours, field[0], field[1], "click", "1"});
    xdotool({"key", "--window", colours, "ctrl+a"});
    xdotool({"type", "--window", colours, "#00FF80"});
    xdotool({"key", "--window", colours, "Return"});
    EXPECT_TRUE(printed("colour #00ff80 final"));
}

}  // namespace
