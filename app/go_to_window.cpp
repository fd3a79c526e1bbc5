// The Go To dialog: its rows of fields, their checks and reasons, and OK and Cancel.
#include "app/go_to_window.h"

#include <algorithm>
#include <cmath>

#include "app/commands.h"
#include "platform/app/message.h"
#include "platform/controls/button.h"
#include "platform/controls/look.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/interface_defs.h"
#include "platform/interface/screen.h"

namespace {

namespace look = platform::look;

constexpr std::uint32_t msg_ok = 0x4b676f6b;      // 'Kgok'
constexpr std::uint32_t msg_cancel = 0x4b67636e;  // 'Kgcn'

constexpr float margin = 10.0f;
constexpr float row_height = 28.0f;
constexpr float field_height = 20.0f;
constexpr float label_width = 60.0f;  // "a from", "Iterations", ...
constexpr float text_width = 160.0f;  // room for the 17 digits of a double, its sign and exponent
constexpr float to_width = 20.0f;
constexpr float reason_left =
    margin + label_width + text_width + 8.0f + to_width + text_width + 10.0f;
constexpr float reason_width = 270.0f;
constexpr float window_width = reason_left + reason_width + margin;
constexpr float window_height = margin + 6.0f * row_height + 40.0f;
// More than any number the option rules take needs, yet a bound on what a paste brings in.
constexpr std::int32_t max_field_bytes = 64;

struct field_place {
    const char *name;
    const char *label;
    int row;
    bool second;  // the "to" end, right of the row's first field
};
// In go_to_field's order.
constexpr field_place places[go_to_field_count] = {
    {"a_min", "a from", 0, false},          {"a_max", "to", 0, true},
    {"b_min", "b from", 1, false},          {"b_max", "to", 1, true},
    {"iterations", "Iterations", 2, false}, {"morph", "Morph", 3, false},
    {"first_x", "First X", 4, false},       {"contrast", "Contrast", 5, false},
};

// The first field of each row: its reason line shows that field's reason, else the second's.
constexpr std::size_t row_first[6] = {0, 2, 4, 5, 6, 7};

}  // namespace

go_to_window::go_to_window(BLooper *target)
    // Not modal: a modal window quits at once when the program does, and the main window, which
    // made this one and keeps a pointer to it, must go first.
    : BWindow(BRect(200, 200, 200 + window_width, 200 + window_height), title, B_TITLED_WINDOW,
              B_NOT_RESIZABLE),
      target_(target) {
    // The fields' checks wait for all of the dialog to be made.
    quiet_ = true;
    for (std::size_t i = 0; i < go_to_field_count; ++i) {
        const field_place &p = places[i];
        const float top = margin + static_cast<float>(p.row) * row_height;
        const float left = p.second ? margin + label_width + text_width + 8.0f : margin;
        const float divider = p.second ? to_width : label_width;
        fields_[i] =
            new BTextControl(BRect(left, top, left + divider + text_width, top + field_height),
                             p.name, p.label, "", nullptr);
        fields_[i]->SetDivider(divider);
        fields_[i]->SetMaxBytes(max_field_bytes);
        fields_[i]->SetModificationCheck(
            [this, i](const std::string &text) { return check(i, text); });
        AddChild(fields_[i]);
    }
    for (std::size_t row = 0; row < reason_lines_.size(); ++row) {
        const float top = margin + static_cast<float>(row) * row_height + 3.0f;
        reason_lines_[row] =
            new BStringView(BRect(reason_left, top, reason_left + reason_width, top + 14.0f),
                            (std::string(places[row_first[row]].name) + "_reason").c_str(), "");
        AddChild(reason_lines_[row]);
    }

    auto *ok = new BButton(BRect(0, 0, 0, 0), "ok", "OK", new BMessage(msg_ok));
    auto *cancel = new BButton(BRect(0, 0, 0, 0), "cancel", "Cancel", new BMessage(msg_cancel));
    const float button_height = look::line_height(*ok) + 10.0f;
    const float button_top = window_height - margin - button_height;
    float right = window_width - margin;
    for (BButton *button : {ok, cancel}) {
        const float w = button->PreferredWidth();
        button->MoveTo(BPoint(right - w + 1.0f, button_top));
        button->ResizeTo(w - 1.0f, button_height - 1.0f);
        right -= w + look::button_gap;
        AddChild(button);
    }
    ok->MakeDefault(true);
    AddShortcut(B_ESCAPE, 0, new BMessage(msg_cancel));
    quiet_ = false;
}

