// The explorer as a person uses it: start-up, menus, zoom, sliders, the About box and quitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/kestrova_main.h"
#include "app/main_window.h"
#include "app/sequence_presets.h"
#include "engine/sequence_text.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_item.h"
#include "platform/controls/string_view.h"
#include "platform/interface/window.h"
#include "platform/testing/control_driver.h"
#include "platform/testing/driver.h"
#include "platform/testing/field_driver.h"
#include "tests/model/screen_colours.h"
#include "tests/model/view_model.h"
#include "tests/model/window_names.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;
using namespace std::chrono_literals;

// A picture of the view's image: width x height pixels, 0x00RRGGBB, row after row.
struct image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t &at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What the engine computes for the options, with the program's own worker count, shown in the
// palette's colours.
image engine_image(const render_options &options) {
    return {options.width, options.height,
            test_model::shown_image(options.view.palette,
                                    test_model::expected_slots(options, cpucount))};
}

render_options iterations(int n) {
    render_options options;
    options.view.iterations = n;
    return options;
}

// Inverts the one-pixel outline of r, as the rubber band is drawn over the image.
void invert_outline(image &picture, BRect r) {
    const int l = static_cast<int>(r.left), t = static_cast<int>(r.top);
    const int rt = static_cast<int>(r.right), b = static_cast<int>(r.bottom);
    for (int x = l; x <= rt; ++x) {
        picture.at(x, t) ^= 0xffffff;
        if (b != t) picture.at(x, b) ^= 0xffffff;
    }
    for (int y = t + 1; y < b; ++y) {
        picture.at(l, y) ^= 0xffffff;
        if (rt != l) picture.at(rt, y) ^= 0xffffff;
    }
}

// The program started as a person starts it, with its first image computed and noticed.
class explorer_test : public ::testing::Test {
  protected:
    void SetUp() override {
        hands.start([] { return kestrova_main(0, nullptr); });
        ASSERT_TRUE(hands.wait_for_window(main_title));
        ASSERT_TRUE(hands.wait_for_window(panel_title));
        hands.with_window(main_title, [&](BWindow &w) {
            view = static_cast<TMainWindow &>(w).view;
            view_top = static_cast<int>(view->Frame().top);
        });
        expect_shown(engine_image({}));
    }

    // Where a point of the view is in the main window.
    BPoint in_window(float x, float y) const { return {x, y + static_cast<float>(view_top)}; }

    // The rows of the view that the status text may cover: those around the pen's baseline,
    // along which every status text is drawn.
    void status_rows(int *first, int *last) {
        hands.with_window(main_title, [&](BWindow &) {
            const BPoint pen = view->PenLocation();
            font_height font;
            view->GetFontHeight(&font);
            *first = static_cast<int>(std::floor(pen.y - font.ascent - font.leading)) - 1;
            *last = static_cast<int>(std::ceil(pen.y + font.descent)) + 1;
        });
    }

    // Empty when the main window shows expected at the view's origin, apart from the status
    // text; otherwise what differs.
    std::string difference(const image &expected) {
        int first = 0, last = 0;
        status_rows(&first, &last);
        return difference(hands.screenshot(main_title), expected, first, last);
    }

    // The same for a picture of the main window, skipping rows first to last of the view.
    std::string difference(const picture &shown, const image &expected, int first, int last) const {
        if (shown.width < expected.width || shown.height < view_top + expected.height)
            return "the window is too small for the image";
        int wrong = 0;
        std::ostringstream out;
        for (int y = 0; y < expected.height; ++y) {
            if (y >= first && y <= last) continue;
            for (int x = 0; x < expected.width; ++x) {
                const std::uint32_t seen = shown.at(x, view_top + y);
                if (seen != expected.at(x, y) && wrong++ == 0)
                    out << "first wrong pixel at (" << x << ", " << y << "): " << std::hex << seen
                        << " instead of " << expected.at(x, y) << std::dec;
            }
        }
        if (wrong == 0) return {};
        out << "; " << wrong << " pixels differ";
        return out.str();
    }

    bool shows(const image &expected) { return difference(expected).empty(); }

