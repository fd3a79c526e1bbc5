// The gradient strip: stops selected, dragged, added and deleted as a person does it, within the
// owner's limits, the messages that carry the whole list, and the colours it draws.
#include "platform/controls/gradient_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/controls/check_box.h"
#include "platform/controls/look.h"
#include "platform/testing/colour_driver.h"
#include "platform/testing/field_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;
using platform::gradient_stop;
using change = BGradientStrip::change;

constexpr const char *title = "Strip";
constexpr std::uint32_t edited = 52;

constexpr rgb_color red{255, 0, 0, 255};
constexpr rgb_color yellow{255, 255, 0, 255};
constexpr rgb_color green{0, 255, 0, 255};
constexpr rgb_color blue{0, 0, 255, 255};
const std::vector<gradient_stop> four{{0.0, red}, {0.25, yellow}, {0.5, green}, {1.0, blue}};
// The row the owner gives: five samples, at positions 0, 0.25, 0.5, 0.75 and 1.
const std::vector<rgb_color> samples{{10, 20, 30, 255},
                                     {60, 70, 80, 255},
                                     {110, 120, 130, 255},
                                     {160, 170, 180, 255},
                                     {210, 220, 230, 255}};

// What one message of the strip said.
struct sent {
    std::vector<gradient_stop> stops;
    std::int32_t selected = -2;
    change what = change::selected;
    bool final = false;
};

// A strip 300 pixels wide with four stops and a row of five samples, and a check box after it
// for Tab to go to.
class gradient_strip_test : public controls_test {
  protected:
    void SetUp() override {
        start([] {
            auto *window = new recording_window(BRect(300, 200, 639, 339), title);
            auto *strip = new BGradientStrip(BRect(10, 20, 309, 49), "strip", new BMessage(edited));
            strip->SetStops(four);
            strip->SetColours(samples);
            window->AddChild(strip);
            window->AddChild(new BCheckBox(BRect(10, 60, 190, 74), "after", "After", nullptr));
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
        hands.with_window(title, [&](BWindow &w) {
            strip = dynamic_cast<BGradientStrip *>(w.FindView("strip"));
        });
        ASSERT_NE(strip, nullptr);
    }

    gradient_strip_facts facts() { return *gradient_strip(hands, title, "strip"); }
    BPoint handle(std::int32_t i) { return *stop_handle(hands, title, "strip", i); }
    BPoint on_row(double position) { return *strip_point(hands, title, "strip", position); }

    std::vector<sent> messages() {
        std::vector<sent> out;
        for (const BMessage &m : received_messages(title)) {
            EXPECT_EQ(m.what, edited);
            sent s;
            s.stops = BGradientStrip::StopsIn(m).value_or(std::vector<gradient_stop>{});
            s.selected = m.FindInt32(BGradientStrip::selected_field).value_or(-2);
            s.what = static_cast<change>(m.FindInt32(BGradientStrip::change_field).value_or(-1));
            s.final = m.FindBool(BGradientStrip::final_field).value_or(false);
            out.push_back(s);
        }
        return out;
    }

    // The stops with stop i at position p instead, or without it.
    static std::vector<gradient_stop> moved(std::int32_t i, double p) {
        std::vector<gradient_stop> stops = four;
        stops[static_cast<std::size_t>(i)].position = p;
        return stops;
    }
    static std::vector<gradient_stop> without(std::int32_t i) {
        std::vector<gradient_stop> stops = four;
        stops.erase(stops.begin() + i);
        return stops;
    }

    void idle() { ASSERT_TRUE(hands.wait_idle(title)); }

    BGradientStrip *strip = nullptr;
};

TEST_F(gradient_strip_test, PressOnAHandleSelectsItOnceAndFramesIt) {
    EXPECT_EQ(facts().selected, -1);
    hands.click(title, handle(1));
    idle();
    EXPECT_EQ(facts().selected, 1);
    hands.click(title, handle(1));     // already selected: no change, nothing sent
    hands.click(title, on_row(0.75));  // a single click off the handles changes nothing
    idle();
    const std::vector<sent> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, change::selected);
    EXPECT_EQ(got[0].selected, 1);
    EXPECT_TRUE(got[0].final);
    EXPECT_EQ(got[0].stops, four);
    EXPECT_EQ(facts().stops, four);
    // The selected handle is framed in the accent, the others are not.
    const picture shown = hands.screenshot(title);
    EXPECT_GT(count_pixels(shown, facts().handles[1], platform::look::accent), 20);
    EXPECT_EQ(count_pixels(shown, facts().handles[2], platform::look::accent), 0);
}

TEST_F(gradient_strip_test, DragMovesTheStopWithinItsNeighbours) {
    struct drag_case {
        std::int32_t stop;
        double to;        // where the pointer goes, as a position on the row
        double expected;  // where the stop ends
    };
    for (const drag_case &c : {
             drag_case{1, 0.4, 0.4}, drag_case{1, 0.9, 0.5},  // stops at its right neighbour
             drag_case{2, 0.1, 0.25},                         // and at its left one
             drag_case{0, 0.1, 0.1},
             drag_case{0, -0.5, 0.0},  // the first stays in the row: no change
             drag_case{2, 1.5, 1.0},   // a stop may reach the last one's position
             drag_case{3, 1.5, 1.0},   // the last stays too
         }) {
        strip->SetStops(four);
        const std::size_t before = messages().size();
        const BPoint from = handle(c.stop);
        const double from_position = four[static_cast<std::size_t>(c.stop)].position;
        const BPoint to(
            std::round(from.x + static_cast<float>(c.to - from_position) * facts().row.Width()),
            from.y);
        hands.drag(title, from, to);
        idle();
        const std::vector<gradient_stop> stops = facts().stops;
        const double end = stops[static_cast<std::size_t>(c.stop)].position;
        EXPECT_NEAR(end, c.expected, 0.5 / facts().row.Width())
            << "stop " << c.stop << " to " << c.to;
        EXPECT_EQ(stops, moved(c.stop, end));
        // A selection (unless it was selected), moves not final, and one final with the end; a
        // drag that changes nothing sends no move.
        std::vector<sent> got = messages();
        got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before));
        if (!got.empty() && got.front().what == change::selected) {
            EXPECT_TRUE(got.front().final);
            EXPECT_EQ(got.front().stops, four);
            got.erase(got.begin());
        }
        if (end == from_position) {
            EXPECT_TRUE(got.empty()) << "stop " << c.stop << " to " << c.to;
            continue;
        }
        ASSERT_GE(got.size(), 2u);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].final, i + 1 == got.size());
            EXPECT_EQ(got[i].what, change::moved);
            EXPECT_EQ(got[i].selected, c.stop);
        }
        EXPECT_EQ(got.back().stops, stops);
    }
}

