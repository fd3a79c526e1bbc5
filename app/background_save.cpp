// A save rendered on a thread of its own.
#include "app/background_save.h"

#include <new>
#include <system_error>
#include <utility>

#include "platform/app/looper.h"
#include "platform/app/message.h"
#include "tools/output_file.h"
#include "tools/render_image.h"

background_save::background_save(render_options options, std::unique_ptr<output_file> out,
                                 BLooper &target, std::uint32_t ended, std::int32_t serial)
    : options_(std::move(options)),
      out_(std::move(out)),
      target_(target),
      ended_(ended),
      serial_(serial),
      thread_([this](std::stop_token stop) { render(stop); }) {}

// The jthread asks its render to stop and joins it; the output, not committed, then removes its
// temporary file.
background_save::~background_save() = default;

void background_save::render(std::stop_token stop) {
    progress_->rows = options_.height;
    try {
        const render_failure failure = render_image(
            options_, out_->stream(), nullptr, [this](int done, int) { progress_->done = done; },
            nullptr, stop);
        error_ = failure.message;
    } catch (const std::bad_alloc &) {
        error_ = "not enough memory";
    } catch (const std::system_error &e) {
        error_ = "cannot start the worker threads: " + e.code().message();
    }
    BMessage message(ended_);
    message.AddInt32("save", serial_);
    target_.PostMessage(&message);
}

std::string background_save::finish() {
    thread_.join();
    if (!error_.empty()) return error_;
    return out_->commit() ? std::string() : out_->error();
}
