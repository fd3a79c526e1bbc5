// BButton: a framed label in the shared look that a click, Space or (as the default) Enter presses.
#include "platform/controls/button.h"
#include "platform/app/private/access.h"

#include <algorithm>
#include <cmath>

#include "platform/app/looper.h"
#include "platform/controls/look.h"
#include "platform/interface/private/window_state.h"
#include "platform/interface/window.h"

// Turns mouse and key input into one posted message. MouseDown, MouseMoved and MouseUp share
// tracking_ and held_ to follow a press, while KeyDown goes straight to Invoke(), where both
// routes meet. Which button is the default is kept in the window; wants_default_ only carries the
// wish until AttachedToWindow() can apply it. Draw() reads this state afresh, so the handlers call
// Invalidate() after changing it.
BButton::BButton(BRect frame, const char *name, const char *label, BMessage *message,
                 std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags),
      label_(label != nullptr ? label : ""),
      message_(message) {
    platform::look::prepare(*this);
}

BButton::~BButton() = default;

const char *BButton::Label() const { return label_.c_str(); }

void BButton::SetTarget(BLooper *target) { target_ = target; }

void BButton::MakeDefault(bool is_default) {
    wants_default_ = is_default;
    if (Window() == nullptr) return;
    BView *&current = platform::access::window(*Window()).default_button;
    BView *const before = current;
    // Giving up the role clears the window's pointer only if this button holds it; another
    // button's claim stays.
    if (is_default)
        current = this;
    else if (current == this)
        current = nullptr;
    if (before != current) {
        if (before != nullptr) before->Invalidate();
        Invalidate();
    }
}

bool BButton::IsDefault() const {
    return Window() != nullptr ? platform::access::window(*Window()).default_button == this
                               : wants_default_;
}

void BButton::Invoke() {
    if (message_ == nullptr) return;
    // With neither a target nor a window, the press is dropped.
    BLooper *target = target_ != nullptr ? target_ : Window();
    if (target != nullptr) target->PostMessage(message_.get());
}

float BButton::PreferredWidth() const {
    namespace look = platform::look;
    // A label 30.2 wide needs 31 + 24 = 55 and gets the minimum, 64; one 50.5 wide gets 51 + 24 =
    // 75.
    return std::max(look::button_min_width,
                    std::ceil(StringWidth(label_.c_str())) + 2.0f * look::button_padding);
}

void BButton::AttachedToWindow() {
    if (wants_default_) MakeDefault(true);
}

void BButton::Draw(BRect) {
    namespace look = platform::look;
    look::prepare(*this);
    const BRect r = Bounds();
    const bool is_default = IsDefault();
    look::draw_box(*this, r, held_ ? look::accent : look::face,
                   is_default || held_ ? look::accent : look::border);
    if (is_default && !held_) {
        SetHighColor(look::accent);
        StrokeRect(r.InsetByCopy(1, 1));
    }
    if (IsFocus() && !held_) {
        SetHighColor(look::accent);
        StrokeRect(r.InsetByCopy(3, 3));
    }
    // Width() is one less than the pixel columns, hence the added 1: in a frame from 0 to 79, a
    // label 31 wide starts at floor(49 / 2) = 24.
    const float x = std::floor((r.Width() + 1.0f - StringWidth(label_.c_str())) / 2.0f);
    look::draw_text(*this, label_.c_str(), x, look::baseline_in(*this, r),
                    held_ ? look::accent_text : look::text);
}

// The button stays pressed while the pointer holds it and counts only if it is let go over the
// button, as a person expects of a button.
void BButton::MouseDown(BPoint) {
    tracking_ = true;
    held_ = true;
    Invalidate();
}

void BButton::MouseMoved(BPoint where, std::uint32_t) {
    if (!tracking_) return;
    const bool over = Bounds().Contains(where);
    // Redraws only when the pointer crosses the edge. tracking_ stays set outside, so coming back
    // shows the button pressed again.
    if (over == held_) return;
    held_ = over;
    Invalidate();
}

void BButton::MouseUp(BPoint where) {
    if (!tracking_) return;
    tracking_ = false;
    held_ = false;
    Invalidate();
    if (Bounds().Contains(where)) Invoke();
}

void BButton::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    // Enter on a button that is not the default goes on to BView.
    if (key == B_SPACE || (key == B_ENTER && IsDefault())) {
        Invoke();
        return;
    }
    BView::KeyDown(key, modifiers);
}
