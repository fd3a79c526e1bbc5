// BCheckBox: a box with a check mark and a label; a click or the space bar toggles it.
#include "platform/controls/check_box.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/look.h"
#include "platform/interface/window.h"

namespace {

// The square box at the left, vertically centred, at most a line high.
BRect box_frame(const BView &view) {
    const BRect b = view.Bounds();
    const float side = std::min(b.Height() + 1.0f, platform::look::line_height(view));
    const float top = std::floor((b.Height() + 1.0f - side) / 2.0f);
    return {0.0f, top, side - 1.0f, top + side - 1.0f};
}

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char *name, const char *label, BMessage *message,
                     std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags),
      label_(label != nullptr ? label : ""),
      message_(message),
      value_(B_CONTROL_OFF) {
    platform::look::prepare(*this);
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::SetValue(std::int32_t value) {
    const std::int32_t v = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
    if (value_.exchange(v) != v) platform::look::refresh(*this);
}

std::int32_t BCheckBox::Value() const { return value_.load(); }

const char *BCheckBox::Label() const { return label_.c_str(); }

void BCheckBox::Draw(BRect) {
    namespace look = platform::look;
    look::prepare(*this);
    const BRect box = box_frame(*this);
    look::draw_box(*this, box, look::field, look::border);
    if (Value() == B_CONTROL_ON) {
        // A tick two pixels thick from the left middle down to the bottom third and up to the
        // top right corner.
        const float s = box.Width();
        const BPoint a(box.left + std::round(s * 0.2f), box.top + std::round(s * 0.45f));
        const BPoint m(box.left + std::round(s * 0.42f), box.top + std::round(s * 0.72f));
        const BPoint c(box.left + std::round(s * 0.8f), box.top + std::round(s * 0.2f));
        SetHighColor(look::accent);
        for (float dy = 0.0f; dy <= 1.0f; dy += 1.0f) {
            StrokeLine(a + BPoint(0, dy), m + BPoint(0, dy));
            StrokeLine(m + BPoint(0, dy), c + BPoint(0, dy));
        }
    }
    const float label_left = box.right + 1.0f + look::label_gap;
    look::draw_text(*this, label_.c_str(), label_left, look::baseline_in(*this, Bounds()),
                    look::text);
    // A box that Tab reaches shows the focus as a frame around its label.
    if (IsFocus() && (Flags() & B_NAVIGABLE)) {
        SetHighColor(look::accent);
        StrokeRect(BRect(
            label_left - 2.0f, 0.0f,
            std::min(Bounds().right, label_left + std::ceil(StringWidth(label_.c_str())) + 1.0f),
            Bounds().bottom));
    }
}

void BCheckBox::MouseDown(BPoint) {
    MakeFocus(true);
    toggle();
}

void BCheckBox::KeyDown(std::int32_t key, std::uint32_t modifiers) {
    if (key == B_SPACE) {
        toggle();
        return;
    }
    BView::KeyDown(key, modifiers);
}

void BCheckBox::toggle() {
    SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
    if (message_ != nullptr && Window() != nullptr) Window()->PostMessage(message_.get());
}
