// The colour picker: its conversions and hex text, its sliders and field as a person uses them, the
// messages it sends (once per change, final at a drag's end) and the swatch it draws.
#include "platform/controls/colour_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/controls/look.h"
#include "platform/testing/colour_driver.h"
#include "platform/testing/field_driver.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

using namespace platform::testing;
using channel = BColourPicker::channel;
using platform::hsv_color;

constexpr const char *title = "Picker";
constexpr std::uint32_t picked = 41;

TEST(ColourConversion, EveryByteColourComesBackThroughHsv) {
    int wrong = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const rgb_color c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(b), 255};
                if (platform::rgb_from_hsv(platform::hsv_from_rgb(c)) != c && ++wrong < 5)
                    ADD_FAILURE() << r << "," << g << "," << b;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ColourConversion, KnownColoursHaveTheirComponents) {
    struct known {
        rgb_color rgb;
        hsv_color hsv;
    };
    for (const known &k : {
             known{{255, 0, 0, 255}, {0.0, 1.0, 1.0}},
             known{{0, 255, 0, 255}, {120.0, 1.0, 1.0}},
             known{{0, 0, 255, 255}, {240.0, 1.0, 1.0}},
             known{{255, 0, 255, 255}, {300.0, 1.0, 1.0}},  // hue from below 360
             known{{255, 128, 0, 255}, {60.0 * 128.0 / 255.0, 1.0, 1.0}},
             known{{51, 51, 51, 255}, {0.0, 0.0, 0.2}},
             known{{0, 0, 0, 255}, {0.0, 0.0, 0.0}},
         }) {
        const hsv_color got = platform::hsv_from_rgb(k.rgb);
        EXPECT_NEAR(got.hue, k.hsv.hue, 1e-9) << platform::hex_colour(k.rgb);
        EXPECT_NEAR(got.saturation, k.hsv.saturation, 1e-12) << platform::hex_colour(k.rgb);
        EXPECT_NEAR(got.value, k.hsv.value, 1e-12) << platform::hex_colour(k.rgb);
    }
    // 360 degrees is red again, and components out of range are taken at their ends.
    EXPECT_EQ(platform::rgb_from_hsv({360.0, 1.0, 1.0}), (rgb_color{255, 0, 0, 255}));
    EXPECT_EQ(platform::rgb_from_hsv({-10.0, 2.0, 1.5}), (rgb_color{255, 0, 0, 255}));
}