    // Waits until the view shows expected, then for the pulses in which the view notices that
    // the computation has ended (a pulse may draw the last rows just before the end is seen).
    void expect_shown(const image &expected) {
        if (!hands.wait_until([&] { return shows(expected); }, 120s))
            FAIL() << "the image never became the engine's: " << difference(expected);
        ASSERT_TRUE(hands.wait_pulses(main_title, 3));
    }

    // Drags a band from (96, 192) to (150, 288) and waits for its image. The pointer ends below
    // the anchor, so the band is the square down to its row, (96, 192)-(192, 288): a quarter to a
    // half of the image across, a half to three quarters down. First X moves along its skew terms
    // to the band's corner. Returns the view shown.
    render_options zoom_to_the_band() {
        hands.drag(main_title, in_window(96, 192), in_window(150, 288));
        render_options zoomed;
        zoomed.view.a_min = 2.5;
        zoomed.view.a_max = 3.0;
        zoomed.view.b_min = 3.0;
        zoomed.view.b_max = 3.5;
        zoomed.view.first_x = 0.5 + 0.25 * 0.1 + 0.5 * 0.2;
        expect_shown(engine_image(zoomed));
        return zoomed;
    }

    // Lets the window handle all that is queued and draw a few pulses' worth.
    void settle() {
        ASSERT_TRUE(hands.wait_idle(main_title));
        ASSERT_TRUE(hands.wait_pulses(main_title, 3));
    }

    // Sends a command straight to the main window, as a program other than the menus could;
    // it is queued also while the window is busy.
    void post(std::uint32_t what) { hands.post(main_title, what); }

    // Chooses a menu item and waits until the window has handled its command.
    void pick(const std::string &menu, const std::string &item) {
        ASSERT_TRUE(pick_menu_item(hands, main_title, menu, item)) << menu << " / " << item;
        ASSERT_TRUE(hands.wait_idle(main_title));
    }

    // The labels of every marked item of the menu, in menu order: a stale mark shows as a
    // second label.
    std::vector<std::string> marked(const std::string &menu) {
        std::vector<std::string> labels;
        hands.with_window(main_title, [&](BWindow &w) {
            auto *bar = static_cast<BMenu *>(w.FindView("MB"));
            const BMenu *items = bar->FindItem(menu.c_str())->Submenu();
            for (std::int32_t i = 0; i < items->CountItems(); ++i)
                if (items->ItemAt(i)->IsMarked()) labels.emplace_back(items->ItemAt(i)->Label());
        });
        return labels;
    }

    // Clicks the trough right of the bar's knob, which moves it a page (20) in one step.
    void page_right(const std::string &bar) {
        const std::optional<slider_facts> facts = slider(hands, panel_title, bar);
        ASSERT_TRUE(facts.has_value()) << bar;
        hands.click(panel_title,
                    BPoint(facts->knob.right + 5, (facts->knob.top + facts->knob.bottom) / 2));
        ASSERT_TRUE(hands.wait_idle(panel_title));
    }

    float slider_value(const std::string &bar) {
        const std::optional<slider_facts> facts = slider(hands, panel_title, bar);
        EXPECT_TRUE(facts.has_value()) << bar;
        return facts ? facts->value : -1.0f;
    }

    driver hands;
    TShowBit *view = nullptr;
    int view_top = 0;
};

TEST_F(explorer_test, starts_with_the_menus_marked_and_the_image_below_the_bar) {
    const std::vector<std::string> titles = hands.window_titles();
    EXPECT_EQ(titles.size(), 2u);
    int bar_height = 0;
    hands.with_window(main_title, [&](BWindow &w) {
        bar_height = static_cast<int>(w.FindView("MB")->Bounds().Height());
        EXPECT_EQ(view->Frame(), BRect(0, bar_height + 1, 384, bar_height + 385));
    });
    EXPECT_EQ(view_top, bar_height + 1);
    const picture shown = hands.screenshot(main_title);
    EXPECT_EQ(shown.width, 385);
    EXPECT_EQ(shown.height, view_top + 385);

    EXPECT_EQ(marked("File"), std::vector<std::string>{});
    EXPECT_EQ(marked("Palette"), std::vector<std::string>{"Palette1"});
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"16"});
    EXPECT_EQ(marked("Fractal type"), std::vector<std::string>{"Lyapunov Space"});
    for (const std::string &bar : {morph_bar, firstx_bar, contrast_bar})
        EXPECT_EQ(slider_value(bar), 100.0f) << bar;
}

