// A program on the headless backend whose windows hold the controls under test, and a window
// that records the messages its controls send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/message.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"

// A window that keeps the what-code of every message it receives, and the text it carries, in
// order, and the messages themselves.
class recording_window : public BWindow {
  public:
    recording_window(BRect frame, const char *title);
    void MessageReceived(BMessage *message) override;
    std::vector<std::uint32_t> received;  // read under the window's lock
    std::vector<std::string> texts;       // the same
    std::vector<BMessage> messages;       // the same
};

// Each test starts its own application, whose main thread runs build (making and showing the
// windows) before the application's loop.
class controls_test : public ::testing::Test {
  protected:
    void start(std::function<void()> build);

    // The what-codes the recording window titled title has received so far.
    std::vector<std::uint32_t> received(const std::string &title);
    // The texts its messages carried.
    std::vector<std::string> received_texts(const std::string &title);
    // The messages themselves.
    std::vector<BMessage> received_messages(const std::string &title);
    // The screen the program runs on.
    BRect screen();

    platform::testing::driver hands;
};

// The colour as the driver's pictures hold it, 0x00RRGGBB.
std::uint32_t word(rgb_color c);

// How many pixels of the picture within r (inclusive, clipped to the picture) are colour c.
int count_pixels(const platform::testing::picture &p, BRect r, rgb_color c);
// How many pixels within r are darker than mid-grey on every channel: drawn text, mostly.
int count_dark(const platform::testing::picture &p, BRect r);