void go_to_window::open(const lyap_view &shown, int width, int height, go_to_field focus) {
    Lock();
    BTextControl *focused = fields_[static_cast<std::size_t>(focus)];
    if (!IsHidden()) {
        // Open already: what the person has typed stays.
        focused->MakeFocus(true);
        Activate();
        Unlock();
        return;
    }
    shown_ = shown;
    width_ = width;
    height_ = height;
    texts_ = go_to_texts_of(shown);
    quiet_ = true;
    for (std::size_t i = 0; i < go_to_field_count; ++i) fields_[i]->SetText(texts_[i].c_str());
    quiet_ = false;
    read_fields(go_to_field_count);
    focused->MakeFocus(true);
    focused->Select(0, static_cast<std::int32_t>(focused->Text().size()));
    // In the middle of the screen, where an alert would be.
    const BRect screen = BScreen().Frame();
    MoveTo(BPoint(std::floor(screen.left + (screen.Width() - window_width) / 2.0f),
                  std::floor(screen.top + (screen.Height() - window_height) / 2.0f)));
    Show();
    Activate();
    Unlock();
}

go_to_texts go_to_window::entered() {
    Lock();
    go_to_texts texts = texts_;
    Unlock();
    return texts;
}

void go_to_window::set_target(BLooper *target) {
    Lock();
    target_ = target;
    Unlock();
}

bool go_to_window::QuitRequested() {
    Hide();
    return false;
}

void go_to_window::MessageReceived(BMessage *message) {
    switch (message->what) {
        case msg_ok: {
            read_fields(go_to_field_count);
            if (!reading_.view) {
                // The first refused field takes the keyboard, its reason beside it.
                const auto refused = std::find_if(reading_.reasons.begin(), reading_.reasons.end(),
                                                  [](const std::string &r) { return !r.empty(); });
                fields_[static_cast<std::size_t>(refused - reading_.reasons.begin())]->MakeFocus(
                    true);
                return;
            }
            if (target_ != nullptr) target_->PostMessage(MSG_GO_TO_ENTERED);
            Hide();
            return;
        }
        case msg_cancel:
            Hide();
            return;
        default:
            BWindow::MessageReceived(message);
    }
}

edit_verdict go_to_window::check(std::size_t field, const std::string &text) {
    if (!quiet_) {
        texts_[field] = text;
        read_fields(field);
    }
    return reading_.reasons[field].empty() ? edit_verdict::accept : edit_verdict::invalid;
}

void go_to_window::read_fields(std::size_t edited) {
    reading_ = read_go_to(texts_, shown_, width_, height_);
    for (std::size_t row = 0; row < reason_lines_.size(); ++row) {
        const std::size_t first = row_first[row];
        const bool pair = first + 1 < go_to_field_count && places[first + 1].second;
        const std::string &reason = !reading_.reasons[first].empty() || !pair
                                        ? reading_.reasons[first]
                                        : reading_.reasons[first + 1];
        if (reason != reason_lines_[row]->Text()) reason_lines_[row]->SetText(reason.c_str());
    }
    // The field being edited gets its verdict from its check; the others are checked again
    // against the reading, which changes only how they are drawn.
    quiet_ = true;
    for (std::size_t i = 0; i < go_to_field_count; ++i) {
        const bool valid = reading_.reasons[i].empty();
        if (i != edited && fields_[i]->IsValid() != valid)
            fields_[i]->SetModificationCheck(
                [this, i](const std::string &text) { return check(i, text); });
    }
    quiet_ = false;
}
