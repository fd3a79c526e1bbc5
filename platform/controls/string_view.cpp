// BStringView: draws its one line of text in the shared look.
#include "platform/controls/string_view.h"

#include "platform/controls/look.h"

// Holds one string and draws it at the left edge on the baseline that the shared look computes for
// the bounds. A null text is stored as an empty string, so Text and Draw work with a real string.
BStringView::BStringView(BRect frame, const char *name, const char *text,
                         std::uint32_t resizing_mode, std::uint32_t flags)
    : BView(frame, name, resizing_mode, flags), text_(text != nullptr ? text : "") {
    platform::look::prepare(*this);
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char *text) {
    text_ = text != nullptr ? text : "";
    platform::look::refresh(*this);
}

// The pointer goes into text_, so a later SetText or the view's destruction makes it invalid.
const char *BStringView::Text() const { return text_.c_str(); }

void BStringView::Draw(BRect) {
    if (text_.empty()) return;
    platform::look::prepare(*this);
    platform::look::draw_text(*this, text_.c_str(), 0.0f,
                              platform::look::baseline_in(*this, Bounds()), platform::look::text);
}