TEST_F(explorer_test, menu_choices_move_the_marks_and_recompute_the_image) {
    pick("Iterations", "256");
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"256"});
    expect_shown(engine_image(iterations(256)));

    pick("Palette", "Palette3");
    EXPECT_EQ(marked("Palette"), std::vector<std::string>{"Palette3"});
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"256"});
    render_options options = iterations(256);
    options.view.palette = 2;
    expect_shown(engine_image(options));
}

TEST_F(explorer_test, a_dragged_band_becomes_the_region_shown) { zoom_to_the_band(); }

TEST_F(explorer_test, a_shift_click_zooms_out_by_two_about_the_centre) {
    hands.click(main_title, in_window(300, 60), B_SHIFT_KEY);
    render_options wider;
    wider.view.a_min = 1.0;
    wider.view.a_max = 5.0;
    wider.view.b_min = 1.0;
    wider.view.b_max = 5.0;
    expect_shown(engine_image(wider));
}

TEST_F(explorer_test, bands_too_small_leave_the_image_and_only_a_flat_one_stays_outlined) {
    const image start = engine_image({});
    // Two pixels down and across: too small even to keep; its outline goes.
    hands.drag(main_title, in_window(100, 100), in_window(102, 102));
    settle();
    EXPECT_EQ(difference(start), "");

    // Cut by the bottom edge: wide but 3 pixels high. It stays selected and outlined, unzoomed.
    hands.drag(main_title, in_window(100, 380), in_window(200, 480));
    settle();
    image outlined = start;
    invert_outline(outlined, BRect(100, 380, 200, 383));
    EXPECT_EQ(difference(outlined), "");
}

TEST_F(explorer_test, presses_while_computing_do_nothing) {
    // With no fractal type a moved bar still starts a computation, and its end is never looked
    // for: from then on the view counts as computing, however fast the machine is.
    post(MSG_TYPE_NONE);
    page_right(morph_bar);
    render_options moved;
    moved.view.morph = 1.2;
    expect_shown(engine_image(moved));

    hands.click(main_title, in_window(300, 60), B_SHIFT_KEY);
    hands.drag(main_title, in_window(96, 192), in_window(192, 288));
    settle();
    EXPECT_EQ(difference(engine_image(moved)), "") << "a band was drawn";

    // The next computation still shows the whole first region.
    page_right(firstx_bar);
    moved.view.first_x = 0.6;
    expect_shown(engine_image(moved));
}

struct slider_case {
    const char *name;
    std::string bar;
    float position;
    double lyap_view::*parameter;
    double value;
};

void PrintTo(const slider_case &c, std::ostream *out) { *out << c.bar << " at " << c.position; }

class slider_test : public explorer_test, public ::testing::WithParamInterface<slider_case> {};

TEST_P(slider_test, moving_a_slider_recomputes_with_its_parameter) {
    const slider_case &c = GetParam();
    const std::optional<float> reached = drag_slider(hands, panel_title, c.bar, c.position);
    ASSERT_TRUE(reached.has_value());
    ASSERT_EQ(*reached, c.position);
    render_options options;
    options.view.*c.parameter = c.value;
    expect_shown(engine_image(options));
}

INSTANTIATE_TEST_SUITE_P(
    bars, slider_test,
    ::testing::Values(slider_case{"morph_50", morph_bar, 50, &lyap_view::morph, 0.5},
                      slider_case{"morph_200", morph_bar, 200, &lyap_view::morph, 2.0},
                      slider_case{"first_x_20", firstx_bar, 20, &lyap_view::first_x, 0.1},
                      slider_case{"first_x_200", firstx_bar, 200, &lyap_view::first_x, 1.0},
                      slider_case{"contrast_0", contrast_bar, 0, &lyap_view::contrast, 0.0},
                      slider_case{"contrast_50", contrast_bar, 50, &lyap_view::contrast, 8.0},
                      slider_case{"contrast_150", contrast_bar, 150, &lyap_view::contrast, 648.0},
                      slider_case{"contrast_200", contrast_bar, 200, &lyap_view::contrast, 2048.0}),
    [](const ::testing::TestParamInfo<slider_case> &info) { return std::string(info.param.name); });

