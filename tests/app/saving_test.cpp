// Saving as it goes wrong: a long save shows that it works, a stop signal during one quits as
// closing does, and a failed save says why in an alert that fits, with nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/app/message.h"
#include "platform/controls/look.h"
#include "platform/interface/screen.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "tests/app/running_program.h"
#include "tests/app/test_files.h"

namespace {

using namespace platform::testing;
namespace fs = std::filesystem;

// How many pixels of the picture are the accent colour, which the saving box's frame is in and
// the start-up view's grey palette never shows.
int accent_pixels(const picture &p) {
    const rgb_color a = platform::look::accent;
    const std::uint32_t word =
        (std::uint32_t{a.red} << 16) | (std::uint32_t{a.green} << 8) | a.blue;
    int count = 0;
    for (const std::uint32_t px : p.pixels) count += px == word;
    return count;
}

class saving_test : public running_program {
  protected:
    // The names in the test's folder, temporary files included.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(saving_test, a_save_shows_a_box_over_the_image_until_it_is_written) {
    std::atomic<int> most{0};
    hands.watch(main_title,
                [&](const picture &p) { most = std::max(most.load(), accent_pixels(p)); });
    send_path(B_SAVE_REQUESTED, folder / "shown.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    hands.stop_watching();
    // The box's frame, all round it.
    EXPECT_GT(most, 500);
    EXPECT_EQ(files(), std::vector<std::string>{"shown.png"});
    wait_done();
    EXPECT_EQ(accent_pixels(hands.screenshot(main_title)), 0) << "the box stays after the save";
}

// The signal comes while the save is under way, held there: the display shows the box only
// once the render has begun, and the render goes on only once the picture has been seen.
TEST_F(saving_test, sigterm_during_a_save_quits_as_closing_does_and_leaves_no_file) {
    std::atomic<bool> sent{false};
    hands.watch(main_title, [&](const picture &p) {
        if (accent_pixels(p) > 0 && !sent.exchange(true)) raise(SIGTERM);
    });
    send_path(B_SAVE_REQUESTED, folder / "stopped.png");
    EXPECT_EQ(hands.wait_exit(), 0);
    hands.stop_watching();
    EXPECT_TRUE(sent);
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A full disk, as a file-size limit makes it: the partial file is gone while the alert says why.
TEST_F(saving_test, a_save_that_fails_while_writing_leaves_nothing_while_the_alert_shows) {
    bool alerted = false;
    {
        const file_size_limit small(4096);
        send_path(B_SAVE_REQUESTED, folder / "full.png");
        alerted = hands.wait_for_window(alert_title);
    }
    ASSERT_TRUE(alerted);
    EXPECT_NE(alert_text().find("File too large"), std::string::npos) << alert_text();
    EXPECT_EQ(files(), std::vector<std::string>{});
    hands.key(alert_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(alert_title));
}

// A name far longer than any the system takes: the alert quotes it cut short, fits the screen,
// and is answered; the program goes on.
TEST_F(saving_test, a_name_too_long_gets_an_alert_that_fits_and_the_program_goes_on) {
    send_path(B_SAVE_REQUESTED, folder / (std::string(3000, 'n') + ".png"));
    ASSERT_TRUE(hands.wait_for_window(alert_title));
    ASSERT_TRUE(hands.wait_idle(alert_title));
    const std::string text = alert_text();
    EXPECT_NE(text.find("File name too long"), std::string::npos) << text;
    EXPECT_LT(text.size(), 1500u);
    const BRect frame = hands.frame(alert_title);
    const BRect screen = BScreen().Frame();
    EXPECT_TRUE(screen.Contains(frame.LeftTop()) && screen.Contains(frame.RightBottom()));
    hands.key(alert_title, B_ENTER);
    ASSERT_TRUE(hands.wait_window_gone(alert_title));
    send_path(B_SAVE_REQUESTED, folder / "after.png");
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(files(), std::vector<std::string>{"after.png"});
}

}  // namespace

// The save panel asks before replacing a file and says when it is read-only; once the person
// has said Replace, the program replaces it, keeping its mode, as kestrova-render would not.
TEST_F(saving_test, a_read_only_file_the_panel_was_told_to_replace_is_replaced) {
    const fs::path path = folder / "kept.png";
    std::FILE *old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    send_path(B_SAVE_REQUESTED, path);
    ASSERT_TRUE(hands.wait_idle(main_title));
    wait_done();
    EXPECT_FALSE(hands.has_window(alert_title));
    EXPECT_GT(fs::file_size(path), 3u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(files(), std::vector<std::string>{"kept.png"});
}