TEST_F(gradient_strip_test, DraggingOffTheStripRemovesTheStopAndBackInPutsItBack) {
    const BPoint from = handle(1);
    const BPoint far_below(from.x, from.y + 60.0f);
    hands.press(title, from);
    hands.move(title, far_below);
    idle();
    EXPECT_EQ(facts().stops, without(1));
    EXPECT_EQ(facts().selected, -1);
    hands.move(title, from);
    idle();
    EXPECT_EQ(facts().stops, four);
    EXPECT_EQ(facts().selected, 1);
    // Just outside the strip is not yet off it.
    hands.move(title, BPoint(from.x, from.y + 20.0f));
    idle();
    EXPECT_EQ(facts().stops, four);
    hands.move(title, far_below);
    hands.release(title, far_below);
    idle();
    EXPECT_EQ(facts().stops, without(1));
    const std::vector<sent> got = messages();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].what, change::selected);
    EXPECT_EQ(got[1].what, change::removed);
    EXPECT_EQ(got[1].stops, without(1));
    EXPECT_EQ(got[2].what, change::moved);
    EXPECT_EQ(got[2].stops, four);
    EXPECT_EQ(got[3].what, change::removed);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(got[i].final) << i;
    EXPECT_EQ(got[4].what, change::removed);
    EXPECT_TRUE(got[4].final);
    EXPECT_EQ(got[4].stops, without(1));
    EXPECT_EQ(got[4].selected, -1);
}

TEST_F(gradient_strip_test, DoubleClickAddsAStopInTheColourShownThere) {
    hands.double_click(title, on_row(0.75));
    idle();
    const gradient_strip_facts f = facts();
    ASSERT_EQ(f.stops.size(), 5u);
    EXPECT_NEAR(f.stops[3].position, 0.75, 0.5 / f.row.Width());
    EXPECT_EQ(f.stops[3].colour, samples[3]);
    EXPECT_EQ(f.selected, 3);
    const std::vector<sent> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, change::added);
    EXPECT_TRUE(got[0].final);
    EXPECT_EQ(got[0].stops, f.stops);
    // On the handles' lane too, and without colours the stop before it lends its colour.
    strip->SetColours({});
    hands.double_click(title, BPoint(on_row(0.375).x, handle(0).y));
    idle();
    ASSERT_EQ(facts().stops.size(), 6u);
    EXPECT_EQ(facts().stops[2].colour, yellow);
}

TEST_F(gradient_strip_test, KeysMoveAndDeleteTheSelectedStop) {
    hands.click(title, handle(1));
    hands.key(title, B_RIGHT_ARROW);
    idle();
    EXPECT_EQ(facts().stops[1].position, 0.26);
    for (int i = 0; i < 3; ++i) hands.key(title, B_LEFT_ARROW);
    idle();
    EXPECT_EQ(facts().stops[1].position, 0.23);
    for (int i = 0; i < 30; ++i) hands.key(title, B_LEFT_ARROW);
    idle();
    EXPECT_EQ(facts().stops[1].position, 0.0);  // at its neighbour
    const std::size_t moves = messages().size();
    EXPECT_EQ(moves, 1u + 1u + 3u + 23u);  // a move that changes nothing sends nothing
    for (std::size_t i = 1; i < moves; ++i) {
        EXPECT_EQ(messages()[i].what, change::moved);
        EXPECT_TRUE(messages()[i].final);
    }
    hands.key(title, B_DELETE);
    idle();
    EXPECT_EQ(facts().stops, without(1));
    EXPECT_EQ(facts().selected, -1);
    EXPECT_EQ(messages().back().what, change::removed);
    // With nothing selected the keys do nothing; Tab goes on to the next control.
    hands.key(title, B_BACKSPACE);
    hands.key(title, B_RIGHT_ARROW);
    idle();
    EXPECT_EQ(facts().stops.size(), 3u);
    EXPECT_EQ(messages().size(), moves + 1);
    hands.key(title, B_TAB);
    idle();
    EXPECT_EQ(focused_view(hands, title), "after");
}

