// BTextControl: a label and a one-line editable text, with a caret, a selection, the clipboard,
// and an owner's check on every edit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/message.h"
#include "platform/interface/view.h"

class BLooper;

// What the owner's check says of the text an edit would give.
enum class edit_verdict {
    accept,   // the edit is made
    invalid,  // the edit is made, the text is drawn as invalid and Enter does not send it
    refuse,   // the edit is not made
};
using edit_check = std::function<edit_verdict(const std::string &text)>;

// Offsets are in bytes of the UTF-8 text, always at the start of a character. Keys: characters
// insert at the caret, replacing the selection; Backspace and Delete remove the selection or the
// character before or after the caret; Left, Right, Home and End move the caret, and with Shift
// extend the selection; Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through
// the desktop's clipboard; Enter sends the message (if the text is valid), Escape puts back the
// text last sent; Tab goes on to the next control.
class BTextControl : public BView {
  public:
    // message may be null: Enter then goes on to the window's default button.
    BTextControl(BRect frame, const char *name, const char *label, const char *text,
                 BMessage *message, std::uint32_t resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 std::uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    // From any thread. SetText replaces the text, and the text Escape puts back, with text; the
    // check, if any, says only whether it is valid. The caret goes to the end.
    void SetText(const char *text);
    std::string Text() const;
    bool IsValid() const;

    const char *Label() const;
    // Where the text's frame begins, from the view's left; by default just after the label.
    void SetDivider(float x);
    float Divider() const;
    // The looper the message goes to; none (the default) means the control's window.
    void SetTarget(BLooper *target);
    // Called with the text every edit by the person would give; none accepts every edit.
    void SetModificationCheck(edit_check check);
    // The most bytes an edit by the person leaves in the field (0, the default: no limit). Typing
    // at the limit adds nothing, and a paste brings in only the characters that fit.
    void SetMaxBytes(std::int32_t max);
    std::int32_t MaxBytes() const;
    // The only characters typing or pasting brings in (empty, the default: all). Others are
    // dropped, the same typed one by one as pasted all at once, before the owner's check.
    void SetAllowedCharacters(const std::string &characters);

    // The selection from start to end; the caret is at end, and Shift moves end.
    void Select(std::int32_t start, std::int32_t end);
    void GetSelection(std::int32_t *start, std::int32_t *end) const;  // start <= end
    std::int32_t Caret() const;

    // Where the text's characters go, in the view's coordinates, and how they meet the pointer.
    BRect TextRect() const;
    BPoint PointAt(std::int32_t offset) const;  // the caret's top at offset
    std::int32_t OffsetAt(BPoint where) const;  // the nearest character boundary

    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, std::uint32_t buttons) override;
    void MouseUp(BPoint where) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;

  private:
    // An edit by the person: what is between the selection's ends becomes what the field admits
    // of typed, if the check does not refuse it; the caret goes after it. Text typed or pasted
    // of which nothing is admitted changes nothing.
    bool replace_selection(const std::string &typed);
    void move_caret(std::int32_t to, bool extend);
    void send();
    void changed();  // scrolls so the caret shows, and draws again
    float x_of(const std::string &text, std::int32_t offset) const;
    // What an edit may bring in of text: the allowed characters, as many as fit beside kept
    // bytes of the text already there.
    std::string admitted(const std::string &text, std::size_t kept) const;

    std::string label_;
    std::unique_ptr<BMessage> message_;
    BLooper *target_ = nullptr;
    edit_check check_;
    std::int32_t max_bytes_ = 0;
    std::string allowed_;
    float divider_;

    mutable std::mutex mutex_;  // guards text_ and sent_, which other threads read and set
    std::string text_;
    std::string sent_;  // what Escape puts back
    std::atomic<bool> valid_{true};
    std::atomic<std::int32_t> anchor_{0};  // the selection's fixed end
    std::atomic<std::int32_t> caret_{0};   // its moving end
    float scroll_ = 0.0f;                  // pixels of text hidden left of the frame
    bool tracking_ = false;                // a press in the text is selecting
};