TEST_F(explorer_test, buffered_update_shows_whole_images_and_holds_moves_back_until_the_end) {
    ASSERT_TRUE(click_check_box(hands, panel_title, "Buffered update"));
    const image start = engine_image({});
    const image computing = engine_image(iterations(1024));
    render_options moved = iterations(1024);
    moved.view.morph = 1.2;
    const image after_move = engine_image(moved);

    // Every picture is a whole image: the start, the 1024 iterations drawn once at their end
    // (the move waits for them if they are still under way), then the image of the moved bar.
    // Each picture presented is named as it comes, so a short-lived one cannot slip by.
    int first = 0, last = 0;
    status_rows(&first, &last);
    struct sequence {
        std::mutex mutex;
        std::vector<std::string> names;  // a name once for each run of equal pictures
    };
    const auto seen = std::make_shared<sequence>();
    hands.watch(
        main_title, [this, seen, start, computing, after_move, first, last](const picture &shown) {
            const std::string from_start = difference(shown, start, first, last);
            std::string name = from_start.empty() ? "start" : "a partial image: " + from_start;
            if (difference(shown, computing, first, last).empty()) name = "computing";
            if (difference(shown, after_move, first, last).empty()) name = "after the move";
            const std::lock_guard lock(seen->mutex);
            if (seen->names.empty() || seen->names.back() != name) seen->names.push_back(name);
        });
    // However the test ends, the watcher goes before what it uses.
    struct watching {
        driver &hands;
        ~watching() { hands.stop_watching(); }
    } stop_at_the_end{hands};
    const auto names = [seen] {
        const std::lock_guard lock(seen->mutex);
        return seen->names;
    };

    post(MSG_ITER_1024);
    ASSERT_TRUE(hands.wait_idle(main_title));
    page_right(morph_bar);
    const bool ended = hands.wait_until(
        [&] {
            const std::vector<std::string> now = names();
            return !now.empty() && now.back() == "after the move";
        },
        120s);
    ASSERT_TRUE(ended);
    std::vector<std::string> shown = names();
    if (!shown.empty() && shown.front() == "start") shown.erase(shown.begin());
    EXPECT_EQ(shown, (std::vector<std::string>{"computing", "after the move"}))
        << "the move did not wait for the computation under way, or a partial image was drawn";
    EXPECT_EQ(slider_value(morph_bar), 120.0f);
}

TEST_F(explorer_test, the_about_box_holds_the_main_window_until_escape_closes_it) {
    // The view's window is busy while the box is open: what it shows is read without its lock.
    int first = 0, last = 0;
    status_rows(&first, &last);
    ASSERT_TRUE(pick_menu_item(hands, main_title, "File", "About..."));
    ASSERT_TRUE(hands.wait_for_window(about_title));

    // While the box is open the main window handles nothing: no pulse, no command.
    post(MSG_ITER_256);
    EXPECT_FALSE(hands.wait_pulses(main_title, 1, 500ms)) << "the main window went on pulsing";
    EXPECT_EQ(difference(hands.screenshot(main_title), engine_image({}), first, last), "");

    hands.key(about_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_window_gone(about_title));
    expect_shown(engine_image(iterations(256)));
}

// What a main-window command code leads to, from the start view.
struct code_case {
    std::uint32_t code;
    enum { iterations, palette, no_fractal, lyapunov, about, nothing } effect;
    int value;  // the iteration count or palette number
};

void PrintTo(const code_case &c, std::ostream *out) { *out << "code " << c.code; }

class command_code_test : public explorer_test, public ::testing::WithParamInterface<code_case> {};

TEST_P(command_code_test, posted_codes_do_what_the_command_table_says) {
    const code_case &c = GetParam();
    post(c.code);
    render_options expected;
    switch (c.effect) {
        case code_case::iterations:
            expected.view.iterations = c.value;
            break;
        case code_case::palette:
            expected.view.palette = c.value;
            break;
        case code_case::no_fractal:
            // Stopped, and nothing starts again: not even a new iteration count.
            settle();
            post(MSG_ITER_256);
            settle();
            hands.with_window(main_title, [&](BWindow &) { EXPECT_FALSE(view->running); });
            break;
        case code_case::about:
            ASSERT_TRUE(hands.wait_for_window(about_title));
            hands.key(about_title, B_ESCAPE);
            ASSERT_TRUE(hands.wait_window_gone(about_title));
            break;
        case code_case::lyapunov:
        case code_case::nothing:
            break;
    }
    settle();
    expect_shown(engine_image(expected));
    // Only About opens a window; MSG_KILL_THREADS after the end leaves nothing to kill.
    EXPECT_EQ(hands.window_titles().size(), 2u);
}

