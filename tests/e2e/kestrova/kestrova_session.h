// The real kestrova on the test's X display, with a person's hands (xdotool) and eyes (import)
// on its windows.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/kestrova/rgb_image.h"
#include "tests/e2e/x_harness/x_display.h"
#include "tests/support/child_process.h"

namespace kestrova_e2e {

class kestrova_session {
  public:
    // Starts the program with args on `display`, allowed to run on `cpus`, its output in
    // work_dir and its home folder there too.
    kestrova_session(const x_display &display, const std::string &binary, std::vector<int> cpus,
                     const std::string &work_dir, const std::vector<std::string> &args = {});

    kestrova_test::child_process &process() { return program_; }
    // The program's home folder, where its file panels open: nothing of the tester's own is
    // shown there, or written over.
    const std::string &home() const { return home_; }

    // Processes still running the program's binary on this display: none once it has ended.
    std::vector<int> leftover_processes() const;
    // The program's worker threads alive now: one per worker while a computation is under way,
    // none once every worker has rendered its last pixel and ended.
    int running_workers() const;

    // The id of the visible window with exactly this title, once it exists; empty if it does
    // not appear within `bound` or the program ends first.
    std::string wait_for_window(const std::string &title, std::chrono::milliseconds bound);
    // Whether any window of this title is left, mapped or not.
    bool window_exists(const std::string &title) const;

    // The window's own pixels, without the window manager's frame.
    std::optional<rgb_image> screenshot(const std::string &window) const;

    // One xdotool command; each is one step a person takes, since moves chained in one call
    // reach the server merged.
    bool xdotool(const std::vector<std::string> &args) const;
    bool move_pointer(const std::string &window, int x, int y) const;

  private:
    const x_display &display_;
    std::string binary_;
    std::string home_;
    kestrova_test::child_process program_;
};

}  // namespace kestrova_e2e
