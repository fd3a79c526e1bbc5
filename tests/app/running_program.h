// The whole program on the headless display, its first image done, for tests that use it as a
// person does; each test has a folder of its own for files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "engine/lyap_view.h"
#include "platform/app/message.h"
#include "platform/controls/alert.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "tests/model/window_names.h"
#include "view/show_bit.h"

class running_program : public ::testing::Test {
  protected:
    void SetUp() override {
        using namespace std::chrono_literals;
        folder = std::filesystem::temp_directory_path() /
                 ("kestrova-app-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The program's configuration, its bookmarks, is the test's own, in a folder with a short
        // name: fontconfig, which reads the same variable, leaks a little of a long one.
        std::string made =
            (std::filesystem::temp_directory_path() / "kestrova-cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        config = made;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        before_start();
        hands.start([] { return kestrova_main(0, nullptr); });
        ASSERT_TRUE(hands.wait_for_window(main_title));
        ASSERT_TRUE(hands.wait_for_window(panel_title));
        started();
        hands.with_window(main_title, [&](BWindow &w) {
            window = static_cast<TMainWindow *>(&w);
            view_top = w.FindView("MB")->Frame().bottom + 1.0f;
        });
        wait_done();
    }

    // What a test sets up before the program starts, in its folder, and does once its windows
    // are there, before the first image is waited for.
    virtual void before_start() {}
    virtual void started() {}

    void TearDown() override {
        if (hands.has_window(main_title)) {
            hands.close(main_title);
            EXPECT_EQ(hands.wait_exit(), 0);
        }
        std::filesystem::remove_all(folder);
        if (!config.empty()) std::filesystem::remove_all(config);
    }

    // The computation has ended, the view has drawn it and the panel has shown its lines.
    void wait_done() {
        using namespace std::chrono_literals;
        ASSERT_TRUE(hands.wait_idle(main_title));
        ASSERT_TRUE(hands.wait_until(
            [&] {
                bool running = true;
                hands.with_window(main_title, [&](BWindow &) { running = window->view->running; });
                return !running;
            },
            120s));
        ASSERT_TRUE(hands.wait_pulses(main_title, 2));
        ASSERT_TRUE(hands.wait_idle(panel_title));
    }

    lyap_view shown() {
        lyap_view view;
        hands.with_window(main_title, [&](BWindow &) { view = window->view->current_view(); });
        return view;
    }

    // The image's pixels as the window shows them, below the rows the status text may take.
    std::vector<std::uint32_t> image() {
        const platform::testing::picture p = hands.screenshot(main_title);
        const int first = static_cast<int>(view_top) + 64;
        return {p.pixels.begin() + std::ptrdiff_t(first) * p.width, p.pixels.end()};
    }

    // The text of the alert that is open.
    std::string alert_text() {
        std::string text;
        hands.with_window(alert_title,
                          [&](BWindow &w) { text = dynamic_cast<BAlert &>(w).Text(); });
        return text;
    }

    // What the file panels, or a file dropped on the window, send once a file is chosen.
    void send_path(std::uint32_t what, const std::filesystem::path &path) {
        hands.with_window(main_title, [&](BWindow &w) {
            BMessage chosen(what);
            chosen.path = path.string();
            w.PostMessage(&chosen);
        });
    }

    platform::testing::driver hands;
    TMainWindow *window = nullptr;
    float view_top = 0;
    std::filesystem::path folder;
    std::filesystem::path config;
};
