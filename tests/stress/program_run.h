// One run of kestrova on the headless backend, and what a stress case reads of it: the view's
// state, its image against the engine's, the process's threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/testing/driver.h"
#include "tests/model/view_model.h"
#include "tests/model/window_names.h"
#include "tools/render_options.h"

class TShowBit;

// The view name of a slider of the control window.
const std::string &bar_name(slider_bar bar);

// The threads of this process, as /proc/self/task lists them.
int process_threads();
// The same, counted once a thread has been made and joined: a sanitizer's runtime starts a
// thread of its own along with the process's first, which is not the program's to end.
int baseline_threads();

// Polls until the process has at most count threads again (finished workers leave a moment
// after their last store); false if it never does.
bool wait_process_threads(int count, platform::testing::duration timeout);

// kestrova_main started through a test driver, as a person starts the program.
class program_run {
  public:
    // Starts the program; started() tells whether both windows came up.
    program_run();
    // Asks a program still running to quit, as the driver does.
    ~program_run();
    program_run(const program_run &) = delete;
    program_run &operator=(const program_run &) = delete;

    bool started() const { return view_ != nullptr; }
    platform::testing::driver &hands() { return *hands_; }

    // Where a point of the view is in the main window.
    BPoint in_window(float x, float y) const;
    int view_top() const { return view_top_; }

    // Runs fn with the main window locked, on its thread, after all that was queued for it.
    void with_view(const std::function<void(TShowBit &)> &fn);
    void post(std::uint32_t what);

    // The thread of worker slot 0, which every restart replaces; -1 after a stop.
    std::int32_t worker_zero();
    // Waits until every worker of the computation under way has begun its pass (or none is
    // under way), so that a stop request now reaches each within a pixel.
    bool wait_workers_begun(platform::testing::duration timeout);
    // Waits until the view has noticed the end of its computation.
    bool wait_computed(platform::testing::duration timeout);

    // Sets the bar's value as a slider drag ends in, and waits for the view to apply it at a
    // pulse (later when a buffered computation holds it back). False if it never does.
    bool set_slider(slider_bar bar, int position);
    // Waits until the view has applied the bar's position.
    bool wait_applied(slider_bar bar, int position);
    // Waits for the end of the computation, since presses count only then, and drags from
    // anchor to pointer (view coordinates) in one step, or shift-clicks at anchor. False when
    // the computation never ended.
    bool zoom_in(BPoint anchor, BPoint pointer);
    bool zoom_out(BPoint anchor);

    // Empty when the view's image, in its computed corner, holds what the engine computes for
    // the options with the view's worker count, through the palette's colour-map entries, and
    // every byte is one of the palette's; otherwise what differs.
    std::string image_difference(const render_options &expected);
    // The same for what the main window shows, apart from the rows of the status text. It waits
    // a while for the display to present the last drawing.
    std::string screen_difference(const render_options &expected);

    // Closes the main window as a person does and waits for the program to end. Empty when it
    // ended with 0 and no window left; otherwise what went wrong.
    std::string quit();

  private:
    std::unique_ptr<platform::testing::driver> hands_;
    TShowBit *view_ = nullptr;
    int view_top_ = 0;
};
