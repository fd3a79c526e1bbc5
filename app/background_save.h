// A save rendered on a thread of its own while the program goes on: kestrova-render's streamed
// render of a view into a whole-or-nothing file, how far it has come, and a stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "tools/render_options.h"

class BLooper;
class output_file;

// How far a save has come, shared with whatever shows it, which may outlive the save.
struct save_rows {
    std::atomic<int> done{0};
    std::atomic<int> rows{1};
};

class background_save {
  public:
    // Starts rendering the options' view into out, which is open, on a new thread, and posts
    // target the message `ended`, with the serial number under "save", once the render has
    // ended: written, failed or stopped. Throws std::system_error when the thread cannot start.
    background_save(render_options options, std::unique_ptr<output_file> out, BLooper &target,
                    std::uint32_t ended, std::int32_t serial);
    // Stops the render and waits for it; nothing of an unfinished save is left.
    ~background_save();
    background_save(const background_save &) = delete;
    background_save &operator=(const background_save &) = delete;

    std::int32_t serial() const { return serial_; }
    const std::string &path() const { return options_.output; }
    std::shared_ptr<const save_rows> progress() const { return progress_; }

    // Once `ended` has come: the file in place, and why it could not be written, or nothing
    // when it was.
    std::string finish();

  private:
    void render(std::stop_token stop);

    const render_options options_;
    std::unique_ptr<output_file> out_;
    BLooper &target_;
    const std::uint32_t ended_;
    const std::int32_t serial_;
    std::shared_ptr<save_rows> progress_ = std::make_shared<save_rows>();
    // Set by the render's thread before it posts `ended`.
    std::string error_;
    std::jthread thread_;
};
