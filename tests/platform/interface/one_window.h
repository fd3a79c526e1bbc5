// A program of one window for interface tests, run on the headless backend by the test driver.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/interface/view.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"

namespace interface_test {

inline constexpr const char *window_title = "test window";
inline constexpr std::uint32_t white = 0xffffff;
inline constexpr std::uint32_t grey = 0xd8d8d8;  // the default view colour, (216, 216, 216)

// Starts a program whose window has the content area frame (in screen coordinates) and the
// views that populate() adds before it is shown; waits until it shows.
class one_window : public ::testing::Test {
  protected:
    void start(BRect frame, const std::function<void(BWindow &)> &populate);
    // Runs fn on the window's thread with the window locked, then waits for the window to have
    // presented what fn drew.
    void on_window(const std::function<void(BWindow &)> &fn);
    // Runs fn on the named view, as on_window does.
    void on_view(const char *name, const std::function<void(BView &)> &fn);
    platform::testing::picture picture() const { return driver.screenshot(window_title); }

    platform::testing::driver driver;
};

}  // namespace interface_test
