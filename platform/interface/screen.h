// BScreen: the display's fixed 256-colour map, through which 8-bit images are shown.
#pragma once

#include <cstdint>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

class BWindow;

struct color_map {
    rgb_color color_list[256];
};

class BScreen {
  public:
    explicit BScreen(BWindow *window = nullptr);  // the screen showing the window, or the main one
    ~BScreen();

    // The index of the map's entry nearest to the colour; ties go to the lowest index.
    std::uint8_t IndexForColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
    std::uint8_t IndexForColor(rgb_color c) const;
    rgb_color ColorForIndex(std::uint8_t index) const;
    const color_map *ColorMap() const;
    BRect Frame() const;  // the screen's size
};
