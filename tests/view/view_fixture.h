// The fractal view running in a window on the headless backend, and the images it should show.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/testing/driver.h"
#include "tests/model/window_names.h"
#include "tools/render_options.h"
#include "view/show_bit.h"

inline constexpr const char *view_title = "Kestrova view";

// Iterations for which one block of 64 pixels, the work between two polls of a stop request,
// takes about 100 ms in this build on this machine, measured by rendering one block in each of
// the view's workers at once, at their priority: longer than one 10 ms poll of a stop and well
// inside its hundred, with room for the workers to run ten times slower or faster than the
// measurement (a sanitizer, a busy machine). A whole image then takes at least 36 blocks of each of
// the 64 workers there can be: seconds, whatever the machine.
std::int32_t slow_block_iterations();

// Starts a program that shows a TShowBit of 384 x 384 in a window pulsing every 0.1 s, as the
// main window does, and waits until its first computation has ended and is on screen.
class view_test : public ::testing::Test {
  protected:
    void SetUp() override;
    // Closes the view's window before the program quits, so that the view, which reads the
    // control panel at every pulse, ends before the panel does.
    void TearDown() override;

    // Runs fn on the view with its window locked: the controller's state can then be read.
    void with_view(const std::function<void(TShowBit &)> &fn);
    // Runs fn with the control window locked, for setting its bars and check box.
    void with_panel(const std::function<void(TShowBit &)> &fn);
    // Waits until the view's computation has ended.
    bool wait_computed();
    // Waits until every worker of a computation of the start view has stored its first pixel,
    // black there (rate a exactly 2) instead of the mark of rows still to compute: each
    // has begun its pass, so a stop request now reaches it within a block of pixels.
    bool wait_workers_started();

    // The image holds, in its top-left width x height corner, the slots kestrova-render computes
    // for the options with the view's worker count.
    void expect_image(render_options options);
    // The window shows the image in its palette's colours (below the status text, which is drawn
    // along the view's top edge).
    bool screen_shows_image();
    // Fills the image so that no byte of the options' corner holds what kestrova-render computes
    // there, and every other byte holds outside_fill: bytes no worker wrote then show.
    void fill_unlike(const render_options &options);
    static constexpr unsigned char outside_fill = 0x5a;

    platform::testing::driver hands;
    std::atomic<TShowBit *> view{nullptr};
};
