// numbered_bar: a slider that shows its value as a number in a label beside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/controls/scroll_bar.h"

class BStringView;

class numbered_bar : public BScrollBar {
  public:
    // number is the label beside the bar, added to the window by the caller; text turns a
    // position into what it shows.
    numbered_bar(BRect frame, const char *name, float min, float max, BStringView *number,
                 std::string (*text)(float position));

    // Draws the bar, and the number when it has changed: at once, since a drag of the knob is one
    // long message whose end would come too late for a number that follows the knob.
    void Draw(BRect update) override;
    // Counts the press, then moves or drags the knob as a bar does, until the button is let go.
    void MouseDown(BPoint where) override;

    // Puts the knob at position and shows text, the value in use, which may lie between two
    // positions' values, until the knob moves; from then on the number is the position's. With
    // the window locked.
    void show_value(float position, const std::string &text);
    // Puts the knob at position, the number showing the position's value.
    void show_position(float position);
    // How many times the bar has been pressed, from any thread: every move one press makes, a
    // whole drag of the knob, comes before the next press counts.
    std::uint64_t presses() const { return presses_.load(); }

  private:
    // What the number shows for the knob where it is.
    std::string number_text();
    // Shows text now, over the label's own background, as the window's drawing would.
    void paint_number(const std::string &text);

    BStringView *number_;
    std::string (*text_)(float position);
    // The position show_value set, while the knob stays there, and its text.
    bool holding_ = false;
    float held_position_ = 0;
    std::string held_text_;
    std::atomic<std::uint64_t> presses_{0};
};