constexpr code_case command_codes[] = {
    {MSG_ITER_2, code_case::iterations, 2},
    {MSG_ITER_4, code_case::iterations, 4},
    {MSG_ITER_8, code_case::iterations, 8},
    {MSG_ITER_16, code_case::iterations, 16},
    {MSG_ITER_32, code_case::iterations, 32},
    {MSG_ITER_64, code_case::iterations, 64},
    {MSG_ITER_128, code_case::iterations, 128},
    {MSG_ITER_256, code_case::iterations, 256},
    {MSG_ITER_384, code_case::iterations, 384},
    {MSG_ITER_512, code_case::iterations, 512},
    {MSG_ITER_768, code_case::iterations, 768},
    {MSG_ITER_1024, code_case::iterations, 1024},
    {MSG_PALETTE_0, code_case::palette, 0},
    {MSG_PALETTE_1, code_case::palette, 1},
    {MSG_PALETTE_2, code_case::palette, 2},
    {MSG_PALETTE_3, code_case::palette, 3},
    {MSG_TYPE_NONE, code_case::no_fractal, 0},
    {MSG_TYPE_LYAPUNOV, code_case::lyapunov, 0},
    {MSG_KILL_THREADS, code_case::nothing, 0},
    {MSG_ABOUT, code_case::about, 0},
    // Codes next to the real ones, and none at all, are ignored.
    {0, code_case::nothing, 0},
    {1, code_case::nothing, 0},
    {3, code_case::nothing, 0},
    {95, code_case::nothing, 0},
    {100, code_case::nothing, 0},
    {1023, code_case::nothing, 0},
    {2050, code_case::nothing, 0},
    {4097, code_case::nothing, 0},
    {8193, code_case::nothing, 0},
    {MSG_SEQUENCE_PRESET_0 - 1, code_case::nothing, 0},
    {MSG_SEQUENCE_PRESET_0 + 100, code_case::nothing, 0},
    // Enter sent with the fields as they stand changes nothing.
    {MSG_SEQUENCE_ENTERED, code_case::nothing, 0},
    {MSG_WARM_UP_ENTERED, code_case::nothing, 0},
};

INSTANTIATE_TEST_SUITE_P(codes, command_code_test, ::testing::ValuesIn(command_codes),
                         [](const ::testing::TestParamInfo<code_case> &info) {
                             return "code_" + std::to_string(info.param.code);
                         });

// On a window that is not square the two axes shrink by different factors, and the second zoom
// moves First X along the skew terms that the first one scaled.
TEST_F(explorer_test, zooms_on_a_wide_image_follow_the_zoom_rule) {
    view_model model;
    model.resize(300, 200);
    hands.resize(main_title, 301, view_top + 201);
    expect_shown(engine_image(model.expected()));
    const BPoint bands[][2] = {{{30, 40}, {150, 160}}, {{60, 100}, {110, 150}}};
    for (const auto &band : bands) {
        hands.drag(main_title, in_window(band[0].x, band[0].y), in_window(band[1].x, band[1].y));
        ASSERT_TRUE(model.drag(band[0], band[1]));
        expect_shown(engine_image(model.expected()));
    }
}

