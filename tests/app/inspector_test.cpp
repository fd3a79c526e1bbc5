// The Inspector: Ctrl+I shows it, it follows the pointer over the image with the exponent the
// pixel's colour came from, I (over the image or in the Inspector) holds a pixel and lets it go,
// and a held pixel follows the view.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/interface/window.h"
#include "platform/testing/driver.h"
#include "tests/app/running_program.h"
#include "tests/model/window_names.h"
#include "view/inspector_window.h"
#include "view/render_globals.h"
#include "view/show_bit.h"

namespace {

using namespace platform::testing;

class inspector_test : public running_program {
  protected:
    void SetUp() override {
        running_program::SetUp();
        hands.key(main_title, 'i', B_CONTROL_KEY);
        ASSERT_TRUE(hands.wait_for_window(inspector_title));
    }

    // Moves the pointer over pixel (column, row) of the image and lets the Inspector catch up.
    void point_at(int column, int row) {
        hands.move(main_title, BPoint(column + 0.5f, row + 0.5f + view_top));
        settle();
    }

    void settle() {
        ASSERT_TRUE(hands.wait_idle(main_title));
        ASSERT_TRUE(hands.wait_idle(inspector_title));
    }

    std::vector<std::string> lines() {
        std::vector<std::string> shown;
        hands.with_window(inspector_title,
                          [&](BWindow &) { shown = window->view->inspector->lines(); });
        return shown;
    }

    // The line the Inspector gives the exponent of the image's pixel, from the exponent its colour
    // came from.
    std::string stored_lambda_line(int column, int row) {
        double lambda = 0;
        hands.with_window(main_title, [&](BWindow &) {
            lambda = window->view->exponents[static_cast<std::size_t>(row) * image_width + column];
        });
        char text[64];
        std::snprintf(text, sizeof text, "\u03bb = %.17g", lambda);
        return text;
    }
};

TEST_F(inspector_test, follows_the_pointer_with_the_exponent_each_pixel_was_coloured_by) {
    struct pixel {
        int column, row;
    };
    // Corners, the column whose products reach 0, and pixels of several workers' rows.
    const pixel pixels[] = {{0, 0}, {383, 383}, {0, 200}, {17, 5}, {190, 191}, {250, 77}};
    std::vector<std::string> before;
    for (const pixel &p : pixels) {
        point_at(p.column, p.row);
        const std::vector<std::string> shown = lines();
        ASSERT_EQ(shown.size(), 6u);
        EXPECT_EQ(shown[0], "pixel (" + std::to_string(p.column) + ", " + std::to_string(p.row) +
                                "), following the pointer");
        EXPECT_EQ(shown[3], stored_lambda_line(p.column, p.row));
        EXPECT_NE(shown, before);
        before = shown;
    }
}

TEST_F(inspector_test, i_holds_the_pixel_through_pointer_moves_and_changes_of_view) {
    point_at(40, 300);
    hands.key(main_title, 'i');
    point_at(200, 10);
    std::vector<std::string> shown = lines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "pixel (40, 300), held: I lets it go");
    EXPECT_EQ(shown[3], stored_lambda_line(40, 300));

    // The held pixel in the new view: its exponent at 64 iterations.
    const std::string at_16 = shown[3];
    hands.post(main_title, MSG_ITER_64);
    wait_done();
    settle();
    shown = lines();
    EXPECT_EQ(shown[0], "pixel (40, 300), held: I lets it go");
    EXPECT_EQ(shown[3], stored_lambda_line(40, 300));
    EXPECT_NE(shown[3], at_16);

    // Let go, the Inspector follows the pointer again from where it is.
    hands.key(main_title, 'i');
    settle();
    shown = lines();
    EXPECT_EQ(shown[0], "pixel (200, 10), following the pointer");
    EXPECT_EQ(shown[3], stored_lambda_line(200, 10));

    // I in the Inspector itself holds the pixel it shows, with the pointer off the image.
    hands.move(main_title, BPoint(10, 2));
    ASSERT_TRUE(hands.wait_pulses(main_title, 2));
    hands.key(inspector_title, 'i');
    // The Inspector hands the key to the main window, which hands the pixel back.
    ASSERT_TRUE(hands.wait_idle(inspector_title));
    settle();
    EXPECT_EQ(lines()[0], "pixel (200, 10), held: I lets it go");
}

}  // namespace
