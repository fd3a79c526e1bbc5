// A private X display for real-window tests: Xvfb with openbox, and X tools run against it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrova_test {

class x_session {
public:
    x_session() = default;
    x_session(const x_session &) = delete;
    x_session &operator=(const x_session &) = delete;
    // Kills openbox and Xvfb by their pids and waits for them.
    ~x_session();

    // The tools the session needs that are not on PATH, separated by spaces; empty when all
    // are there.
    static std::string missing_tools();

    // Starts Xvfb on a free display and openbox with the given configuration, and points
    // DISPLAY at them. On failure returns false with the reason.
    bool start(const std::string &openbox_config, std::string *error);

    // Runs a tool to its end (killed after a generous bound). Its standard output goes to
    // *out; false, with its error output in *error, unless it exits with status 0.
    bool run(const std::vector<std::string> &args, std::string *out = nullptr,
             std::string *error = nullptr);

    const std::string &display() const { return display_; }

private:
    bool start_once(const std::string &openbox_config, std::string *error);
    void stop(pid_t &pid);
    std::string logs() const;  // what Xvfb and openbox said, for a failure's message

    pid_t xvfb_ = -1;
    pid_t window_manager_ = -1;
    std::string display_;
    std::string home_;  // the session's own directory, removed at the end
};

}  // namespace kestrova_test
