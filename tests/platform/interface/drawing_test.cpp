// Drawing into a view: inclusive rectangle edges, lines, triangles, clipping to the view,
// invert mode that restores when drawn twice, and 8-bit bitmaps through the colour map.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "one_window.h"
#include "platform/interface/bitmap.h"
#include "platform/interface/screen.h"

namespace interface_test {
namespace {

// The canvas: 60 x 40 pixels at (10, 10) of a 100 x 80 window, white on the window's grey.
constexpr int canvas_x = 10;
constexpr int canvas_y = 10;
constexpr int canvas_w = 60;
constexpr int canvas_h = 40;

// The right and bottom bounds are exclusive here, so the canvas covers window columns 10 to 69 and
// rows 10 to 49.
bool in_canvas(int x, int y) {
    return x >= canvas_x && x < canvas_x + canvas_w && y >= canvas_y && y < canvas_y + canvas_h;
}

// Fixture for the drawing tests: SetUp opens a window with one white view, draw() runs calls on
// that view and returns the resulting picture, and expect_only() compares a picture with a
// predicate pixel by pixel. The view lives through the whole test, so pixels, colours and drawing
// mode carry over from one draw() to the next.
class drawing : public one_window {
  protected:
    void SetUp() override {
        // BRect edges are inclusive: 50 to 149 is 100 pixels and 50 to 129 is 80. The view's frame
        // takes off 1 for the same reason.
        start(BRect(50, 50, 149, 129), [](BWindow &w) {
            auto *canvas = new BView(
                BRect(canvas_x, canvas_y, canvas_x + canvas_w - 1, canvas_y + canvas_h - 1),
                "canvas", B_FOLLOW_NONE, B_WILL_DRAW);
            canvas->SetViewColor(rgb_color{255, 255, 255, 255});
            w.AddChild(canvas);
        });
    }
    platform::testing::picture draw(const std::function<void(BView &)> &fn) {
        on_view("canvas", fn);
        return picture();
    }
    // Every pixel of the window is black where marked(x, y) in view coordinates holds, and
    // white or grey as before everywhere else.
    void expect_only(const platform::testing::picture &p,
                     const std::function<bool(int, int)> &marked, const std::string &what) {
        // expect_only's loops take their bounds from the picture, so its size is pinned first. A
        // failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_EQ(p.width, 100);
        ASSERT_EQ(p.height, 80);
        int wrong = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const bool canvas = in_canvas(x, y);
                // The && keeps marked from being asked about pixels outside the canvas, so a
                // predicate sees x from 0 to 59 and y from 0 to 39 and need not clip. A shape that
                // spills out of the view then shows up as a pixel that is not grey.
                const std::uint32_t expected = canvas && marked(x - canvas_x, y - canvas_y)
                                                   ? 0x000000
                                               : canvas ? white
                                                        : grey;
                // The count rises only on a mismatch, and just the first five are reported, so a
                // wholly wrong picture does not flood the log.
                if (p.at(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << what << ": window pixel (" << x << ", " << y << ") is "
                                  << std::hex << p.at(x, y) << ", not " << expected;
            }
        }
    }
};

TEST_F(drawing, ANewWindowShowsItsViewsInTheirViewColours) {
    expect_only(
        picture(), [](int, int) { return false; }, "fresh window");
}

struct rect_case {
    const char *name;
    BRect r;
};

// In view coordinates, where the bounds are (0, 0) to (59, 39). The thin cases make opposite edges
// coincide. In the last one the left, right and bottom edges fall outside, so a stroke leaves only
// row 30 visible and a fill leaves rows 30 to 39.
const rect_case rect_cases[] = {
    {"plain", BRect(5, 5, 15, 10)},
    {"one pixel", BRect(3, 3, 3, 3)},
    {"one row", BRect(2, 20, 30, 20)},
    {"one column", BRect(40, 2, 40, 30)},
    {"two by two", BRect(50, 30, 51, 31)},
    {"three by three", BRect(20, 30, 22, 32)},
    {"the whole bounds", BRect(0, 0, 59, 39)},
    {"cut by the view's edges", BRect(-5, 30, 70, 45)},
};

// Inverting white gives black, so one predicate serves both modes. Invert mode also catches a
// pixel drawn twice, such as a corner shared by two edges or the single pixel of the smallest
// case: it would turn white again.
TEST_F(drawing, StrokeRectDrawsTheInclusiveEdgesInCopyAndInvertMode) {
    for (const drawing_mode mode : {B_OP_COPY, B_OP_INVERT}) {
        for (const rect_case &c : rect_cases) {
            const auto p = draw([&](BView &v) {
                v.Invalidate();  // start from the white view
                // Carries out the repaint now, so that it clears the previous case and cannot come
                // later and wipe out the new stroke.
                v.Window()->UpdateIfNeeded();
                v.SetDrawingMode(mode);
                v.StrokeRect(c.r, B_SOLID_HIGH);
                // The mode stays with the view after this function returns, so it is put back
                // before the view is used again.
                v.SetDrawingMode(B_OP_COPY);
            });
            const BRect r = c.r;
            expect_only(
                p,
                [&](int x, int y) {
                    const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
                    return inside && (x == r.left || x == r.right || y == r.top || y == r.bottom);
                },
                std::string(c.name) + (mode == B_OP_INVERT ? " (invert)" : " (copy)"));
        }
    }
}

TEST_F(drawing, FillRectCoversEveryPixelOfTheInclusiveRectangleWithinTheView) {
    // No mode or colour is set, so this relies on the view's defaults of copy mode and black. The
    // plain case covers 11 by 6 pixels.
    for (const rect_case &c : rect_cases) {
        const auto p = draw([&](BView &v) {
            v.Invalidate();
            v.Window()->UpdateIfNeeded();
            v.FillRect(c.r);
        });
        const BRect r = c.r;
        expect_only(
            p,
            [&](int x, int y) {
                return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            },
            c.name);
    }
}

TEST_F(drawing, StrokeLineDrawsBothEndsAndOnePixelPerStep) {
    struct line_case {
        BPoint from;
        BPoint to;
    };
    // A single point, a full-width row, a full-height column drawn upwards, an exact diagonal and
    // a shallow slope.
    const line_case lines[] = {
        {{2, 2}, {2, 2}},   {{0, 5}, {59, 5}},  {{7, 39}, {7, 0}},
        {{0, 0}, {39, 39}}, {{3, 30}, {50, 4}},
    };
    for (const line_case &l : lines) {
        const auto p = draw([&](BView &v) {
            v.Invalidate();
            v.Window()->UpdateIfNeeded();
            // On white, a pixel visited twice would be inverted back and missing from the black
            // count below.
            v.SetDrawingMode(B_OP_INVERT);
            v.StrokeLine(l.from, l.to);
            v.SetDrawingMode(B_OP_COPY);
        });
        int black = 0;
        // Counts over the whole window, so a black pixel outside the view would also upset the
        // total.
        for (std::uint32_t pixel : p.pixels) black += pixel == 0 ? 1 : 0;
        const int dx = static_cast<int>(std::abs(l.to.x - l.from.x));
        const int dy = static_cast<int>(std::abs(l.to.y - l.from.y));
        // One pixel per step along the longer axis, plus the starting one: (3, 30) to (50, 4) has
        // dx 47 and dy 26, so 48 pixels. The count says nothing of position, hence the checks of
        // both ends.
        EXPECT_EQ(black, std::max(dx, dy) + 1);
        EXPECT_EQ(
            p.at(canvas_x + static_cast<int>(l.from.x), canvas_y + static_cast<int>(l.from.y)), 0u);
        EXPECT_EQ(p.at(canvas_x + static_cast<int>(l.to.x), canvas_y + static_cast<int>(l.to.y)),
                  0u);
    }
}

TEST_F(drawing, FillTriangleCoversThePixelsWhoseCentresLieInside) {
    const auto p =
        draw([](BView &v) { v.FillTriangle(BPoint(0, 0), BPoint(10, 0), BPoint(0, 10)); });
    // Pixels exactly on the slanted edge count as covered: row 0 has 11 pixels, row 10 has one, 66
    // in all.
    expect_only(
        p, [](int x, int y) { return x + y <= 10; }, "right triangle");
}

TEST_F(drawing, InvertingTwiceRestoresEveryPixel) {
    BBitmap bitmap(BRect(0, 0, 19, 9), B_COLOR_8_BIT);
    auto *bits = static_cast<unsigned char *>(bitmap.Bits());
    // The cast keeps the low 8 bits, so the values wrap: i = 37 gives 259, stored as 3.
    for (int i = 0; i < bitmap.BitsLength(); ++i) bits[i] = static_cast<unsigned char>(i * 7);
    // The shapes overlap on purpose. However often one pass flips a pixel, a second identical pass
    // doubles that to an even number, which restores it, provided both passes touch exactly the
    // same pixels.
    auto scene = [&](BView &v) {
        v.StrokeRect(BRect(2, 2, 40, 30));
        v.FillRect(BRect(10, 5, 20, 25));
        v.StrokeLine(BPoint(0, 39), BPoint(59, 0));
        v.FillTriangle(BPoint(30, 5), BPoint(55, 35), BPoint(5, 35));
        v.DrawString("Invert", BPoint(3, 20));
        v.DrawBitmap(&bitmap, BPoint(35, 25));
        v.StrokeRect(BRect(45, 10, 45, 30));
    };
    // Puts a coloured block under part of the scene, so that inversion is tested on more than
    // black and white, then returns the high colour to black.
    const auto before = draw([](BView &v) {
        v.SetHighColor(rgb_color{200, 30, 90, 255});
        v.FillRect(BRect(0, 0, 29, 19));
        v.SetHighColor(rgb_color{0, 0, 0, 255});
    });
    // Invert mode is left on for the next draw, which runs the scene again and only then returns
    // to copy mode. The two must stay in this order.
    const auto once = draw([&](BView &v) {
        v.SetDrawingMode(B_OP_INVERT);
        scene(v);
    });
    const auto twice = draw([&](BView &v) {
        scene(v);
        v.SetDrawingMode(B_OP_COPY);
    });
    // Without this, a scene that drew nothing would pass the final comparison.
    EXPECT_NE(once.pixels, before.pixels);
    // View point (15, 10) lies in the scene's filled rectangle but outside its outlines, line,
    // triangle and bitmap. Its colour 0xc81e5a must become 0x37e1a5.
    EXPECT_EQ(once.at(canvas_x + 15, canvas_y + 10),
              before.at(canvas_x + 15, canvas_y + 10) ^ 0xffffffu)
        << "a filled pixel is inverted";
    EXPECT_EQ(twice.pixels, before.pixels);
}

TEST_F(drawing, DrawBitmapShowsEveryIndexThroughTheColourMap) {
    const BScreen screen;
    // Packs a map entry as 0xRRGGBB, the form in which the picture holds its pixels.
    auto word = [&](int index) {
        const rgb_color c = screen.ColorForIndex(static_cast<std::uint8_t>(index));
        return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    };
    BBitmap all(BRect(0, 0, 15, 15), B_COLOR_8_BIT);
    // Pixel (x, y) holds index y * 16 + x, so every index appears once.
    for (int i = 0; i < 256; ++i)
        static_cast<unsigned char *>(all.Bits())[(i / 16) * all.BytesPerRow() + i % 16] =
            static_cast<unsigned char>(i);
    // A width that is not a multiple of 4 has padded rows: the stride must be honoured.
    BBitmap odd(BRect(0, 0, 12, 4), B_COLOR_8_BIT);
    // The fill below writes with a stride of 16, so the test stops here if rows have another
    // length.
    ASSERT_EQ(odd.BytesPerRow(), 16);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            static_cast<unsigned char *>(odd.Bits())[y * 16 + x] =
                static_cast<unsigned char>(64 + y * 13 + x);

    const auto p = draw([&](BView &v) {
        v.DrawBitmap(&all, BPoint(2, 2));
        v.DrawBitmap(&odd, BPoint(30, 2));
        v.DrawBitmap(&all, BPoint(50, 30));  // cut by the view's right and bottom edges
    });
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(p.at(canvas_x + 2 + i % 16, canvas_y + 2 + i / 16), word(i)) << "index " << i;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(p.at(canvas_x + 30 + x, canvas_y + 2 + y), word(64 + y * 13 + x));
    // The third bitmap starts at (50, 30), so the view's last pixel (59, 39) shows its column 9,
    // row 9, which is index 153.
    EXPECT_EQ(p.at(canvas_x + 59, canvas_y + 39), word(9 * 16 + 9));
    EXPECT_EQ(p.at(canvas_x + 60, canvas_y + 39), grey) << "nothing beyond the view";
}

TEST_F(drawing, DrawBitmapShowsABitmapsOwnColourTableInsteadOfTheMap) {
    // Colours the screen's map does not hold: each index its own, none a map entry's neighbour.
    rgb_color table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i * 7), 255};
    BBitmap image(BRect(0, 0, 15, 15), B_COLOR_8_BIT);
    for (int i = 0; i < 256; ++i)
        static_cast<unsigned char *>(image.Bits())[(i / 16) * image.BytesPerRow() + i % 16] =
            static_cast<unsigned char>(i);
    ASSERT_EQ(image.ColorTable(), nullptr);
    image.SetColorTable(table);
    // Had the bitmap kept a pointer to this array, index 0 would now show as 0x010203.
    table[0] = {1, 2, 3, 255};  // the bitmap keeps its own copy
    const auto own = draw([&](BView &v) { v.DrawBitmap(&image, BPoint(2, 2)); });
    // A null table takes the bitmap back to the screen's map. The second picture draws over the
    // same 256 pixels, so nothing of the first remains there.
    image.SetColorTable(nullptr);
    const auto mapped = draw([&](BView &v) { v.DrawBitmap(&image, BPoint(2, 2)); });

