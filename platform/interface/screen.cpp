// BScreen: the display's fixed 256-colour map, through which 8-bit images are shown.
#include "platform/interface/screen.h"

#include <algorithm>

#include "platform/interface/private/display_server.h"
#include "platform/interface/private/painter.h"
#include "platform/interface/private/screen_colours.h"

namespace platform {
namespace {

constexpr int ramp_length = 64;

constexpr int level(int i) { return (i * 255 + 31) / 63; }

screen_map build_map() {
    screen_map m{};
    for (int ramp = 0; ramp < 4; ++ramp) {
        for (int i = 0; i < ramp_length; ++i) {
            const auto v = static_cast<std::uint8_t>(level(i));
            rgb_color c{0, 0, 0, 255};
            if (ramp == 0 || ramp == 1) c.red = v;
            if (ramp == 0 || ramp == 2) c.green = v;
            if (ramp == 0 || ramp == 3) c.blue = v;
            m.map.color_list[ramp * ramp_length + i] = c;
            m.words[ramp * ramp_length + i] = rgb_word(c);
        }
    }
    return m;
}

int distance(const rgb_color &c, int r, int g, int b) {
    const int dr = c.red - r;
    const int dg = c.green - g;
    const int db = c.blue - b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

const screen_map &screen_colours() {
    static const screen_map map = build_map();
    return map;
}

std::uint8_t nearest_index(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Along each ramp the squared distance is a parabola in the ramp's level, lowest where the
    // level equals the colour's projection on the ramp: grey at the mean of the three
    // components, each colour ramp at its own component. The nearest entry of a ramp is one of
    // the two levels around that point; four candidates around it cover the rounding of the
    // levels. The best of the sixteen candidates, ties to the lowest index, is the nearest of
    // all 256 entries.
    const screen_map &m = screen_colours();
    const int around_level[4] = {(red + green + blue) * 63 / 765, red * 63 / 255, green * 63 / 255,
                                 blue * 63 / 255};
    int best = 0;
    int best_distance = distance(m.map.color_list[0], red, green, blue);
    for (int ramp = 0; ramp < 4; ++ramp) {
        const int around = around_level[ramp];
        for (int i = std::max(0, around - 1); i <= std::min(ramp_length - 1, around + 2); ++i) {
            const int index = ramp * ramp_length + i;
            const int d = distance(m.map.color_list[index], red, green, blue);
            if (d < best_distance || (d == best_distance && index < best)) {
                best = index;
                best_distance = d;
            }
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace platform

BScreen::BScreen(BWindow *) {}
BScreen::~BScreen() = default;

std::uint8_t BScreen::IndexForColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return platform::nearest_index(red, green, blue);
}

std::uint8_t BScreen::IndexForColor(rgb_color c) const {
    return IndexForColor(c.red, c.green, c.blue);
}

rgb_color BScreen::ColorForIndex(std::uint8_t index) const {
    return platform::screen_colours().map.color_list[index];
}

const color_map *BScreen::ColorMap() const { return &platform::screen_colours().map; }

BRect BScreen::Frame() const {
    const platform::display_server &display = platform::display_server::instance();
    return {0.0f, 0.0f, static_cast<float>(display.screen_width - 1),
            static_cast<float>(display.screen_height - 1)};
}
