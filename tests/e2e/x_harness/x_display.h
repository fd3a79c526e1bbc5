// A private X display for the real-window tests: Xvfb on a free display number with openbox as
// its window manager, ended with the object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace kestrova_e2e {

class x_display {
  public:
    // The programs the display and the test's hands and eyes need that are not on PATH,
    // separated by spaces; empty when all are there.
    static std::string missing_tools();

    // Starts Xvfb, with one screen of `screen` (WIDTHxHEIGHTxDEPTH), and openbox; their logs and
    // openbox's settings go into `work_dir`. openbox reads `openbox_config` if one is named, its
    // own defaults otherwise. On failure error() says why.
    explicit x_display(const std::string &work_dir, const std::string &openbox_config = {},
                       const std::string &screen = "1024x768x24");
    x_display(const x_display &) = delete;
    x_display &operator=(const x_display &) = delete;
    // Ends openbox, then Xvfb, by their pids.
    ~x_display();

    bool ready() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    // ":N"
    const std::string &name() const { return name_; }

    // The environment entries that point a client at this display and nowhere else.
    std::vector<std::string> client_environment() const;

    // Runs an X tool against this display.
    kestrova_test::run_result run(const std::vector<std::string> &args) const;

    // Stops openbox, by its pid, until the object is gone: the window manager then carries out
    // nothing it is asked, so a client can be made to act before it answers.
    class held_window_manager {
      public:
        explicit held_window_manager(pid_t pid);
        held_window_manager(const held_window_manager &) = delete;
        held_window_manager &operator=(const held_window_manager &) = delete;
        ~held_window_manager();

      private:
        pid_t pid_;
    };
    held_window_manager hold_window_manager() const;
    // Returns once openbox has carried out everything it was asked before; false if it has not
    // within a generous bound.
    bool window_manager_caught_up() const;

  private:
    bool start_server(const std::string &work_dir, const std::string &screen);
    bool start_window_manager(const std::string &work_dir, const std::string &openbox_config);
    bool prime_keyboard();

    std::string name_;
    std::string error_;
    std::unique_ptr<kestrova_test::child_process> server_;
    std::unique_ptr<kestrova_test::child_process> window_manager_;
};

}  // namespace kestrova_e2e
