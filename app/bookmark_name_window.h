// The small window that asks for a bookmark's name: a text field, a line that says why a name is
// refused, OK and Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/interface/window.h"

class BLooper;
class BStringView;
class BTextControl;

// What the window sends its target on OK (or Enter): the name as typed in the message's text.
inline constexpr std::uint32_t MSG_BOOKMARK_NAMED = 0x4b626d6e;  // 'Kbmn'

class bookmark_name_window : public BWindow {
  public:
    static constexpr const char *title = "Add Bookmark";

    // Made hidden; ask() brings it up. Closing it, Cancel and Escape hide it again.
    bookmark_name_window();

    // Where the name goes; null for nowhere. From any thread.
    void set_target(BLooper *target);
    // Shows the window in front with name in its field, selected, and no refusal. From any
    // thread.
    void ask(const std::string &name);
    // Shows why the name sent was not taken; the window stays for another. From any thread.
    void refuse(const std::string &why);

    bool QuitRequested() override;
    void MessageReceived(BMessage *message) override;

  private:
    BLooper *target_ = nullptr;
    BTextControl *field_ = nullptr;
    BStringView *refusal_ = nullptr;
};
