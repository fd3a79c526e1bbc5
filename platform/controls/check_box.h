// BCheckBox: a labelled two-state box that a click toggles.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/message.h"
#include "platform/interface/view.h"

class BCheckBox : public BView {
  public:
    // message may be null; when given, each toggle posts a copy to the window.
    BCheckBox(BRect frame, const char *name, const char *label, BMessage *message,
              std::uint32_t resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              std::uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

    // Value may be read and set from any thread: B_CONTROL_ON (1) or B_CONTROL_OFF (0).
    void SetValue(std::int32_t value);
    std::int32_t Value() const;
    const char *Label() const;

    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

  private:
    void toggle();  // as a person's click does: flips the value and posts the message

    std::string label_;
    std::unique_ptr<BMessage> message_;
    std::atomic<std::int32_t> value_;
};
