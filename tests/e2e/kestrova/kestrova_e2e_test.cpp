// The real kestrova on a real X display: started, looked at and used as a person would, its
// image compared pixel for pixel with what kestrova-render gives for the same view.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/interface/look.h"
#include "tests/e2e/kestrova/child_process.h"
#include "tests/e2e/kestrova/kestrova_session.h"
#include "tests/e2e/kestrova/rgb_image.h"
#include "tests/e2e/kestrova/view_model.h"
#include "tests/e2e/kestrova/x_display.h"

namespace kestrova_e2e {
namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr int image_size = view_model::image_size;
// Bounds for what a loaded machine may make slow; reaching one is a failure.
constexpr auto window_bound = 30s;
constexpr auto settle_bound = 10s;
constexpr auto exit_bound = 30s;
// The image counts as settled once this many screenshots in a row, over at least this long,
// show it: longer than two pulses, so the computation that drew it has been seen to end.
constexpr int settled_shots = 3;
constexpr auto settled_span = 300ms;

// The processors the program and kestrova-render run on: the first four this test may use, so
// that both split the image the same way on any machine.
std::vector<int> chosen_cpus() {
    std::vector<int> cpus = allowed_cpus();
    if (cpus.size() > 4) cpus.resize(4);
    return cpus;
}

std::string make_work_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

class KestrovaE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = x_display::missing_tools();
        if (!missing.empty())
            GTEST_SKIP() << "skipped: the real-window test needs " << missing << " on PATH";
        work_dir_ = make_work_dir();
        ASSERT_FALSE(work_dir_.empty()) << "cannot make a work directory";
        cpus_ = chosen_cpus();
        ASSERT_FALSE(cpus_.empty());
        model_ = std::make_unique<view_model>(KESTROVA_RENDER_BINARY, cpus_, worker_count(cpus_));

        display_ = std::make_unique<x_display>(work_dir_);
        ASSERT_TRUE(display_->ready()) << display_->error();
        app_ = std::make_unique<kestrova_session>(*display_, KESTROVA_BINARY, cpus_, work_dir_);
        ASSERT_TRUE(app_->process().started());
        main_ = app_->wait_for_window("Kestrova 0.10", window_bound);
        ASSERT_FALSE(main_.empty()) << "the main window \"Kestrova 0.10\" did not appear";
        controls_ = app_->wait_for_window("Lyap controls", window_bound);
        ASSERT_FALSE(controls_.empty()) << "the control window \"Lyap controls\" did not appear";
        find_image_origin();
    }

    void TearDown() override {
        // The program first, then the display it runs on; each is ended by its pid.
        app_.reset();
        display_.reset();
        if (work_dir_.empty()) return;
        if (HasFailure()) {
            std::printf("screenshots and logs kept in %s\n", work_dir_.c_str());
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(work_dir_, ignored);
        }
    }

    // Keeps a picture in the work directory, numbered in the order taken.
    void keep(const std::string &name, const rgb_image &image) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++kept_);
        image.write_png(work_dir_ + "/" + number + name + ".png");
    }

    // The image sits below the menu bar, whose last row is its border line.
    void find_image_origin() {
        const std::optional<rgb_image> shot = app_->screenshot(main_);
        ASSERT_TRUE(shot.has_value());
        const rgb border{platform::look::border.red, platform::look::border.green,
                         platform::look::border.blue};
        for (int y = 0; y < shot->height() && image_top_ < 0; ++y) {
            bool line = true;
            for (int x = 0; x < shot->width() && line; ++x) line = shot->at(x, y) == border;
            if (line) image_top_ = y + 1;
        }
        if (image_top_ < 0 || shot->width() < image_size ||
            shot->height() < image_top_ + image_size) {
            keep("layout", *shot);
            FAIL() << "no menu bar above a " << image_size << " x " << image_size
                   << " image in the main window";
        }
    }

    std::optional<rgb_image> view_shot() {
        const std::optional<rgb_image> shot = app_->screenshot(main_);
        if (!shot || shot->width() < image_size || shot->height() < image_top_ + image_size)
            return std::nullopt;
        return shot->crop(0, image_top_, image_size, image_size);
    }

    // Waits until the view shows the model's image and goes on showing it.
    bool wait_for_view(const std::string &what) {
        std::string error;
        const rgb_image expected = model_->expected(&error);
        if (expected.empty()) {
            ADD_FAILURE() << what << ": " << error;
            return false;
        }
        return wait_for_image(expected, what);
    }

    bool wait_for_image(const rgb_image &expected, const std::string &what) {
        const auto deadline = steady::now() + settle_bound;
        std::optional<rgb_image> last;
        int streak = 0;
        steady::time_point streak_start;
        while (steady::now() < deadline) {
            last = view_shot();
            if (last && last->differences(expected, model_->status_rows()) == 0) {
                if (streak++ == 0) streak_start = steady::now();
                if (streak >= settled_shots && steady::now() - streak_start >= settled_span)
                    return true;
            } else {
                streak = 0;
            }
            std::this_thread::sleep_for(50ms);
        }
        keep(what + "-expected", expected);
        if (last) keep(what + "-seen", *last);
        ADD_FAILURE() << what << ": the view did not settle on the expected image: "
                      << (last ? last->describe_differences(expected, model_->status_rows())
                            : "no screenshot");
        return false;
    }

    // Closes the main window through the window manager, as its close button does, and expects
    // the program to end with status 0, taking its windows with it.
    void close_and_expect_clean_exit() {
        ASSERT_TRUE(app_->xdotool({"windowactivate", "--sync", main_}));
        ASSERT_TRUE(app_->xdotool({"key", "alt+F4"}));
        const std::optional<int> status = app_->process().wait_for_exit(exit_bound);
        ASSERT_TRUE(status.has_value()) << "kestrova still runs after its main window was closed";
        EXPECT_TRUE(WIFEXITED(*status)) << "kestrova ended by signal " << WTERMSIG(*status);
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        }
        EXPECT_FALSE(app_->window_exists("Kestrova 0.10"));
        EXPECT_FALSE(app_->window_exists("Lyap controls"));
    }

    std::string work_dir_;
    std::vector<int> cpus_;
    std::unique_ptr<view_model> model_;
    std::unique_ptr<x_display> display_;
    std::unique_ptr<kestrova_session> app_;
    std::string main_;
    std::string controls_;
    int image_top_ = -1;
    int kept_ = 0;
};

TEST_F(KestrovaE2E, ShowsTheStartViewAndEndsWhenClosed) {
    EXPECT_TRUE(wait_for_view("start"));
    close_and_expect_clean_exit();
}

}  // namespace
}  // namespace kestrova_e2e