TEST(HexColour, TextsOfSixDigitsAreColoursAndOthersAreNot) {
    const rgb_color orange{255, 136, 0, 255};
    for (const char *text : {"#ff8800", "#FF8800", "#Ff8800", "ff8800", "  #ff8800 "})
        EXPECT_EQ(platform::parse_hex_colour(text), orange) << '"' << text << '"';
    for (const char *text : {"", " ", "#", "#f80", "#ff880", "#ff88000", "##ff8800", "#ff88g0",
                             "#ff 8800", "0xff8800", "#-f8800"})
        EXPECT_FALSE(platform::parse_hex_colour(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(platform::hex_colour({10, 171, 255, 255}), "#0aabff");
}

// One picker, 240 pixels wide, that sends `picked` to the window that records it.
class colour_picker_test : public controls_test {
  protected:
    void SetUp() override {
        start([] {
            auto *window = new recording_window(BRect(300, 200, 579, 359), title);
            auto *picker =
                new BColourPicker(BRect(10, 10, 249, 10 + BColourPicker::preferred_height),
                                  "picker", new BMessage(picked));
            picker->SetValue({40, 120, 200, 255});
            window->AddChild(picker);
            window->Show();
        });
        ASSERT_TRUE(hands.wait_for_window(title));
        ASSERT_TRUE(hands.wait_idle(title));
    }

    colour_picker_facts facts() { return *colour_picker(hands, title, "picker"); }

    // The colours and final flags of the messages received so far, all of them `picked`.
    struct sent {
        rgb_color colour;
        bool final;
    };
    std::vector<sent> messages() {
        std::vector<sent> out;
        for (const BMessage &m : received_messages(title)) {
            EXPECT_EQ(m.what, picked);
            out.push_back({m.FindColor(BColourPicker::colour_field).value_or(rgb_color{}),
                           m.FindBool(BColourPicker::final_field).value_or(false)});
        }
        return out;
    }

    void set_value(rgb_color c) {
        hands.with_window(title, [&](BWindow &w) {
            dynamic_cast<BColourPicker *>(w.FindView("picker"))->SetValue(c);
        });
        ASSERT_TRUE(hands.wait_idle(title));
    }
};

TEST_F(colour_picker_test, HexFieldSetsTheColourOnEnterOnlyWhenValid) {
    const std::string field = facts().hex_field;
    EXPECT_EQ(text_field(hands, title, field)->text, "#2878c8");
    // Incomplete and wrong texts are marked as typed, and Enter does nothing with them.
    for (const char *bad : {"#12", "#12345g", "#abc"}) {
        ASSERT_TRUE(replace_text(hands, title, field, bad));
        EXPECT_FALSE(text_field(hands, title, field)->valid) << bad;
        hands.key(title, B_ENTER);
        ASSERT_TRUE(hands.wait_idle(title));
        EXPECT_EQ(facts().colour, (rgb_color{40, 120, 200, 255})) << bad;
    }
    EXPECT_TRUE(messages().empty());
    // A valid text in capitals is taken at Enter and shown as the picker writes it.
    ASSERT_TRUE(replace_text(hands, title, field, "FF8800"));
    EXPECT_TRUE(text_field(hands, title, field)->valid);
    EXPECT_TRUE(messages().empty());
    hands.key(title, B_ENTER);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(facts().colour, (rgb_color{255, 136, 0, 255}));
    EXPECT_EQ(text_field(hands, title, field)->text, "#ff8800");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].colour, (rgb_color{255, 136, 0, 255}));
    EXPECT_TRUE(messages()[0].final);
    // The same colour again is no change: nothing is sent.
    ASSERT_TRUE(replace_text(hands, title, field, "#FF8800"));
    hands.key(title, B_ENTER);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(text_field(hands, title, field)->text, "#ff8800");
}

TEST_F(colour_picker_test, DragSendsAsItMovesAndOnceFinalAtTheRelease) {
    ASSERT_TRUE(drag_track(hands, title, "picker", channel::red, 0.0, 1.0));
    const std::vector<sent> got = messages();
    ASSERT_GE(got.size(), 3u);
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        EXPECT_FALSE(got[i].final) << i;
        EXPECT_EQ(got[i].colour.green, 120);
        EXPECT_EQ(got[i].colour.blue, 200);
        if (i > 0) {
            EXPECT_GT(got[i].colour.red, got[i - 1].colour.red) << "one message per change";
        }
    }
    EXPECT_EQ(got.front().colour.red, 0);
    EXPECT_TRUE(got.back().final);
    EXPECT_EQ(got.back().colour, (rgb_color{255, 120, 200, 255}));
    EXPECT_EQ(facts().colour, got.back().colour);
    EXPECT_EQ(text_field(hands, title, facts().hex_field)->text, "#ff78c8");

    // A press and release that change nothing send nothing, not even a final message.
    ASSERT_TRUE(drag_track(hands, title, "picker", channel::red, 1.0, 1.0, 2));
    EXPECT_EQ(messages().size(), got.size());
}