// Every image comparison skips the status text's rows: here its text is held up against the
// band's corners drawn at the same place by the test.
TEST_F(explorer_test, a_zoom_writes_the_bands_corners_at_50_50) {
    // With no fractal type the zoom starts nothing, so its text stays on screen.
    post(MSG_TYPE_NONE);
    settle();
    hands.drag(main_title, in_window(96, 192), in_window(192, 288));
    settle();
    int first = 0, last = 0;
    status_rows(&first, &last);
    ASSERT_LE(last, 191) << "the text would cross the band's outline";
    const picture shown = hands.screenshot(main_title);
    const image start = engine_image({});
    const auto differing_rows_pixels = [&](const picture &other) {
        int count = 0;
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < start.width; ++x)
                count += shown.at(x, view_top + y) != other.at(x, view_top + y);
        return count;
    };
    int text = 0;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < start.width; ++x) text += shown.at(x, view_top + y) != start.at(x, y);
    EXPECT_GT(text, 0) << "no status text on screen";
    hands.with_window(main_title, [&](BWindow &) {
        view->Draw(view->Bounds());
        view->MovePenTo(50, 50);
        view->DrawString("96,192 - 192,288\n", nullptr);
        view->Flush();
    });
    ASSERT_TRUE(hands.wait_idle(main_title));
    EXPECT_EQ(differing_rows_pixels(hands.screenshot(main_title)), 0)
        << "the status text is not the band's corners";
}

TEST_F(explorer_test, fractal_type_commands_stop_and_restore_the_defaults) {
    pick("Iterations", "256");
    ASSERT_EQ(drag_slider(hands, panel_title, contrast_bar, 150), 150.0f);
    render_options tuned = iterations(256);
    tuned.view.contrast = 648.0;
    const image before = engine_image(tuned);
    expect_shown(before);

    // No fractal: the iteration commands start nothing.
    post(MSG_TYPE_NONE);
    pick("Iterations", "512");
    settle();
    EXPECT_EQ(difference(before), "");

    // Lyapunov Space: the defaults, 16 iterations marked, the bars centred.
    pick("Fractal type", "Lyapunov Space");
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{"16"});
    EXPECT_EQ(slider_value(contrast_bar), 100.0f);
    expect_shown(engine_image({}));

    // The menu told the truth: 512, chosen again, is a change.
    pick("Iterations", "512");
    expect_shown(engine_image(iterations(512)));
}

class quit_test : public explorer_test, public ::testing::WithParamInterface<bool> {};

TEST_P(quit_test, closing_the_main_window_quits_the_program) {
    if (GetParam()) {
        post(MSG_ITER_1024);
        ASSERT_TRUE(hands.wait_idle(main_title));
    }
    hands.close(main_title);
    EXPECT_TRUE(hands.wait_window_gone(main_title));
    EXPECT_TRUE(hands.wait_window_gone(panel_title));
    EXPECT_EQ(hands.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(when, quit_test, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "computing" : "idle");
                         });

TEST_F(explorer_test, the_window_keeps_within_its_size_limits) {
    hands.resize(main_title, 1000, 1000);
    ASSERT_TRUE(hands.wait_idle(main_title));
    picture shown = hands.screenshot(main_title);
    EXPECT_EQ(shown.width, 385);
    EXPECT_EQ(shown.height, view_top + 385);

    // At its smallest the window computes the smaller image that fits below the bar.
    hands.resize(main_title, 10, 10);
    ASSERT_TRUE(hands.wait_idle(main_title));
    shown = hands.screenshot(main_title);
    EXPECT_EQ(shown.width, 81);
    EXPECT_EQ(shown.height, 101);
    render_options smallest;
    smallest.width = 80;
    smallest.height = 100 - view_top;
    expect_shown(engine_image(smallest));

    hands.resize(main_title, 385, view_top + 385);
    expect_shown(engine_image({}));
}

// The panel's Sequence and Warm-up fields, typed into as a person does.
class sequence_field_test : public explorer_test {
  protected:
    // Clicks into the field, deletes all of its text and types text.
    void type_into(const std::string &field, const std::string &text) {
        ASSERT_TRUE(replace_text(hands, panel_title, field, text)) << field;
    }

    void enter() {
        hands.key(panel_title, B_ENTER);
        ASSERT_TRUE(hands.wait_idle(panel_title));
        ASSERT_TRUE(hands.wait_idle(main_title));
    }

    text_field_facts field(const std::string &name) {
        const std::optional<text_field_facts> facts = text_field(hands, panel_title, name);
        EXPECT_TRUE(facts.has_value()) << name;
        return facts.value_or(text_field_facts{});
    }
};

TEST_F(sequence_field_test, an_entered_sequence_and_warm_up_compute_what_kestrova_render_does) {
    type_into("sequence", "bbaBA");
    EXPECT_EQ(field("sequence").text, "bbaBA") << "shown as typed until it is applied";
    enter();
    render_options expected;
    expected.view.sequence = "BBABA";
    expect_shown(engine_image(expected));
    EXPECT_EQ(field("sequence").text, "BBABA");

    type_into("warm_up", "24");
    enter();
    expected.view.warm_up = 24;
    expect_shown(engine_image(expected));
}

