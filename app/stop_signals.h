// SIGINT, SIGTERM and SIGHUP end the program as closing its main window does, a save under way
// stopped and its temporary file removed.
#pragma once

#include <functional>
#include <thread>

class stop_signals {
  public:
    // Handles the three signals (one ignored when the program started stays ignored). The first
    // runs on_stop on a thread of this object's own; one more, while the program has not ended
    // yet, removes the temporary files of the saves being written and ends it at once with
    // status 128 + its number.
    explicit stop_signals(std::function<void()> on_stop);
    // Puts back the handlers there were and ends the thread.
    ~stop_signals();
    stop_signals(const stop_signals &) = delete;
    stop_signals &operator=(const stop_signals &) = delete;

    // Whether a signal has come: a save under way stops at its next row.
    static bool stopping();

  private:
    std::function<void()> on_stop_;
    std::thread listener_;
};
