// numbered_bar: a slider that shows its value as a number in a label beside it.
#pragma once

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

  private:
    BStringView *number_;
    std::string (*text_)(float position);
};
