// numbered_bar: the bar, and beside it the number its position stands for.
#include "view/numbered_bar.h"

#include "platform/controls/string_view.h"

numbered_bar::numbered_bar(BRect frame, const char *name, float min, float max, BStringView *number,
                           std::string (*text)(float position))
    : BScrollBar(frame, name, nullptr, min, max, B_HORIZONTAL), number_(number), text_(text) {}

void numbered_bar::Draw(BRect update) {
    BScrollBar::Draw(update);
    const std::string text = text_(Value());
    if (text == number_->Text()) return;
    // SetText has the label drawn again at the end of the message; it is painted now as well,
    // over its own background, as the window's drawing would.
    number_->SetText(text.c_str());
    const rgb_color pen = number_->HighColor();
    number_->SetHighColor(number_->ViewColor());
    number_->FillRect(number_->Bounds());
    number_->SetHighColor(pen);
    number_->Draw(number_->Bounds());
}
