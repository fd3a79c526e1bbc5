// BButton: a push button with a label; a click, Space when it has the focus, or Enter when it is
// the window's default button presses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/message.h"
#include "platform/interface/view.h"

class BLooper;

class BButton : public BView {
  public:
    // message may be null; when given, each press posts a copy to the target.
    BButton(BRect frame, const char *name, const char *label, BMessage *message,
            std::uint32_t resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            std::uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    const char *Label() const;
    // The looper the message goes to; none (the default) means the button's window.
    void SetTarget(BLooper *target);
    // The default button is drawn with a heavier frame and pressed by Enter; a window has at
    // most one, so making one default takes it from the other.
    void MakeDefault(bool is_default);
    bool IsDefault() const;
    // Presses the button: posts its message to its target.
    void Invoke();

    // The width that fits the label in the shared look.
    float PreferredWidth() const;

    void AttachedToWindow() override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, std::uint32_t buttons) override;
    void MouseUp(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

  private:
    std::string label_;
    std::unique_ptr<BMessage> message_;
    BLooper *target_ = nullptr;
    bool wants_default_ = false;  // asked for before the button was in a window
    bool tracking_ = false;       // the primary button went down on it and is still held
    bool held_ = false;           // drawn pressed: tracking, and the pointer is over it
};