// A text is validated as it is typed, the line below the field saying where it is wrong; once
// entered, the field keeps it as typed while the image is that of its letters.
TEST_F(sequence_field_test, the_field_keeps_the_text_typed_and_says_where_a_wrong_one_is_wrong) {
    auto line = [&] {
        std::string text;
        hands.with_window(panel_title, [&](BWindow &) { text = view->sequence_line->Text(); });
        return text;
    };
    auto written = [&] {
        std::string text;
        hands.with_window(main_title,
                          [&](BWindow &) { text = view->current_view().sequence_text; });
        return text;
    };
    type_into("sequence", "(ab)3 b2");
    enter();
    render_options expected;
    expected.view.sequence = "ABABABBB";
    expect_shown(engine_image(expected));
    EXPECT_EQ(field("sequence").text, "(ab)3 b2");
    EXPECT_EQ(line(), "");

    const int started = computations_started.load();
    type_into("sequence", "(ab)3 b2)");
    EXPECT_FALSE(field("sequence").valid);
    EXPECT_EQ(line(), "Sequence, at 8: this ) closes no group");
    enter();
    type_into("sequence", "(ab)3 b2(");
    EXPECT_EQ(line(), "Sequence, at 9: the ( at 8 is not closed");
    // Escape puts back the text in force, and the line clears with it.
    hands.key(panel_title, B_ESCAPE);
    ASSERT_TRUE(hands.wait_idle(panel_title));
    EXPECT_EQ(field("sequence").text, "(ab)3 b2");
    EXPECT_EQ(line(), "");
    settle();
    EXPECT_EQ(computations_started.load(), started);

    // The same letters written another way change the text and compute nothing.
    type_into("sequence", "(AB)3BB");
    enter();
    EXPECT_EQ(field("sequence").text, "(AB)3BB");
    settle();
    EXPECT_EQ(computations_started.load(), started);
    EXPECT_EQ(written(), "(AB)3BB");

    type_into("sequence", "thue-morse:12");
    enter();
    expected.view.sequence = "ABBABAABBAAB";
    expect_shown(engine_image(expected));
    EXPECT_EQ(field("sequence").text, "thue-morse:12");
}

TEST_F(sequence_field_test, refused_letters_and_invalid_texts_leave_the_image_alone) {
    const int started = computations_started.load();
    // Each is typed into an emptied field, and Enter pressed where it is a change that cannot
    // be sent (invalid) or nothing to change (the value in force).
    struct typed_case {
        const char *field;
        std::string typed;
        std::string shown;
        bool valid;
        bool enter;
    };
    const typed_case cases[] = {
        {"sequence", "aXb c1B", "ab c1B", true, false},
        {"sequence", "xyz", "", false, true},
        {"sequence", "(a!b", "(ab", false, true},
        {"sequence", "A0", "A0", false, true},
        // Letters written out may be longer than any other text, which is marked, not cut, past
        // its length.
        {"sequence", std::string(max_sequence_text_length + 1, '('),
         std::string(max_sequence_text_length + 1, '('), false, true},
        {"sequence", std::string(2000, 'a'), std::string(2000, 'a'), true, false},
        {"sequence", "ab", "ab", true, true},
        {"warm_up", "-5 x", "5", true, false},
        {"warm_up", "", "", false, true},
        {"warm_up", "65536", "65536", true, false},
        {"warm_up", "65537", "65537", false, true},
        {"warm_up", "99999999999", "99999", false, true},
        {"warm_up", "00", "00", true, true},
    };
    for (const typed_case &c : cases) {
        type_into(c.field, c.typed);
        const text_field_facts typed = field(c.field);
        EXPECT_EQ(typed.text, c.shown) << c.typed;
        EXPECT_EQ(typed.valid, c.valid) << c.typed;
        if (c.enter) enter();
    }
    settle();
    EXPECT_EQ(computations_started.load(), started);
    EXPECT_EQ(difference(engine_image({})), "");
}

