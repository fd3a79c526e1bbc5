// A program of one window for interface tests, run on the headless backend by the test driver.
#include "one_window.h"

#include "platform/app/application.h"

namespace interface_test {

// Runs a BApplication with one window under the test driver and returns once that window is found
// and idle. on_view builds on on_window, and both need start() first. The lambda copies frame and
// populate because the program goes on running after start() returns.
void one_window::start(BRect frame, const std::function<void(BWindow &)> &populate) {
    driver.start([frame, populate] {
        BApplication app("application/x-vnd.interface-test");
        auto *window = new BWindow(frame, window_title, B_TITLED_WINDOW, 0);
        window->Lock();
        populate(*window);
        window->Show();
        window->Unlock();
        app.Run();
        return 0;
    });
    ASSERT_TRUE(driver.wait_for_window(window_title));
    ASSERT_TRUE(driver.wait_idle(window_title));
}

void one_window::on_window(const std::function<void(BWindow &)> &fn) {
    driver.with_window(window_title, fn);
    ASSERT_TRUE(driver.wait_idle(window_title));
}

void one_window::on_view(const char *name, const std::function<void(BView &)> &fn) {
    on_window([&](BWindow &w) {
        BView *view = w.FindView(name);
        // A missing view records a failure and skips fn, but the return leaves only this lambda,
        // so the test goes on.
        ASSERT_NE(view, nullptr) << name;
        fn(*view);
    });
}

}  // namespace interface_test
