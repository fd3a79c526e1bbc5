// BAlert: a small window with a text and buttons; Go() blocks until one is pressed.
#pragma once

#include <cstdint>

#include "platform/interface/window.h"

enum button_width : std::int32_t {
    B_WIDTH_AS_USUAL = 0,
    B_WIDTH_FIXED = 1,
    B_WIDTH_FROM_WIDEST = 2,
    B_WIDTH_FROM_LABEL = 3,
};

enum alert_type : std::int32_t {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4,
};

namespace platform {
struct alert_state;
}

class BAlert : public BWindow {
  public:
    BAlert(const char *title, const char *text, const char *button0, const char *button1 = nullptr,
           const char *button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // The key that presses button index as well as a click does.
    void SetShortcut(std::int32_t index, char key);
    // Shows the alert centred over the screen, blocks the calling thread until a button is
    // pressed, deletes the alert and returns the button's index.
    std::int32_t Go();

    void DispatchMessage(BMessage *message) override;

    // Where button index is, in the alert's window coordinates; empty when there is none.
    BRect ButtonFrame(std::int32_t index) const;
    std::int32_t CountButtons() const;
    // The text the alert was made with, before wrapping.
    const char *Text() const;

    // Presses button index, as a click on it or its shortcut does; on the alert's thread.
    void press(std::int32_t index);

  private:
    void centre_on_screen();

    platform::alert_state *alert_;
};
