// The small window that asks for a bookmark's name: a text field, a line that says why a name is
// refused, OK and Cancel.
#include "app/bookmark_name_window.h"

#include "platform/app/message.h"
#include "platform/controls/button.h"
#include "platform/controls/string_view.h"
#include "platform/controls/text_control.h"
#include "platform/interface/interface_defs.h"

namespace {

// Collects a name and passes it on without judging it. OK posts MSG_BOOKMARK_NAMED with the
// field's text to the target and leaves the window up, so that refuse() can show a reason beside
// the name just typed. set_target, ask and refuse hold the window's lock because other threads may
// call them while the window handles its own messages.
constexpr std::uint32_t msg_ok = 0x4b626f6b;      // 'Kbok'
constexpr std::uint32_t msg_cancel = 0x4b62636e;  // 'Kbcn'

constexpr float width = 340;
constexpr float height = 96;

}  // namespace

bookmark_name_window::bookmark_name_window()
    : BWindow(BRect(200, 200, 200 + width, 200 + height), title, B_TITLED_WINDOW, B_NOT_RESIZABLE,
              B_CURRENT_WORKSPACE) {
    SetSizeLimits(width, width, height, height);
    // The background fills the window and goes in first, so that the controls added after it lie
    // over it.
    AddChild(new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    // No message of its own: Enter presses the default button, OK.
    field_ = new BTextControl(BRect(10, 10, width - 10, 30), "name", "Name", "", nullptr);
    field_->SetDivider(50);
    AddChild(field_);
    refusal_ = new BStringView(BRect(10, 38, width - 10, 52), "refusal", "");
    AddChild(refusal_);
    auto *cancel = new BButton(BRect(width - 170, height - 30, width - 95, height - 8), "cancel",
                               "Cancel", new BMessage(msg_cancel));
    AddChild(cancel);
    auto *ok = new BButton(BRect(width - 85, height - 30, width - 10, height - 8), "ok", "OK",
                           new BMessage(msg_ok));
    AddChild(ok);
    ok->MakeDefault(true);
    AddShortcut(B_ESCAPE, 0, new BMessage(msg_cancel));
}

void bookmark_name_window::set_target(BLooper *target) {
    Lock();
    target_ = target;
    Unlock();
}

void bookmark_name_window::ask(const std::string &name) {
    Lock();
    field_->SetText(name.c_str());
    field_->Select(0, static_cast<std::int32_t>(name.size()));
    refusal_->SetText("");
    // ask() may come while the window is already up; it then only resets the text and brings the
    // window forward.
    if (IsHidden()) Show();
    Activate();
    field_->MakeFocus();
    Unlock();
}

void bookmark_name_window::refuse(const std::string &why) {
    Lock();
    refusal_->SetText(why.c_str());
    Unlock();
}

bool bookmark_name_window::QuitRequested() {
    // Returning false keeps the window from being destroyed when it is closed, so the field
    // pointers stay valid and ask() can show it again.
    Hide();
    return false;
}

void bookmark_name_window::MessageReceived(BMessage *message) {
    switch (message->what) {
        case msg_ok: {
            BMessage named(MSG_BOOKMARK_NAMED);
            named.text = field_->Text();
            // The window does not hide here: the name may still be refused, and the text must
            // remain to be corrected.
            if (target_ != nullptr) target_->PostMessage(&named);
            break;
        }
        case msg_cancel:
            Hide();
            break;
        default:
            BWindow::MessageReceived(message);
            break;
    }
}