TEST_F(colour_picker_test, ArrowKeysStepTheFocusedSliderAndTabGoesOn) {
    // A click at the green track's right end sets 255 and gives the slider the focus.
    const BPoint end = *track_point(hands, title, "picker", channel::green, 1.0);
    hands.click(title, end);
    ASSERT_TRUE(hands.wait_idle(title));
    ASSERT_EQ(facts().colour.green, 255);
    hands.key(title, B_LEFT_ARROW);
    hands.key(title, B_LEFT_ARROW);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(facts().colour, (rgb_color{40, 253, 200, 255}));
    const std::vector<sent> got = messages();
    ASSERT_EQ(got.size(), 4u);  // the click's move and release, then one per key
    EXPECT_EQ(got[2].colour.green, 254);
    EXPECT_TRUE(got[2].final);
    EXPECT_TRUE(got[3].final);
    // At the end of the range a key is no change and sends nothing.
    for (int i = 0; i < 3; ++i) hands.key(title, B_RIGHT_ARROW);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(facts().colour.green, 255);
    EXPECT_EQ(messages().size(), 6u);
    hands.key(title, B_TAB);
    ASSERT_TRUE(hands.wait_idle(title));
    EXPECT_EQ(focused_view(hands, title), "picker blue");
}

TEST_F(colour_picker_test, HueSlidersKeepTheOtherComponentsAndTheHueOutlivesBlack) {
    const hsv_color before = facts().hsv;
    ASSERT_TRUE(drag_track(hands, title, "picker", channel::hue, 0.0, 1.0 / 3.0));
    hsv_color now = facts().hsv;
    EXPECT_NEAR(now.hue, 120.0, 1.0);
    EXPECT_EQ(now.saturation, before.saturation);
    EXPECT_EQ(now.value, before.value);
    EXPECT_EQ(facts().colour, platform::rgb_from_hsv(now));
    const double hue = now.hue;
    // The owner setting the colour it was told of leaves the sliders where the person put them.
    set_value(facts().colour);
    EXPECT_EQ(facts().hsv, now);
    // Down to black and back: the hue and saturation black cannot hold stay.
    ASSERT_TRUE(drag_track(hands, title, "picker", channel::value, before.value, 0.0));
    EXPECT_EQ(facts().colour, (rgb_color{0, 0, 0, 255}));
    ASSERT_TRUE(drag_track(hands, title, "picker", channel::value, 0.0, 1.0));
    now = facts().hsv;
    EXPECT_EQ(now.hue, hue);
    EXPECT_EQ(now.saturation, before.saturation);
    EXPECT_EQ(facts().colour, platform::rgb_from_hsv({hue, before.saturation, 1.0}));
    // A grey set from outside keeps the hue too.
    set_value({90, 90, 90, 255});
    EXPECT_EQ(facts().hsv.hue, hue);
    EXPECT_EQ(facts().hsv.saturation, 0.0);
}

TEST_F(colour_picker_test, SetValueSendsNothingAndTheSwatchAndTracksShowIt) {
    const rgb_color teal{0, 128, 128, 255};
    set_value(teal);
    EXPECT_TRUE(messages().empty());
    const colour_picker_facts f = facts();
    EXPECT_EQ(f.colour, teal);
    EXPECT_EQ(text_field(hands, title, f.hex_field)->text, "#008080");
    const picture shown = hands.screenshot(title);
    const BRect inside = f.swatch.InsetByCopy(1, 1);
    EXPECT_EQ(count_pixels(shown, inside, teal),
              (inside.IntegerWidth() + 1) * (inside.IntegerHeight() + 1));
    // The red track runs from the colour without red to the colour with all of it.
    const BRect red = f.tracks[static_cast<std::size_t>(channel::red)];
    const int y = static_cast<int>((red.top + red.bottom) / 2);
    EXPECT_EQ(shown.at(static_cast<int>(red.left) + 1, y), word(teal));
    EXPECT_EQ(shown.at(static_cast<int>(red.right) - 1, y), word({255, 128, 128, 255}));
    // SetValue from another thread is drawn without further input.
    BColourPicker *picker = nullptr;
    hands.with_window(
        title, [&](BWindow &w) { picker = dynamic_cast<BColourPicker *>(w.FindView("picker")); });
    picker->SetValue({200, 10, 10, 255});
    EXPECT_TRUE(hands.wait_until([&] {
        return count_pixels(hands.screenshot(title), inside, {200, 10, 10, 255}) > 100;
    }));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
