// The headless display backend: every call goes to a screen in memory.
#include "platform/display/headless/headless_backend.h"

#include <utility>

namespace platform::display {
namespace {

// Adapts the backend interface to a shared screen in memory: nearly every call is handed on
// unchanged, on the calling thread, and the screen does the locking and keeps the state. The
// adapter holds nothing but its shared pointer, so windows, clipboard and queued input outlive it
// for whoever else holds the screen. The pointer is used without a check, so it must not be null.
class headless_backend final : public backend {
  public:
    explicit headless_backend(std::shared_ptr<headless::screen> screen)
        : screen_(std::move(screen)) {}

    bool open(std::string *error) override { return screen_->open(error); }
    // Leaves the screen as it is: windows still there stay listed, and a driver that shares the
    // screen can read them after the backend is closed.
    void close() override {}
    bool create_window(window_id id, const window_spec &spec) override {
        return screen_->create_window(id, spec);
    }
    void destroy_window(window_id id) override { screen_->destroy_window(id); }
    void set_title(window_id id, const std::string &title) override {
        screen_->set_title(id, title);
    }
    void set_size_limits(window_id id, int min_width, int max_width, int min_height,
                         int max_height) override {
        screen_->set_size_limits(id, min_width, max_width, min_height, max_height);
    }
    void resize_window(window_id id, int width, int height) override {
        screen_->resize_window(id, width, height);
    }
    void move_window(window_id id, int x, int y) override { screen_->move_window(id, x, y); }
    void raise_window(window_id id) override { screen_->raise_window(id); }
    void present(window_id id, const std::uint32_t *pixels, int width, int height) override {
        screen_->present(id, pixels, width, height);
    }
    // The size is fixed when the screen is built, so this works before open() too. Both pointers
    // are written without a check and must not be null.
    void screen_size(int *width, int *height) override {
        *width = screen_->width();
        *height = screen_->height();
    }
    void set_cursor(window_id id, BCursorID shape) override { screen_->set_cursor(id, shape); }
    void set_full_screen(window_id id, bool full_screen) override {
        screen_->set_full_screen(id, full_screen);
    }
    std::string clipboard_text() override { return screen_->clipboard_text(); }
    void set_clipboard_text(const std::string &text) override { screen_->set_clipboard_text(text); }
    void pump(input_sink &sink, int timeout_ms) override { screen_->pump(sink, timeout_ms); }
    void wake() override { screen_->wake(); }

  private:
    std::shared_ptr<headless::screen> screen_;
};

}  // namespace

std::unique_ptr<backend> make_headless_backend(std::shared_ptr<headless::screen> screen) {
    return std::make_unique<headless_backend>(std::move(screen));
}

}  // namespace platform::display