TEST_F(gradient_strip_test, RemovalsAndAdditionsStopAtTheOwnersLimits) {
    struct limits_case {
        std::int32_t fewest;
        std::int32_t most;
        std::size_t after_delete;
        std::size_t after_drag_off;
        std::size_t after_add;
    };
    for (const limits_case &c : {
             limits_case{2, 64, 3, 2, 3},
             limits_case{4, 64, 4, 4, 5},
             limits_case{3, 4, 3, 3, 4},
             limits_case{4, 4, 4, 4, 4},
         }) {
        strip->SetStops(four);
        strip->SetLimits(c.fewest, c.most);
        // Delete stop 0, drag stop 0 off, double-click on the row.
        hands.click(title, handle(0));
        hands.key(title, B_DELETE);
        idle();
        EXPECT_EQ(facts().stops.size(), c.after_delete) << c.fewest << ".." << c.most;
        const BPoint from = handle(0);
        hands.drag(title, from, BPoint(from.x, from.y - 80.0f));
        idle();
        EXPECT_EQ(facts().stops.size(), c.after_drag_off) << c.fewest << ".." << c.most;
        hands.double_click(title, on_row(0.9));
        idle();
        EXPECT_EQ(facts().stops.size(), c.after_add) << c.fewest << ".." << c.most;
    }
}

TEST_F(gradient_strip_test, RowShowsTheNearestSampleAndHandlesTheirStopsColours) {
    const gradient_strip_facts f = facts();
    const picture shown = hands.screenshot(title);
    const int y = static_cast<int>((f.row.top + f.row.bottom) / 2);
    const auto column = [&](double offset) {
        return static_cast<int>(f.row.left + static_cast<float>(offset));
    };
    const double span = f.row.Width();
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double middle = span * static_cast<double>(k) / 4.0;
        EXPECT_EQ(shown.at(column(middle), y), word(samples[k])) << "sample " << k;
        // A sample reaches half way to its neighbours.
        if (k > 0) {
            EXPECT_EQ(shown.at(column(middle - span / 8.0 + 1.0), y), word(samples[k]));
        }
        if (k + 1 < samples.size()) {
            EXPECT_EQ(shown.at(column(middle + span / 8.0 - 1.0), y), word(samples[k]));
            EXPECT_EQ(shown.at(column(middle + span / 8.0 + 1.0), y), word(samples[k + 1]));
        }
    }
    // As many samples as columns: each column its own.
    std::vector<rgb_color> ramp;
    for (int x = 0; x <= f.row.IntegerWidth(); ++x)
        ramp.push_back({static_cast<std::uint8_t>(x), 0, 0, 255});
    strip->SetColours(ramp);  // from the test's thread, drawn without further input
    EXPECT_TRUE(hands.wait_until([&] {
        const picture now = hands.screenshot(title);
        for (int x = 0; x <= f.row.IntegerWidth(); ++x)
            if (now.at(column(x), y) != word(ramp[static_cast<std::size_t>(x)])) return false;
        return true;
    }));
    for (std::size_t i = 0; i < four.size(); ++i) {
        const BRect inside = f.handles[i].InsetByCopy(1, 1);
        const BRect box(inside.left, inside.bottom - 3, inside.right, inside.bottom);
        EXPECT_EQ(count_pixels(shown, box, four[i].colour), (box.IntegerWidth() + 1) * 4)
            << "handle " << i;
        EXPECT_EQ(f.handles[i].left + 4.0f, f.row.left + std::round(four[i].position * span));
    }
}

TEST(GradientStripStops, SetStopsClampsAndSortsAndMessagesCarryThemBack) {
    BGradientStrip strip(BRect(0, 0, 99, 29), "loose", nullptr);
    strip.SetStops({{0.7, green}, {-1.0, red}, {1.5, blue}, {0.2, yellow}, {0.7, red}});
    EXPECT_EQ(strip.Stops(),
              (std::vector<gradient_stop>{
                  {0.0, red}, {0.2, yellow}, {0.7, green}, {0.7, red}, {1.0, blue}}));
    BMessage m(1);
    m.AddDouble(BGradientStrip::position_field, 0.5);
    EXPECT_FALSE(BGradientStrip::StopsIn(m).has_value());  // a position without its colour
    m.AddColor(BGradientStrip::colour_field, green);
    EXPECT_EQ(BGradientStrip::StopsIn(m), (std::vector<gradient_stop>{{0.5, green}}));
    EXPECT_EQ(BGradientStrip::StopsIn(BMessage(1)), std::vector<gradient_stop>{});
}

}  // namespace