    const BScreen screen;
    for (int i = 0; i < 256; ++i) {
        const int x = canvas_x + 2 + i % 16, y = canvas_y + 2 + i / 16;
        // Index 0 is written out because its table entry was changed after the call; the formula
        // would give the same value. For index 100 it gives 0x649bbc, as 700 & 0xff is 188.
        const std::uint32_t expected = i == 0 ? 0x00ff00u
                                              : (std::uint32_t(i) << 16) |
                                                    (std::uint32_t(255 - i) << 8) |
                                                    std::uint32_t((i * 7) & 0xff);
        EXPECT_EQ(own.at(x, y), expected) << "index " << i;
        const rgb_color c = screen.ColorForIndex(static_cast<std::uint8_t>(i));
        EXPECT_EQ(mapped.at(x, y),
                  (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue)
            << "index " << i << " without a table";
    }
}

TEST_F(drawing, DrawBitmapShowsAnRgbBitmapsWordsAsTheyAre) {
    // An odd width: a 32-bit row has no padding, and the image is cut by the view's edges.
    BBitmap image(BRect(0, 0, 12, 4), B_RGB32);
    ASSERT_TRUE(image.IsValid());
    ASSERT_EQ(image.BytesPerRow(), 13 * 4);
    // Each part fits its byte without a mask: at most 12 * 19 = 228, 4 * 53 = 212 and 12 * 4 = 48.
    auto word = [](int x, int y) {
        return std::uint32_t(x * 19) << 16 | std::uint32_t(y * 53) << 8 | std::uint32_t(x * y);
    };
    auto *words = static_cast<std::uint32_t *>(image.Bits());
    // Indexing by y * 13 relies on the row length asserted above. The top byte is set in the
    // bitmap but is absent from the picture's pixels, so the checks compare with the bare word.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) words[y * 13 + x] = word(x, y) | 0xff000000u;
    const auto p = draw([&](BView &v) {
        v.DrawBitmap(&image, BPoint(2, 2));
        v.DrawBitmap(&image, BPoint(55, 37));
    });
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(p.at(canvas_x + 2 + x, canvas_y + 2 + y), word(x, y)) << x << ", " << y;
    // Drawn at (55, 37), the second copy shows only columns 0 to 4 and rows 0 to 2, so the view's
    // last pixel is word(4, 2), or 0x4c6a08.
    EXPECT_EQ(p.at(canvas_x + 59, canvas_y + 39), word(4, 2));
    EXPECT_EQ(p.at(canvas_x + 60, canvas_y + 39), grey) << "nothing beyond the view";
}

TEST(Bitmap, RowsArePaddedToFourBytesAndStartZeroed) {
    for (const int width : {1, 3, 4, 5, 384}) {
        BBitmap b(BRect(0, 0, static_cast<float>(width - 1), 2), B_COLOR_8_BIT);
        ASSERT_TRUE(b.IsValid());
        // Integer division rounds up to a multiple of 4: widths 1, 3 and 4 give 4 bytes, 5 gives 8
        // and 384 stays as it is. The rectangle runs from row 0 to row 2, hence three rows in the
        // length.
        EXPECT_EQ(b.BytesPerRow(), (width + 3) / 4 * 4) << width;
        EXPECT_EQ(b.BitsLength(), b.BytesPerRow() * 3);
        const auto *bits = static_cast<const unsigned char *>(b.Bits());
        EXPECT_TRUE(
            std::all_of(bits, bits + b.BitsLength(), [](unsigned char c) { return c == 0; }));
    }
    // 100000 by 100000 pixels would need 10^10 bytes, more than a 32-bit length can hold. The
    // constructor must leave an invalid bitmap with no pixels.
    const BBitmap too_large(BRect(0, 0, 99999, 99999), B_COLOR_8_BIT);
    EXPECT_FALSE(too_large.IsValid());
    EXPECT_EQ(too_large.Bits(), nullptr);
}

}  // namespace
}  // namespace interface_test
