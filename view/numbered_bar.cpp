// numbered_bar: the bar, and beside it the number its position stands for, or the value in use.
#include "view/numbered_bar.h"

#include "platform/controls/string_view.h"

numbered_bar::numbered_bar(BRect frame, const char *name, float min, float max, BStringView *number,
                           std::string (*text)(float position))
    : BScrollBar(frame, name, nullptr, min, max, B_HORIZONTAL), number_(number), text_(text) {}

void numbered_bar::Draw(BRect update) {
    BScrollBar::Draw(update);
    const std::string text = number_text();
    if (text != number_->Text()) paint_number(text);
}

void numbered_bar::MouseDown(BPoint where) {
    presses_.fetch_add(1);
    BScrollBar::MouseDown(where);
}

void numbered_bar::show_value(float position, const std::string &text) {
    SetValue(position);
    holding_ = true;
    held_position_ = Value();
    held_text_ = text;
    if (text != number_->Text()) number_->SetText(text.c_str());
}

void numbered_bar::show_position(float position) {
    holding_ = false;
    SetValue(position);
}

std::string numbered_bar::number_text() {
    if (holding_ && Value() != held_position_) holding_ = false;
    return holding_ ? held_text_ : text_(Value());
}

void numbered_bar::paint_number(const std::string &text) {
    // SetText has the label drawn again at the end of the message; it is painted now as well,
    // since a drag of the knob is one long message whose end would come too late.
    number_->SetText(text.c_str());
    const rgb_color pen = number_->HighColor();
    number_->SetHighColor(number_->ViewColor());
    number_->FillRect(number_->Bounds());
    number_->SetHighColor(pen);
    number_->Draw(number_->Bounds());
}
