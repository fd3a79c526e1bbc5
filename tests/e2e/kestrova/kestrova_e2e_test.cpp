// The real kestrova on a real X display: started, looked at and used as a person would, its
// image compared pixel for pixel with what kestrova-render gives for the same view.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/kestrova/cpu_load.h"
#include "tests/e2e/kestrova/kestrova_session.h"
#include "tests/e2e/kestrova/rgb_image.h"
#include "tests/e2e/kestrova/screen_model.h"
#include "tests/e2e/kestrova/window_reading.h"
#include "tests/e2e/x_harness/x_display.h"
#include "tests/model/window_names.h"
#include "tests/support/child_process.h"

namespace kestrova_e2e {
namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;
using slider = slider_bar;

constexpr int image_size = screen_model::image_size;
// Bounds for what a loaded machine may make slow; reaching one is a failure.
constexpr auto window_bound = 30s;
constexpr auto settle_bound = 60s;
constexpr auto exit_bound = 30s;
// The image counts as settled once this many screenshots in a row, over at least this long,
// show it: longer than two pulses, so the computation that drew it has been seen to end and
// the view takes presses again.
constexpr int settled_shots = 3;
constexpr auto settled_span = 300ms;
constexpr auto poll_period = 20ms;

// The processors the program and kestrova-render run on: the first four this test may use, so
// that both split the image the same way on any machine.
std::vector<int> chosen_cpus() {
    std::vector<int> cpus = kestrova_test::allowed_cpus();
    if (cpus.size() > 4) cpus.resize(4);
    return cpus;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
        model_ = std::make_unique<screen_model>(KESTROVA_RENDER_BINARY, cpus_, worker_count(cpus_));

        display_ = std::make_unique<x_display>(work_dir_);
        ASSERT_TRUE(display_->ready()) << display_->error();
        app_ = std::make_unique<kestrova_session>(*display_, KESTROVA_BINARY, cpus_, work_dir_);
        ASSERT_TRUE(app_->process().started());
        main_ = app_->wait_for_window(main_title, window_bound);
        ASSERT_FALSE(main_.empty()) << "the main window \"" << main_title << "\" did not appear";
        controls_ = app_->wait_for_window(panel_title, window_bound);
        ASSERT_FALSE(controls_.empty())
            << "the control window \"" << panel_title << "\" did not appear";
        find_image();
        find_controls();
    }