TEST_F(sequence_field_test, pasted_text_is_let_in_as_the_same_text_typed) {
    struct pasted_case {
        const char *field;
        std::string text;
        std::string shown;
    };
    const pasted_case cases[] = {
        {"sequence", "AB AB", "AB AB"},
        {"sequence", "ABBx", "ABB"},
        {"sequence", "x(ab)2 wC;", "(ab)2 C"},
        {"sequence", "Thue-Morse:64!", "Thue-Morse:64"},
        {"sequence", std::string(2000, 'B'), std::string(2000, 'B')},
        {"warm_up", " 600 steps", "600"},
        {"warm_up", "1,234,567", "12345"},
    };
    for (const pasted_case &c : cases) {
        SCOPED_TRACE(c.text);
        type_into(c.field, c.text);
        EXPECT_EQ(field(c.field).text, c.shown) << "typed";
        type_into(c.field, "");
        hands.set_clipboard(c.text);
        hands.key(panel_title, 'v', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_idle(panel_title));
        EXPECT_EQ(field(c.field).text, c.shown) << "pasted";
    }
}

// The Sequence menu's presets as the README names them, with the region of its image of each
// (the start-up view's for AB), written here rather than read from the menu's own table.
struct preset_case {
    const char *name;
    const char *label;
    const char *sequence;
    std::int32_t warm_up;
    double a_min, a_max, b_min, b_max;
    std::int32_t iterations;
};

void PrintTo(const preset_case &c, std::ostream *out) { *out << c.label; }

const preset_case presets[] = {
    {"AB", "AB, the start-up view", "AB", 0, 2.0, 4.0, 2.0, 4.0, 16},
    {"Zircon_Zity", "Zircon Zity, BBBBBBAAAAAA", "BBBBBBAAAAAA", 120, 3.4, 4.0, 2.5, 3.4, 128},
    {"Swallow", "Swallow, AB", "AB", 50, 3.81, 3.87, 3.81, 3.87, 256},
    {"Jellyfish", "Jellyfish, BBABA", "BBABA", 50, 3.82, 3.86, 3.815, 3.855, 256},
    {"Thue_Morse", "Thue-Morse, thue-morse:64", "thue-morse:64", 128, 2.0, 4.0, 2.0, 4.0, 512},
};

class preset_test : public explorer_test, public ::testing::WithParamInterface<preset_case> {};

TEST_P(preset_test, a_preset_sets_the_fields_the_iterations_and_the_region) {
    const preset_case &preset = GetParam();
    // From a view that differs in all it sets: zoomed and at 64 iterations.
    const render_options zoomed = zoom_to_the_band();
    post(MSG_ITER_64);
    pick("Sequence", preset.label);
    EXPECT_EQ(marked("Iterations"), std::vector<std::string>{std::to_string(preset.iterations)});
    const std::optional<text_field_facts> sequence = text_field(hands, panel_title, "sequence");
    const std::optional<text_field_facts> warm_up = text_field(hands, panel_title, "warm_up");
    ASSERT_TRUE(sequence && warm_up);
    EXPECT_EQ(sequence->text, preset.sequence);
    EXPECT_EQ(warm_up->text, std::to_string(preset.warm_up));
    render_options expected = zoomed;
    ASSERT_TRUE(set_sequence_text(expected.view, preset.sequence).ok());
    expected.view.warm_up = preset.warm_up;
    expected.view.a_min = preset.a_min;
    expected.view.a_max = preset.a_max;
    expected.view.b_min = preset.b_min;
    expected.view.b_max = preset.b_max;
    expected.view.iterations = preset.iterations;
    // The zoom moved First X; a preset leaves it as it is.
    expect_shown(engine_image(expected));
}

INSTANTIATE_TEST_SUITE_P(presets, preset_test, ::testing::ValuesIn(presets),
                         [](const ::testing::TestParamInfo<preset_case> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(sequence_field_test, lyapunov_space_puts_back_ab_and_no_warm_up) {
    pick("Sequence", sequence_presets().back().label);
    type_into("warm_up", "7");
    enter();
    pick("Fractal type", "Lyapunov Space");
    EXPECT_EQ(field("sequence").text, "AB");
    EXPECT_EQ(field("warm_up").text, "0");
    expect_shown(engine_image({}));
}

}  // namespace
