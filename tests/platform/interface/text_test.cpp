// Text: the pen starts at the left end of the baseline and ends at the text's end, a line feed
// draws and advances nothing, and the text stays within the font's measures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "one_window.h"

namespace interface_test {
namespace {

// Draws strings at a known pen position on a white view and checks where the pen ends, how wide
// the text is said to be and which pixels changed. draw_at() repaints the view before each string,
// so that pictures of two strings can be compared pixel by pixel. The last test opens no window: a
// child process that finds no font has to exit with a message.
class text : public one_window {
  protected:
    void SetUp() override {
        start(BRect(0, 0, 299, 59), [](BWindow &w) {
            auto *v = new BView(BRect(0, 0, 299, 59), "text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
            v->SetViewColor(rgb_color{255, 255, 255, 255});
            w.AddChild(v);
        });
    }
    // Draws the text at (x, y) on a clean view; gives the pen's end and the pixels.
    platform::testing::picture draw_at(const char *s, BPoint at, BPoint *pen = nullptr,
                                       float *width = nullptr) {
        // The order matters: the repaint wipes the last string before the new one is drawn from
        // the pen just set, and PenLocation() has to follow DrawString(), which moves the pen.
        on_view("text", [&](BView &v) {
            v.Invalidate();
            v.Window()->UpdateIfNeeded();
            v.MovePenTo(at);
            v.DrawString(s);
            if (pen != nullptr) *pen = v.PenLocation();
            if (width != nullptr) *width = v.StringWidth(s);
        });
        return picture();
    }
};

TEST_F(text, ThePenMovesAlongTheBaselineByTheTextsWidth) {
    for (const char *s : {"Kestrova 0.10", "-1000,-1000 - -1000,-1000", "AV Wa To", "x"}) {
        BPoint pen;
        float width = 0.0f;
        const auto p = draw_at(s, BPoint(7, 30), &pen, &width);
        EXPECT_GT(width, 0.0f) << s;
        EXPECT_EQ(width, std::floor(width)) << "whole pixels: " << s;
        EXPECT_EQ(pen.x, 7.0f + width) << s;
        EXPECT_EQ(pen.y, 30.0f) << s;

        // The ink lies on the baseline's side the font says, from the pen onwards.
        font_height h;
        on_view("text", [&](BView &v) { v.GetFontHeight(&h); });
        int inked = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // Any pixel that isn't pure white counts as ink, smoothed edges too. With the pen
                // at (7, 30) it must lie between the ascent above 30 and the descent below, with 2
                // pixels to spare at either side.
                if (p.at(x, y) == white) continue;
                ++inked;
                EXPECT_GE(y, 30 - static_cast<int>(std::ceil(h.ascent))) << s;
                EXPECT_LE(y, 30 + static_cast<int>(std::ceil(h.descent))) << s;
                EXPECT_GE(x, 7 - 2) << s;
                EXPECT_LE(x, 7 + static_cast<int>(width) + 2) << s;
            }
        }
        EXPECT_GT(inked, 0) << s;
    }
}

TEST_F(text, ALineFeedDrawsNothingAndAdvancesNothing) {
    BPoint plain_pen;
    BPoint fed_pen;
    const auto plain = draw_at("-1000,-1000 - -1000,-1000", BPoint(5, 20), &plain_pen);
    const auto fed = draw_at("-1000,-1000 - -1000,-1000\n", BPoint(5, 20), &fed_pen);
    EXPECT_EQ(fed_pen, plain_pen);
    EXPECT_EQ(fed.pixels, plain.pixels);

    BPoint alone_pen;
    float width = -1.0f;
    const auto alone = draw_at("\n", BPoint(5, 20), &alone_pen, &width);
    EXPECT_EQ(alone_pen, BPoint(5, 20));
    EXPECT_EQ(width, 0.0f);
    for (std::uint32_t pixel : alone.pixels) ASSERT_EQ(pixel, white);
}

TEST_F(text, EachByteThatIsPartOfNoCharacterDrawsAsItsLatin1Character) {
    struct bytes_case {
        const char *why;
        const char *bytes;
        const char *drawn;  // the same characters in UTF-8
    };
    // Decoded loosely, c0 af would give 2f, the slash, ed a0 80 would give d800, and f4 90 80 80
    // would give 110000, one past the last code point. The literal is split before A because \x82A
    // would be read as one escape.
    const bytes_case cases[] = {
        {"a byte of an older encoding", "caf\xe9", "caf\u00e9"},
        {"an overlong '/'", "\xc0\xaf", "\u00c0\u00af"},
        {"a cut character keeps all its bytes",
         "\xe2\x82"
         "A",
         "\u00e2\u0082A"},
        {"a surrogate", "\xed\xa0\x80", "\u00ed\u00a0\u0080"},
        {"a code point past Unicode", "\xf4\x90\x80\x80x", "\u00f4\u0090\u0080\u0080x"},
        {"bytes no UTF-8 has", "\xf8\xff", "\u00f8\u00ff"},
    };
    for (const bytes_case &c : cases) {
        SCOPED_TRACE(c.why);
        BPoint pen, expected_pen;
        const auto p = draw_at(c.bytes, BPoint(5, 30), &pen);
        const auto expected = draw_at(c.drawn, BPoint(5, 30), &expected_pen);
        EXPECT_EQ(pen, expected_pen);
        EXPECT_EQ(p.pixels, expected.pixels);
    }
}

TEST_F(text, EscapementAddsItsExtraPerCharacter) {
    float plain = 0.0f;
    BPoint pen;
    on_view("text", [&](BView &v) {
        plain = v.StringWidth("a b");
        escapement_delta delta{2.0f, 5.0f};
        v.MovePenTo(0, 20);
        v.DrawString("a b", &delta);
        pen = v.PenLocation();
    });
    // The two letters get 2 each and the space 5, so 9 in all; with the amounts swapped it would
    // be 12. The pen started at 0, so its x is the whole advance.
    EXPECT_EQ(pen.x, plain + 2.0f * 2.0f + 5.0f);
}

TEST_F(text, TheFontHasTheMeasuresOfAUsualInterfaceSize) {
    font_height h;
    float size = 0.0f;
    on_view("text", [&](BView &v) {
        v.GetFontHeight(&h);
        size = v.FontSize();
    });
    EXPECT_EQ(size, 12.0f);
    EXPECT_GT(h.ascent, 8.0f);
    EXPECT_GT(h.descent, 1.0f);
    EXPECT_LT(h.ascent + h.descent, 18.0f);
}

TEST(FontDeathTest, WithoutAFontTheProgramSaysSoAndExits) {
    // The threadsafe style runs the test binary anew for the child, so a font loaded by an earlier
    // test isn't still there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fontconfig configuration that knows no font at all.
    const std::string config = ::testing::TempDir() + "kestrova-no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // The environment changes in the child alone. The pattern is anchored at both ends, so
    // standard error must hold exactly one line.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            const BView view(BRect(0, 0, 9, 9), "view", B_FOLLOW_NONE, 0);
            view.StringWidth("x");
        },
        testing::ExitedWithCode(1), "^[^\n]*: cannot load a font: [^\n]+\n$");
}

}  // namespace
}  // namespace interface_test