    void TearDown() override {
        // The program first, then the display it runs on; each is ended by its pid.
        app_.reset();
        display_.reset();
        if (work_dir_.empty()) return;
        if (HasFailure()) {
            std::printf("screenshots and logs kept in %s\n", work_dir_.c_str());
            // What the program said, an X error that ended it for one, belongs with the failure.
            std::ifstream log(work_dir_ + "/kestrova.log");
            for (std::string line; std::getline(log, line);)
                std::printf("kestrova: %s\n", line.c_str());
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

    // Screenshots a window until `found` accepts one, within the bound; the last one taken.
    std::optional<rgb_image> look_until(const std::string &window,
                                        const std::function<bool(const rgb_image &)> &found) {
        const auto deadline = steady::now() + settle_bound;
        std::optional<rgb_image> shot;
        while (steady::now() < deadline) {
            shot = app_->screenshot(window);
            if (shot && found(*shot)) return shot;
            std::this_thread::sleep_for(poll_period);
        }
        return shot;
    }

    // The image below the menu bar, once the window has drawn its bar.
    void find_image() {
        const std::optional<rgb_image> shot = look_until(main_, [&](const rgb_image &s) {
            const std::optional<int> top = image_top(s);
            return top && s.width() >= image_size && s.height() >= *top + image_size;
        });
        if (shot) image_top_ = image_top(*shot).value_or(-1);
        if (image_top_ < 0) {
            if (shot) keep("main-window", *shot);
            FAIL() << "no menu bar above a " << image_size << " x " << image_size
                   << " image in the main window";
        }
    }

    // The four knobs, the check box and the two text fields, once the control window has
    // drawn them.
    void find_controls() {
        auto complete = [](const control_layout &layout) {
            return layout.knob_rows.size() == 4 && layout.box && layout.fields.size() == 2;
        };
        const std::optional<rgb_image> shot =
            look_until(controls_, [&](const rgb_image &s) { return complete(read_controls(s)); });
        if (shot) controls_layout_ = read_controls(*shot);
        if (!complete(controls_layout_)) {
            if (shot) keep("control-window", *shot);
            FAIL() << "the control window shows " << controls_layout_.knob_rows.size()
                   << " slider knobs, " << (controls_layout_.box ? "a" : "no") << " check box and "
                   << controls_layout_.fields.size() << " text fields";
        }
    }

    std::optional<rgb_image> view_shot() {
        const std::optional<rgb_image> shot = app_->screenshot(main_);
        if (!shot || shot->width() < image_size || shot->height() < image_top_ + image_size)
            return std::nullopt;
        return shot->crop(0, image_top_, image_size, image_size);
    }

    rgb_image expected_view() {
        std::string error;
        rgb_image expected = model_->expected(&error);
        EXPECT_FALSE(expected.empty()) << error;
        return expected;
    }

    // Waits until the view shows the model's image and goes on showing it.
    bool wait_for_view(const std::string &what) {
        const rgb_image expected = expected_view();
        return !expected.empty() && wait_for_image(expected, what);
    }

    // What wait_for_image saw of the computation it waited for, `before` being the image shown
    // until it began. A screenshot counts as taken during the computation when the program's
    // workers ran both before it was taken and after; a partial image is one that shows neither
    // `before` nor the expected image.
    struct computation_seen {
        const rgb_image &before;
        int shots_during = 0;
        int partial_during = 0;
        int partial = 0;
    };

    // Screenshots the view until it settles on `expected`, everywhere but under the status
    // line and in the rows `also_skipped` (where the status line was when `expected` was
    // taken, if it is a screenshot), recording in `seen` what it saw of the computation.
    bool wait_for_image(const rgb_image &expected, const std::string &what,
                        computation_seen *seen = nullptr, const row_bands &also_skipped = {}) {
        row_bands status = also_skipped;
        status.push_back(model_->status_rows());
        const auto deadline = steady::now() + settle_bound;
        std::optional<rgb_image> last;
        int streak = 0;
        steady::time_point streak_start;
        while (steady::now() < deadline) {
            const bool computing = seen != nullptr && app_->running_workers() > 0;
            last = view_shot();
            const bool during = computing && app_->running_workers() > 0;
            if (during) ++seen->shots_during;
            if (last && last->differences(expected, status) == 0) {
                if (streak++ == 0) streak_start = steady::now();
                if (streak >= settled_shots && steady::now() - streak_start >= settled_span)
                    return true;
            } else {
                streak = 0;
                if (last && seen != nullptr && last->differences(seen->before, status) != 0) {
                    if (during) ++seen->partial_during;
                    // The first few are kept, in case they should not have been seen.
                    if (++seen->partial <= 3) keep(what + "-partial", *last);
                }
            }
            std::this_thread::sleep_for(poll_period);
        }
        keep(what + "-expected", expected);
        if (last) keep(what + "-seen", *last);
        ADD_FAILURE() << what << ": the view did not settle on the expected image: "
                      << (last ? last->describe_differences(expected, status) : "no screenshot");
        return false;
    }

    // Waits until the file exists, within the bound; a save writes it under another name and
    // renames it when complete, so then it is whole.
    bool wait_for_file(const std::string &path) {
        const auto deadline = steady::now() + settle_bound;
        while (!std::filesystem::exists(path)) {
            if (steady::now() > deadline) return false;
            std::this_thread::sleep_for(poll_period);
        }
        return true;
    }

    // Waits until the program's workers run, within the bound.
    bool wait_for_workers() {
        const auto deadline = steady::now() + window_bound;
        while (app_->running_workers() == 0) {
            if (steady::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Window coordinates of an image pixel.
    int window_y(int image_y) const { return image_top_ + image_y; }

    // A press at the anchor, a drag in a few steps to the corner and a release, all in image
    // pixels; the band's outline, drawn by inverting the image, is seen to reach the corner
    // before the release.
    void drag_band(int x0, int y0, int x1, int y1) {
        const rgb_image image = expected_view();
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(app_->move_pointer(main_, x0, window_y(y0)));
        ASSERT_TRUE(app_->xdotool({"mousedown", "1"}));
        constexpr int steps = 4;
        for (int i = 1; i <= steps; ++i)
            ASSERT_TRUE(app_->move_pointer(main_, x0 + (x1 - x0) * i / steps,
                                           window_y(y0 + (y1 - y0) * i / steps)));
        const pixel_rect band{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                              std::max(y0, y1)};
        bool reached = false;
        const std::optional<rgb_image> seen = look_until(main_, [&](const rgb_image &s) {
            reached = s.height() >= image_top_ + image_size;
            for (const auto &[x, y] : {std::pair{band.left, band.top},
                                       {band.right, band.top},
                                       {band.left, band.bottom},
                                       {band.right, band.bottom}})
                reached = reached && s.at(x, window_y(y)) != image.at(x, y);
            return reached;
        });
        ASSERT_TRUE(app_->xdotool({"mouseup", "1"}));
        if (!reached) {
            if (seen) keep("band", *seen);
            FAIL() << "no band outline from (" << band.left << "," << band.top << ") to ("
                   << band.right << "," << band.bottom << ")";
        }
    }

    void shift_click(int x, int y) {
        ASSERT_TRUE(app_->move_pointer(main_, x, window_y(y)));
        ASSERT_TRUE(app_->xdotool({"keydown", "shift"}));
        ASSERT_TRUE(app_->xdotool({"click", "1"}));
        ASSERT_TRUE(app_->xdotool({"keyup", "shift"}));
    }

    // Opens a menu by clicking its title, the `title`-th along the menu bar, and chooses the
    // `item`-th label of its pop-up, counted by sight as a person does.
    void choose(int title, const std::string &menu, int item) {
        const std::optional<rgb_image> window = app_->screenshot(main_);
        ASSERT_TRUE(window.has_value());
        const int bar_bottom = image_top_ - 1;
        const std::vector<int> titles = menu_titles(*window, bar_bottom);
        ASSERT_GT(static_cast<int>(titles.size()), title) << "menu titles not found";
        ASSERT_TRUE(app_->move_pointer(main_, titles[title], bar_bottom / 2));
        ASSERT_TRUE(app_->xdotool({"click", "1"}));

        const std::string popup = app_->wait_for_window(menu, window_bound);
        ASSERT_FALSE(popup.empty()) << "the menu \"" << menu << "\" did not open";
        // The pop-up may be on screen before its items are drawn.
        const std::optional<rgb_image> shot = look_until(popup, [&](const rgb_image &s) {
            return static_cast<int>(menu_labels(s).size()) > item;
        });
        const std::vector<int> labels = shot ? menu_labels(*shot) : std::vector<int>{};
        if (static_cast<int>(labels.size()) <= item) {
            if (shot) keep(menu + "-menu", *shot);
            FAIL() << "the menu \"" << menu << "\" shows " << labels.size() << " items";
        }
        ASSERT_TRUE(app_->move_pointer(popup, shot->width() / 2, labels[item]));
        ASSERT_TRUE(app_->xdotool({"click", "1"}));
    }

    // Drags a slider's knob, in one move, past the end of its bar, which puts it at 0 or 200.
    void slide_to_end(slider which, bool right_end) {
        const int row = controls_layout_.knob_rows[static_cast<std::size_t>(which)];
        const std::optional<rgb_image> shot = app_->screenshot(controls_);
        ASSERT_TRUE(shot.has_value());
        const std::optional<int> knob = knob_centre(*shot, row);
        ASSERT_TRUE(knob.has_value()) << "no knob on row " << row << " of the control window";
        ASSERT_TRUE(app_->move_pointer(controls_, *knob, row));
        ASSERT_TRUE(app_->xdotool({"mousedown", "1"}));
        ASSERT_TRUE(app_->move_pointer(controls_, right_end ? shot->width() - 1 : 0, row));
        ASSERT_TRUE(app_->xdotool({"mouseup", "1"}));
        model_->model.move_slider(which, right_end ? 200 : 0);
    }

    void turn_buffered_update_on() {
        const pixel_rect box = *controls_layout_.box;
        ASSERT_TRUE(app_->move_pointer(controls_, box.centre_x(), box.centre_y()));
        ASSERT_TRUE(app_->xdotool({"click", "1"}));
        const std::optional<rgb_image> shot =
            look_until(controls_, [&](const rgb_image &s) { return box_ticked(s, box); });
        ASSERT_TRUE(shot && box_ticked(*shot, box)) << "\"Buffered update\" shows no tick";
    }

    // Clicks into a text field of the control window, the `index`-th from the top, selects all its
    // text, types `text` over it and presses Enter.
    void enter_into_field(std::size_t index, const std::string &text) {
        const pixel_rect field = controls_layout_.fields.at(index);
        ASSERT_TRUE(app_->move_pointer(controls_, field.centre_x(), field.centre_y()));
        ASSERT_TRUE(app_->xdotool({"click", "1"}));
        ASSERT_TRUE(app_->xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(app_->xdotool({"type", "--delay", "20", text}));
        ASSERT_TRUE(app_->xdotool({"key", "Return"}));
    }

    // Gives the window the keyboard, as a click on it does, and presses the keys, such as
    // "ctrl+s".
    void press_keys(const std::string &window, const std::string &keys) {
        ASSERT_TRUE(app_->xdotool({"windowactivate", "--sync", window}));
        ASSERT_TRUE(app_->xdotool({"key", keys}));
    }

    // Closes the main window through the window manager, as its close button does, and expects
    // the program to end with status 0, taking its windows and processes with it.
    void close_and_expect_clean_exit() {
        ASSERT_TRUE(app_->xdotool({"windowactivate", "--sync", main_}));
        ASSERT_TRUE(app_->xdotool({"key", "alt+F4"}));
        const std::optional<int> status = app_->process().wait_for_exit(exit_bound);
        ASSERT_TRUE(status.has_value()) << "kestrova still runs after its main window was closed";
        EXPECT_TRUE(WIFEXITED(*status)) << "kestrova ended by signal " << WTERMSIG(*status);
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        }
        EXPECT_FALSE(app_->window_exists(main_title));
        EXPECT_FALSE(app_->window_exists(panel_title));
        EXPECT_TRUE(app_->leftover_processes().empty());
    }

    std::string work_dir_;
    std::vector<int> cpus_;
    std::unique_ptr<screen_model> model_;
    std::unique_ptr<x_display> display_;
    std::unique_ptr<kestrova_session> app_;
    std::string main_;
    std::string controls_;
    int image_top_ = -1;
    control_layout controls_layout_;
    int kept_ = 0;
};

TEST_F(KestrovaE2E, ShowsTheStartViewAndEndsWhenClosed) {
    EXPECT_TRUE(wait_for_view("start"));
    close_and_expect_clean_exit();
}

TEST_F(KestrovaE2E, ZoomsInToADraggedBandAndOutOnAShiftClick) {
    ASSERT_TRUE(wait_for_view("start"));

    drag_band(100, 120, 196, 216);
    model_->zoom_to_band(100, 120, 196, 216);
    ASSERT_TRUE(wait_for_view("zoomed-in"));

    // Up and to the left of the anchor, the band's other direction.
    drag_band(300, 260, 220, 180);
    model_->zoom_to_band(220, 180, 300, 260);
    ASSERT_TRUE(wait_for_view("zoomed-in-twice"));

    shift_click(40, 300);
    model_->model.zoom_out();
    ASSERT_TRUE(wait_for_view("zoomed-out"));

    close_and_expect_clean_exit();
}

// The wheel at a point and the arrow keys, each step's image kestrova-render's for the view that
// Copy Render Command then names.
TEST_F(KestrovaE2E, TheWheelAndTheArrowKeysShowKestrovaRendersImageOfTheCopiedView) {
    ASSERT_TRUE(wait_for_view("start"));
    // The region's a range of the last view copied: each step moves it.
    std::string last_a;
    const auto expect_copied_view = [&](const std::string &what) {
        ASSERT_TRUE(app_->xdotool({"windowactivate", "--sync", main_}));
        ASSERT_TRUE(app_->xdotool({"key", "ctrl+shift+c"}));
        std::vector<std::string> words;
        // The display thread takes the text after the window hands it on.
        const auto deadline = steady::now() + window_bound;
        while (steady::now() < deadline) {
            const kestrova_test::run_result copied =
                display_->run({"xclip", "-o", "-selection", "clipboard"});
            std::istringstream in(copied.out);
            words.assign(std::istream_iterator<std::string>(in), {});
            const auto a = std::find(words.begin(), words.end(), "--a");
            if (words.size() > 2 && words.front() == "kestrova-render" && a != words.end() &&
                a + 1 != words.end() && *(a + 1) != last_a) {
                last_a = *(a + 1);
                break;
            }
            words.clear();
            std::this_thread::sleep_for(poll_period);
        }
        ASSERT_FALSE(words.empty()) << what << ": no render command of a new view was copied";
        std::string error;
        const rgb_image expected = model_->expected_for(
            std::vector<std::string>(words.begin() + 1, words.end() - 1), &error);
        ASSERT_FALSE(expected.empty()) << error;
        EXPECT_TRUE(wait_for_image(expected, what));
    };
    expect_copied_view("start-copied");

    // Button 4 is a notch away from the person: in, about the pointer.
    ASSERT_TRUE(app_->move_pointer(main_, 120, window_y(200)));
    ASSERT_TRUE(app_->xdotool({"click", "4"}));
    expect_copied_view("wheel-in");
    ASSERT_TRUE(app_->move_pointer(main_, 300, window_y(60)));
    ASSERT_TRUE(app_->xdotool({"click", "5"}));
    ASSERT_TRUE(app_->xdotool({"click", "5"}));
    expect_copied_view("wheel-out");
    ASSERT_TRUE(app_->xdotool({"key", "Right"}));
    expect_copied_view("arrow-right");
    ASSERT_TRUE(app_->xdotool({"key", "shift+Left"}));
    expect_copied_view("arrow-shift-left");
    close_and_expect_clean_exit();
}

TEST_F(KestrovaE2E, MenusChangeTheIterationsAndThePalette) {
    ASSERT_TRUE(wait_for_view("start"));

    // "Iterations" is the fourth title, "64" its sixth item.
    choose(3, "Iterations", 5);
    model_->model.set_iterations(64);
    ASSERT_TRUE(wait_for_view("64-iterations"));

    // "Palette" is the third title, "Palette3" its third item.
    choose(2, "Palette", 2);
    model_->model.set_palette(2);
    ASSERT_TRUE(wait_for_view("palette-3"));

    close_and_expect_clean_exit();
}

// The window shows each palette in the very colours kestrova-render writes to its PNG.
TEST_F(KestrovaE2E, TheScreenshotOfEachPaletteEqualsKestrovaRendersPng) {
    for (const int palette : {0, 1, 2, 3}) {
        if (palette != 0) {
            // "Palette" is the third title; its items are the palettes in order.
            choose(2, "Palette", palette);
            model_->model.set_palette(palette);
        }
        std::string error;
        const rgb_image png = model_->rendered_png(&error);
        ASSERT_FALSE(png.empty()) << error;
        ASSERT_TRUE(wait_for_image(png, "palette-" + std::to_string(palette) + "-png"));
    }
    close_and_expect_clean_exit();
}

TEST_F(KestrovaE2E, SlidersChangeTheImageAndBufferedUpdateShowsOnlyWholeImages) {
    ASSERT_TRUE(wait_for_view("start"));
    const rgb_image start = expected_view();

    slide_to_end(slider::contrast, true);
    ASSERT_NE(expected_view(), start);
    ASSERT_TRUE(wait_for_view("contrast-200"));
    slide_to_end(slider::morph, false);
    ASSERT_TRUE(wait_for_view("morph-0"));
    slide_to_end(slider::first_x, false);
    ASSERT_TRUE(wait_for_view("first-x-0"));
    // With 512 iterations this is the slowest view the menus and sliders reach.
    choose(3, "Iterations", 9);
    model_->model.set_iterations(512);
    ASSERT_TRUE(wait_for_view("512-iterations"));

    // Contrast 200 and 0 differ in nearly every row; both are rendered before the machine gets
    // busy, where kestrova-render would be slow too.
    const rgb_image bright = expected_view();
    screen_model darker = *model_;
    darker.model.move_slider(slider::contrast, 0);
    std::string error;
    const rgb_image dark = darker.expected(&error);
    ASSERT_FALSE(dark.empty()) << error;
    ASSERT_NE(dark, bright);

    // On a busy machine the workers, below everything else in priority, take many pulses over
    // an image: at nice 10 beside three spinners of nice 0 on each of their processors they get
    // under 4% of them, so each worker's tenth of a second or less of work lasts over a second,
    // dozens of screenshots. What a screenshot showed counts as seen during the computation only
    // if the workers still ran after it was taken.
    const cpu_load busy(cpus_, 3);
    slide_to_end(slider::contrast, false);
    computation_seen unbuffered{bright};
    ASSERT_TRUE(wait_for_image(dark, "unbuffered", &unbuffered));
    // Without buffering the rows are seen as they fill in: this is what buffering must hide.
    EXPECT_GT(unbuffered.partial_during, 0)
        << "no partial image among the " << unbuffered.shots_during
        << " screenshots taken while the workers ran";

    turn_buffered_update_on();
    slide_to_end(slider::contrast, true);
    computation_seen buffered{dark};
    ASSERT_TRUE(wait_for_image(bright, "buffered", &buffered));
    EXPECT_GT(buffered.shots_during, 0) << "no screenshot taken while the workers ran";
    EXPECT_EQ(buffered.partial, 0) << "partial images seen with \"Buffered update\" on";

    // Closing while an image is computed stops it first, then ends the program as well.
    slide_to_end(slider::contrast, false);
    ASSERT_TRUE(wait_for_workers()) << "no computation began after the move";
    close_and_expect_clean_exit();
}

TEST_F(KestrovaE2E, ATypedSequenceAndWarmUpChangeThePictureToKestrovaRendersOne) {
    ASSERT_TRUE(wait_for_view("start"));
    const rgb_image start = expected_view();

    // The x is refused as it is typed; the rest is applied in capitals.
    enter_into_field(0, "bbxaba");
    ASSERT_TRUE(model_->model.set_sequence("BBABA"));
    ASSERT_NE(expected_view(), start);
    ASSERT_TRUE(wait_for_view("sequence-BBABA"));

    const rgb_image no_warm_up = expected_view();
    enter_into_field(1, "3");
    ASSERT_TRUE(model_->model.set_warm_up(3));
    ASSERT_NE(expected_view(), no_warm_up);
    ASSERT_TRUE(wait_for_view("warm-up-3"));

    // A shorthand, its parentheses and space typed on the real keyboard, gives its letters.
    const rgb_image letters = expected_view();
    enter_into_field(0, "(ab)2 b3");
    ASSERT_TRUE(model_->model.set_sequence("ABABBBB"));
    ASSERT_NE(expected_view(), letters);
    ASSERT_TRUE(wait_for_view("sequence-shorthand"));

    close_and_expect_clean_exit();
}

// Back shows the very image the view had before the zoom, and Forward the zoomed one again.
TEST_F(KestrovaE2E, AltLeftAfterAZoomShowsThePreviousImageAndAltRightTheZoomedOne) {
    ASSERT_TRUE(wait_for_view("start"));
    const std::optional<rgb_image> start = view_shot();
    ASSERT_TRUE(start.has_value());
    const row_band start_status = model_->status_rows();

    drag_band(60, 200, 160, 300);
    model_->zoom_to_band(60, 200, 160, 300);
    ASSERT_TRUE(wait_for_view("zoomed-in"));
    const std::optional<rgb_image> zoomed = view_shot();
    ASSERT_TRUE(zoomed.has_value());
    ASSERT_GT(zoomed->differences(*start, {start_status, model_->status_rows()}), 0);

    press_keys(main_, "alt+Left");
    ASSERT_TRUE(wait_for_image(*start, "back", nullptr, {start_status}));
    press_keys(main_, "alt+Right");
    ASSERT_TRUE(wait_for_image(*zoomed, "forward"));

    close_and_expect_clean_exit();
}

// Ctrl+S, a name typed into the save panel and Enter write the file kestrova-render writes for
// the view, which shows the window's own pixels.
TEST_F(KestrovaE2E, AnImageSavedThroughThePanelIsKestrovaRendersAndShowsTheWindowsPixels) {
    ASSERT_TRUE(wait_for_view("start"));
    drag_band(140, 40, 260, 160);
    model_->zoom_to_band(140, 40, 260, 160);
    ASSERT_TRUE(wait_for_view("zoomed-in"));
    // "Palette" is the third title, "Palette3" its third item.
    choose(2, "Palette", 2);
    model_->model.set_palette(2);
    ASSERT_TRUE(wait_for_view("palette-3"));

    const std::string name = "kept view.png";
    press_keys(main_, "ctrl+s");
    const std::string panel = app_->wait_for_window("Save", window_bound);
    ASSERT_FALSE(panel.empty()) << "Ctrl+S opened no save panel";
    // The name field has the keyboard, with the suggested name selected; it is typed over.
    press_keys(panel, "ctrl+a");
    ASSERT_TRUE(app_->xdotool({"type", "--delay", "20", name}));
    ASSERT_TRUE(app_->xdotool({"key", "Return"}));

    const std::string saved = app_->home() + "/" + name;
    ASSERT_TRUE(wait_for_file(saved)) << "nothing saved as " << saved;
    // The temporary file the save wrote first, named after the file, is gone.
    std::vector<std::string> named;
    for (const auto &entry : std::filesystem::directory_iterator(app_->home()))
        if (entry.path().filename().string().find(name) != std::string::npos)
            named.push_back(entry.path().filename().string());
    EXPECT_EQ(named, std::vector<std::string>{name});
    const std::string saved_bytes = read_file(saved);

    const std::string again = work_dir_ + "/again.png";
    kestrova_test::launch_options render;
    render.args = {KESTROVA_RENDER_BINARY, "--from", saved, again};
    render.cpus = cpus_;
    const kestrova_test::run_result rendered = kestrova_test::run(render);
    ASSERT_TRUE(rendered.ok) << rendered.err;
    EXPECT_TRUE(read_file(again) == saved_bytes)
        << "kestrova-render --from the saved image writes other bytes";

    const std::optional<rgb_image> saved_image = rgb_image::from_png(saved_bytes);
    ASSERT_TRUE(saved_image.has_value()) << "the saved file is not a PNG";
    ASSERT_EQ(saved_image->width(), image_size);
    ASSERT_EQ(saved_image->height(), image_size);
    EXPECT_TRUE(wait_for_image(*saved_image, "saved"));

    close_and_expect_clean_exit();
}

// A window's frame on the screen, as the window manager placed it: its content's place and size
// (xwininfo) and the frame's extents around it (xprop).
std::optional<pixel_rect> frame_of(const x_display &display, const std::string &xid) {
    const kestrova_test::run_result info = display.run({"xwininfo", "-id", xid});
    const kestrova_test::run_result extents =
        display.run({"xprop", "-id", xid, "_NET_FRAME_EXTENTS"});
    const std::size_t equals = extents.out.find('=');
    if (!info.ok || !extents.ok || equals == std::string::npos) return std::nullopt;
    const auto field = [&](const std::string &name) {
        const std::size_t at = info.out.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + name.size());
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    if (std::sscanf(extents.out.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top,
                    &bottom) != 4)
        return std::nullopt;
    const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
    return pixel_rect{x - left, y - top, x + field("Width:") - 1 + right,
                      y + field("Height:") - 1 + bottom};
}

TEST(KestrovaE2EScreen, ALargeImageOpensInWindowsSideBySideOnASmallScreen) {
    const std::string missing = x_display::missing_tools();
    if (!missing.empty())
        GTEST_SKIP() << "skipped: the real-window test needs " << missing << " on PATH";
    const std::string work_dir = make_work_dir();
    ASSERT_FALSE(work_dir.empty()) << "cannot make a work directory";
    {
        const x_display display(work_dir, {}, "1600x1000x24");
        ASSERT_TRUE(display.ready()) << display.error();
        kestrova_session app(display, KESTROVA_BINARY, chosen_cpus(), work_dir,
                             {"--size", "4096x4096"});
        const std::string main = app.wait_for_window(main_title, window_bound);
        const std::string controls = app.wait_for_window(panel_title, window_bound);
        ASSERT_FALSE(main.empty() || controls.empty());
        // The window manager may still move them once they are shown.
        std::optional<pixel_rect> a, b;
        const auto placed = [&] {
            a = frame_of(display, main);
            b = frame_of(display, controls);
            if (!a || !b) return false;
            const bool on_screen = a->left >= 0 && a->top >= 0 && a->right < 1600 &&
                                   a->bottom < 1000 && b->left >= 0 && b->top >= 0 &&
                                   b->right < 1600 && b->bottom < 1000;
            const bool apart = a->right < b->left || b->right < a->left || a->bottom < b->top ||
                               b->bottom < a->top;
            return on_screen && apart;
        };
        const auto deadline = steady::now() + window_bound;
        while (!placed() && steady::now() < deadline) std::this_thread::sleep_for(poll_period);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(placed()) << "main " << a->left << "," << a->top << " to " << a->right << ","
                              << a->bottom << "; controls " << b->left << "," << b->top << " to "
                              << b->right << "," << b->bottom;
        // It takes most of the screen's width, beside the controls.
        EXPECT_GT(a->right - a->left, 1200);
    }
    std::error_code ignored;
    std::filesystem::remove_all(work_dir, ignored);
}

// A gradient colouring opened from kestrova-render's PNG shows the PNG's very pixels.
TEST(KestrovaE2EColours, AGradientColouringOnScreenIsKestrovaRendersPng) {
    const std::string missing = x_display::missing_tools();
    if (!missing.empty())
        GTEST_SKIP() << "skipped: the real-window test needs " << missing << " on PATH";
    const std::string work_dir = make_work_dir();
    ASSERT_FALSE(work_dir.empty()) << "cannot make a work directory";
    const std::vector<int> cpus = chosen_cpus();
    const std::string png = work_dir + "/coloured.png";
    kestrova_test::launch_options render;
    render.args = {KESTROVA_RENDER_BINARY,
                   "--order-colours",
                   "#fff4a0@0,#e0a000@0.3,#402000@1",
                   "--chaos-colours",
                   "#000018@0,#2050c0@0.6,#e0f0ff@1",
                   "--mapping",
                   "exp",
                   "--cycles",
                   "2",
                   "--relief",
                   "315,40,0.5",
                   "--threads",
                   std::to_string(worker_count(cpus)),
                   png};
    render.cpus = cpus;
    const kestrova_test::run_result rendered = kestrova_test::run(render);
    ASSERT_TRUE(rendered.ok) << rendered.err;
    const std::optional<rgb_image> expected = rgb_image::from_png(read_file(png));
    ASSERT_TRUE(expected.has_value());
    {
        const x_display display(work_dir);
        ASSERT_TRUE(display.ready()) << display.error();
        kestrova_session app(display, KESTROVA_BINARY, cpus, work_dir, {png});
        const std::string main = app.wait_for_window(main_title, window_bound);
        ASSERT_FALSE(main.empty());
        // Below the menu bar, apart from the status line along the view's top edge.
        const screen_model model(KESTROVA_RENDER_BINARY, cpus, worker_count(cpus));
        const row_bands status{model.status_rows()};
        std::optional<rgb_image> seen;
        long wrong = -1;
        const auto deadline = steady::now() + settle_bound;
        while (wrong != 0 && steady::now() < deadline) {
            std::this_thread::sleep_for(poll_period);
            const std::optional<rgb_image> shot = app.screenshot(main);
            const std::optional<int> top = shot ? image_top(*shot) : std::nullopt;
            if (!top || shot->width() < image_size || shot->height() < *top + image_size) continue;
            seen = shot->crop(0, *top, image_size, image_size);
            wrong = seen->differences(*expected, status);
        }
        ASSERT_TRUE(seen.has_value()) << "no image below the main window's menu bar";
        EXPECT_EQ(wrong, 0) << seen->describe_differences(*expected, status);
        if (wrong != 0) seen->write_png(work_dir + "/coloured-seen.png");
    }
    if (!::testing::Test::HasFailure()) {
        std::error_code ignored;
        std::filesystem::remove_all(work_dir, ignored);
    }
}

// Fit to Window, a resize by the window manager and full screen, each compared with what the
// command Copy Render Command puts on the X clipboard renders.
TEST(KestrovaE2EFit, FitToWindowAResizeAndFullScreenShowWhatTheCopiedCommandRenders) {
    const std::string missing = x_display::missing_tools();
    if (!missing.empty())
        GTEST_SKIP() << "skipped: the real-window test needs " << missing << " on PATH";
    if (!kestrova_test::on_path("xclip")) GTEST_SKIP() << "skipped: the test needs xclip";
    const std::string work_dir = make_work_dir();
    ASSERT_FALSE(work_dir.empty()) << "cannot make a work directory";
    const std::vector<int> cpus = chosen_cpus();
    {
        const x_display display(work_dir, {}, "1024x768x24");
        ASSERT_TRUE(display.ready()) << display.error();
        kestrova_session app(display, KESTROVA_BINARY, cpus, work_dir);
        const std::string main = app.wait_for_window(main_title, window_bound);
        ASSERT_FALSE(main.empty());
        const screen_model model(KESTROVA_RENDER_BINARY, cpus, worker_count(cpus));
        const row_bands status{model.status_rows()};
        const auto key = [&](const std::string &keys) {
            ASSERT_TRUE(app.xdotool({"windowactivate", "--sync", main}));
            ASSERT_TRUE(app.xdotool({"key", keys}));
        };
        // Until the image below the bar is what the copied command renders, and that image is
        // the window's width wide: returns the window's size then.
        const auto shows_copied = [&](const std::string &step) -> std::optional<rgb_image> {
            const auto deadline = steady::now() + settle_bound;
            std::string why = "no screenshot";
            std::optional<rgb_image> seen;
            while (steady::now() < deadline) {
                std::this_thread::sleep_for(poll_period);
                key("ctrl+shift+c");
                const std::string command =
                    display.run({"xclip", "-o", "-selection", "clipboard"}).out;
                if (!command.starts_with("kestrova-render ")) continue;
                std::filesystem::remove(work_dir + "/kestrova.png");
                kestrova_test::launch_options shell;
                shell.args = {"/bin/sh", "-c",
                              std::string(KESTROVA_RENDER_BINARY) + command.substr(15)};
                shell.directory = work_dir;
                shell.cpus = cpus;
                const kestrova_test::run_result ran = kestrova_test::run(shell);
                if (!ran.ok) {
                    why = command + ": " + ran.err;
                    continue;
                }
                const std::optional<rgb_image> expected =
                    rgb_image::from_png(read_file(work_dir + "/kestrova.png"));
                const std::optional<rgb_image> shot = app.screenshot(main);
                const std::optional<int> top = shot ? image_top(*shot) : std::nullopt;
                if (!expected || !top) continue;
                // The image is one pixel narrower than the window, as Width() is.
                if (expected->width() + 1 != shot->width() ||
                    expected->height() + *top + 1 != shot->height()) {
                    why = "a " + std::to_string(expected->width()) + " x " +
                          std::to_string(expected->height()) + " image in a " +
                          std::to_string(shot->width()) + " x " + std::to_string(shot->height()) +
                          " window";
                    continue;
                }
                seen = shot->crop(0, *top, expected->width(), expected->height());
                if (seen->differences(*expected, status) == 0) return shot;
                why = seen->describe_differences(*expected, status);
            }
            if (seen) seen->write_png(work_dir + "/" + step + "-seen.png");
            ADD_FAILURE() << step << ": " << why;
            return std::nullopt;
        };

        key("ctrl+f");
        // Asked again until it takes: a request that reaches the window manager before the
        // window's new size limits is held to the old ones.
        const auto sized = [&] {
            const std::optional<rgb_image> shot = app.screenshot(main);
            return shot && shot->width() == 601;
        };
        for (const auto deadline = steady::now() + settle_bound;
             !sized() && steady::now() < deadline;) {
            ASSERT_TRUE(app.xdotool({"windowsize", main, "601", "451"}));
            std::this_thread::sleep_for(poll_period * 5);
        }
        const std::optional<rgb_image> resized = shows_copied("resized");
        ASSERT_TRUE(resized.has_value());
        EXPECT_EQ(resized->width(), 601);

        key("F11");
        const std::optional<rgb_image> full = shows_copied("full-screen");
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(full->width(), 1024);
        EXPECT_EQ(full->height(), 768);

        key("F11");
        const std::optional<rgb_image> back = shows_copied("back");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width(), 601);
    }
    if (!::testing::Test::HasFailure()) {
        std::error_code ignored;
        std::filesystem::remove_all(work_dir, ignored);
    }
}

}  // namespace
}  // namespace kestrova_e2e
